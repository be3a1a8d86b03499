#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Cell.h"

#include <memory>
#include <optional>

// A text cell of the outline's value columns: one line, truncated at the tail, in the row's text colour.
class QXOutlineTextFieldCell : public platform::Cell {
public:
    QXOutlineTextFieldCell() = default;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXOutlineTextFieldCell>(*this); }

    // None: the control text colour.
    const std::optional<platform::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<platform::Color> color) { m_textColor = std::move(color); }

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;

protected:
    platform::Color drawingTextColor() const;

private:
    std::optional<platform::Color> m_textColor;
};
