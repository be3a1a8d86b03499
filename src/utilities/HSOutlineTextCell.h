#pragma once

#include "platform/graphics/TextLayout.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Cell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HSOutlineTextNoteCell;

// The text cell of the outline: a branch title with, below it, the branch's text notes as note cards.
// Editing covers only the title; clicks on a note's foot toggle it and reach the cell's target.
class HSOutlineTextCell : public platform::Cell {
public:
    HSOutlineTextCell() = default;
    HSOutlineTextCell(const HSOutlineTextCell& other);
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<HSOutlineTextCell>(*this); }

    // Adds nothing unless both are given (the list is made all the same).
    void addNote(const platform::AttributedString* text, const std::string* uid);
    std::vector<std::shared_ptr<HSOutlineTextNoteCell>> notesCells() const { return m_noteCells; }
    void removeAllNotes() { m_noteCells.clear(); }
    float noteSpacing() const { return m_noteSpacing; }
    void setNoteSpacing(float spacing) { m_noteSpacing = spacing; }
    bool isNotesShown() const { return m_showNotes; }
    void setShowNotes(bool show) { m_showNotes = show; }
    // The title's colour; none: the control text colour.
    const std::optional<platform::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<platform::Color> color) { m_textColor = std::move(color); }
    bool phraseAutocomplete() const { return m_phraseAutocomplete; }
    void setPhraseAutocomplete(bool autocomplete) { m_phraseAutocomplete = autocomplete; }

    // Sends the cell's action to its target with the note cell as sender.
    void toggleNote(HSOutlineTextNoteCell& note);

    // The title as the cell lays it out in the bounds' width: one line, truncated at the tail.
    platform::Size titleSizeForBounds(const platform::Rect& bounds) const;
    platform::Size cellSizeForBounds(const platform::Rect& bounds);
    // The frames of the notes in a cell frame (y down).
    std::vector<platform::Rect> noteFrames(const platform::Rect& frame);
    // The title's part of the frame, where the field editor goes.
    platform::Rect editingFrame(const platform::Rect& frame) const;
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    // A click on a note (point in the view's coordinates) goes to that note; true when a note took it.
    bool trackMouse(platform::Point pointInView, const platform::Rect& frame);

private:
    platform::TextLayout titleLayout() const;

    std::vector<std::shared_ptr<HSOutlineTextNoteCell>> m_noteCells;
    bool m_hasNoteList = false;
    float m_noteSpacing = 0;
    bool m_showNotes = false;
    bool m_phraseAutocomplete = false;
    std::optional<platform::Color> m_textColor;
};
