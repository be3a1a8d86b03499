#pragma once

#include "platform/foundation/Data.h"
#include "platform/ui/View.h"

#include <memory>

class QXLayoutContext;

// A plain view that draws a layout context: the window makes PDF data of a map with it, off-screen.
class QXDrawContextView : public platform::View {
public:
    explicit QXDrawContextView(platform::Rect frame = {}) : platform::View(frame) {}

    const std::shared_ptr<QXLayoutContext>& layoutContext() const { return m_layoutContext; }
    void setLayoutContext(std::shared_ptr<QXLayoutContext> context) { m_layoutContext = std::move(context); }
    void drawRect(const platform::Rect& dirtyRect) override;
    // A one-page PDF of a part of the view.
    platform::Data dataWithPDFInsideRect(const platform::Rect& rect);

private:
    std::shared_ptr<QXLayoutContext> m_layoutContext;
};
