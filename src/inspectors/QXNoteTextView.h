#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/TextView.h"

#include <optional>

#include <memory>

namespace platform {
class ColorWell;
class Menu;
class Pasteboard;
} // namespace platform

// The rich-text view of the note editor. Colours from the colour panel go to the text or the background colour,
// depending on which of the editor's two wells is active; superscript and subscript toggle; a paste that brings
// citation links marks them for the editor to merge; pictures larger than 512 points are shrunk (kept as PNG);
// Escape gives the keyboard back to the map.
class QXNoteTextView : public platform::TextView {
public:
    static constexpr double PictureBound = 512;

    explicit QXNoteTextView(platform::Rect frame = {});
    ~QXNoteTextView() override;

    // The editor's colour wells (non-owning).
    platform::ColorWell* textForeColorWell() const { return m_foreWell; }
    void setTextForeColorWell(platform::ColorWell* well) { m_foreWell = well; }
    platform::ColorWell* textBackColorWell() const { return m_backWell; }
    void setTextBackColorWell(platform::ColorWell* well) { m_backWell = well; }
    bool citationsDirty() const { return m_citationsDirty; }
    void setCitationsDirty(bool dirty) { m_citationsDirty = dirty; }

    // The attribute at the selection: its first character for a selection, else at the cursor, else typing.
    platform::AttributeValue valueForSelectedAttribute(platform::Attribute attribute) const;
    // The colour of the active well's attribute; black when no well is active or the text has none.
    platform::Color color() const;
    // The colour panel's colour: none below alpha 0.2; with an active well, that attribute is set or removed.
    void changeColor(const platform::Color& color);
    // Raise or lower the selection; pressed again on raised (lowered) text, back to the base line.
    void superscript();
    void subscript();
    void unscript();
    // Underlines the selection (and what is typed next), or takes an underline off.
    void underline();
    // Looks for citation links in the pasteboard's RTF, then pastes as usual.
    void pasteFrom(platform::Pasteboard& pasteboard);

    // The size a picture of that size takes within the bound (unchanged when it fits).
    static platform::Size adjustedSize(platform::Size size, platform::Size bound);
    static std::optional<platform::Image> adjustedImage(const std::optional<platform::Image>& image,
                                                        platform::Size bound);
    // Replaces every picture larger than the bound by a shrunk PNG copy; the text keeps its length.
    void shrinkPictures();

    void keyDown(const platform::Event& event) override;
    bool performKeyEquivalent(const platform::Event& event) override;
    // The context menu: cut, copy and paste, then what the note editor adds to them.
    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& event);
    void rightMouseDown(const platform::Event& event) override;

private:
    std::optional<platform::Attribute> activeWellAttribute() const;
    void setScript(int64_t value);
    // Sets the attribute on the selection and the typing attributes; 0 removes it.
    void setSelectionAttribute(platform::Attribute attribute, int64_t value);

    platform::ColorWell* m_foreWell = nullptr;
    platform::ColorWell* m_backWell = nullptr;
    bool m_citationsDirty = false;
    bool m_shrinking = false;
};
