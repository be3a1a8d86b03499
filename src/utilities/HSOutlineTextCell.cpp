#include "utilities/HSOutlineTextCell.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "utilities/HSOutlineTextNoteCell.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {
// A text cell's inset of its text.
constexpr double TextInset = 2;
} // namespace

HSOutlineTextCell::HSOutlineTextCell(const HSOutlineTextCell& other)
    : Cell(other), m_hasNoteList(other.m_hasNoteList), m_noteSpacing(other.m_noteSpacing),
      m_showNotes(other.m_showNotes), m_phraseAutocomplete(other.m_phraseAutocomplete),
      m_textColor(other.m_textColor) {
    for (const auto& note : other.m_noteCells) {
        auto copy = std::static_pointer_cast<HSOutlineTextNoteCell>(note->copy());
        copy->setOwner(this);
        m_noteCells.push_back(copy);
    }
}

void HSOutlineTextCell::addNote(const AttributedString* text, const std::string* uid) {
    m_hasNoteList = true;
    if (!text || !uid)
        return;
    auto note = std::make_shared<HSOutlineTextNoteCell>();
    note->setText(*text);
    note->setRepresentedObject(*uid);
    note->setAction("toggleNote:");
    note->setOwner(this);
    m_noteCells.push_back(note);
}

void HSOutlineTextCell::toggleNote(HSOutlineTextNoteCell& note) {
    Application::shared().sendAction(action(), target().get(), &note);
}

TextLayout HSOutlineTextCell::titleLayout() const {
    TextAttributes attributes;
    attributes.font = fontDescriptorForFont(font());
    attributes.foregroundColor = m_textColor;
    LayoutParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::Left;
    paragraph.lineBreakMode = LineBreakMode::TruncatingTail;
    return TextLayout(stringValue().empty() ? this->title() : stringValue(), textRunAttributesForAttributes(attributes),
                      paragraph);
}

Size HSOutlineTextCell::titleSizeForBounds(const Rect& bounds) const {
    // One line: a title too long for the column is truncated at its tail.
    TextLayout title = titleLayout();
    double height =
        title.text().empty() ? font().defaultLineHeight() : title.sizeWithWidth(bounds.width() - 2 * TextInset).height;
    return {bounds.width(), std::ceil(height)};
}

Size HSOutlineTextCell::cellSizeForBounds(const Rect& bounds) {
    Size title = titleSizeForBounds(bounds);
    if (!m_showNotes)
        return title;
    double height = title.height;
    for (const auto& note : m_noteCells)
        height += m_noteSpacing + note->cellSizeForBounds(bounds).height;
    return {bounds.width(), height};
}

std::vector<Rect> HSOutlineTextCell::noteFrames(const Rect& frame) {
    std::vector<Rect> frames;
    double y = frame.minY() + titleSizeForBounds(frame).height;
    for (const auto& note : m_noteCells) {
        y += m_noteSpacing;
        double height = note->cellSizeForBounds(frame).height;
        frames.push_back({frame.minX(), y, frame.width(), height});
        y += height;
    }
    return frames;
}

Rect HSOutlineTextCell::editingFrame(const Rect& frame) const {
    return {frame.minX(), frame.minY(), frame.width(), titleSizeForBounds(frame).height};
}

void HSOutlineTextCell::drawWithFrame(const Rect& frame, View& view) {
    // Within the row: the title's line never reaches into the row below.
    Rect titleFrame = editingFrame(frame).insetBy(TextInset, 0);
    titleFrame.size.height = std::min(titleFrame.height(), frame.height());
    titleLayout().drawInRect(titleFrame);
    if (!m_showNotes || m_noteCells.empty())
        return;
    Graphics::StateGuard guard;
    BezierPath::clipRect(frame);
    auto frames = noteFrames(frame);
    for (size_t i = 0; i < m_noteCells.size(); ++i)
        m_noteCells[i]->drawWithFrame(frames[i], view);
}

bool HSOutlineTextCell::trackMouse(Point point, const Rect& frame) {
    if (m_noteCells.empty())
        return false;
    auto frames = noteFrames(frame);
    for (size_t i = 0; i < m_noteCells.size(); ++i)
        if (frames[i].contains(point)) {
            m_noteCells[i]->trackMouse(point, frames[i]);
            return true;
        }
    return false;
}
