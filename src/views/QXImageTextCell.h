#pragma once

#include "platform/ui/Cell.h"

#include <memory>
#include <optional>

// A text cell with an image drawn left of its text, for lists whose rows show an icon and a name.
class QXImageTextCell : public platform::Cell {
public:
    QXImageTextCell() = default;
    // Takes over the text cell's title, value, font, action, target, tag and states.
    explicit QXImageTextCell(const platform::Cell& cell) : platform::Cell(cell) {}
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXImageTextCell>(*this); }

    const std::optional<platform::Image>& image() const { return m_image; }
    void setImage(std::optional<platform::Image> image) { m_image = std::move(image); }
    int32_t indent() const { return m_indent; }
    void setIndent(int32_t indent) { m_indent = indent; }

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    platform::Size cellSize() const override;
    platform::Size cellSizeForBounds(const platform::Rect& bounds) const;
    // Where the field editor goes: over the text, not the image.
    platform::Rect editingFrame(const platform::Rect& frame) const;

private:
    std::optional<platform::Image> m_image;
    int32_t m_indent = 0;
};

// An attachment of attributed text that draws an image at a chosen size (the zero size: its own), centred
// and upright in flipped and unflipped views alike.
class QXImageTextAttachmentCell : public platform::Cell {
public:
    explicit QXImageTextAttachmentCell(std::optional<platform::Image> image = std::nullopt) { setImage(image); }
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXImageTextAttachmentCell>(*this); }

    const std::optional<platform::Image>& image() const { return m_image; }
    void setImage(std::optional<platform::Image> image) { m_image = std::move(image); }
    platform::Size size() const { return m_size; }
    void setSize(platform::Size size) { m_size = size; }
    bool wantsToTrackMouse() const { return false; }

    platform::Size cellSize() const override;
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    // The rectangle the image is drawn in for a cell frame.
    platform::Rect imageRectForFrame(const platform::Rect& frame) const;

private:
    std::optional<platform::Image> m_image;
    platform::Size m_size;
};
