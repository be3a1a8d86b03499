/*
 * Keeps a list of token objects in step with a line of separated text, and draws the list as pills
 * when no editor is open. joinedTokens() turns m_tokens into text through displayString(), and
 * tokenize() turns text back into objects. During an edit the editor's string leads and m_tokens
 * lags behind until tokenize() runs, from endEditing() or from keyDown() after a separator typed
 * at the end. Both then write the joined text back to the editor, so it matches the tokens again.
 */
#include "platform/ui/TokenField.h"

#include "platform/graphics/BezierPath.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/SystemColors.h"

#include <cmath>

namespace platform {

TokenField::TokenField(Rect frame) : TextField(frame) {
    setActionHandler("complete:", [this](UserInterfaceItem*) { complete(); });
}

void TokenField::setObjectValues(std::vector<std::any> tokens) {
    m_tokens = std::move(tokens);
    setStringValue(joinedTokens());
    // An open editor needs the new text too, or the next tokenize() would rebuild the tokens from
    // its old string.
    if (TextView* editor = currentEditor()) {
        editor->setString(stringValue());
        editor->selectAll();
    }
    setNeedsDisplay(true);
}

std::string TokenField::displayString(const std::any& token) {
    if (m_tokenDelegate) {
        // Only nullopt falls through to the string case; an empty string from the delegate counts
        // as an answer.
        if (auto shown = m_tokenDelegate->displayStringForRepresentedObject(*this, token))
            return *shown;
    }
    if (const auto* text = std::any_cast<std::string>(&token))
        return *text;
    return {};
}

std::string TokenField::joinedTokens() {
    std::string joined;
    for (const auto& token : m_tokens) {
        if (!joined.empty())
            joined += std::string(1, m_tokenizing) + " ";
        joined += displayString(token);
    }
    return joined;
}

void TokenField::tokenize() {
    TextView* editor = currentEditor();
    std::string text = editor ? editor->string() : stringValue();
    // The old objects stay at hand for reuse, and used lets each of them serve one piece at most.
    std::vector<std::any> old = std::move(m_tokens);
    std::vector<bool> used(old.size());
    m_tokens.clear();
    size_t start = 0;
    // The bound is inclusive so that the piece after the last separator is visited: "a,,b" has
    // pieces at 0, 2 and 3, the empty one is skipped, and start ends at 5, past the size of 4.
    while (start <= text.size()) {
        size_t end = text.find(m_tokenizing, start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = trimmedWhitespace(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (piece.empty())
            continue;
        // The token at this place, or another that reads the same, keeps its object.
        size_t index = m_tokens.size();
        std::optional<size_t> kept;
        if (index < old.size() && !used[index] && displayString(old[index]) == piece)
            kept = index;
        // Finds tokens that moved: deleting the first of "a, b, c" puts b at place 0, where a was,
        // and this scan still finds the old b.
        for (size_t i = 0; i < old.size() && !kept; ++i) {
            if (!used[i] && displayString(old[i]) == piece)
                kept = i;
        }
        if (kept) {
            used[*kept] = true;
            m_tokens.push_back(old[*kept]);
            continue;
        }
        std::any token =
            m_tokenDelegate ? m_tokenDelegate->representedObjectForEditingString(*this, piece) : std::any(piece);
        if (token.has_value())
            m_tokens.push_back(std::move(token));
    }
}

bool TokenField::endEditing() {
    TextView* editor = currentEditor();
    if (!editor)
        return false;
    tokenize();
    // The editor gets the normalised text before the base class ends the edit: "a,b ," becomes "a,
    // b".
    editor->setString(joinedTokens());
    return TextField::endEditing();
}

bool TokenField::complete() {
    TextView* editor = currentEditor();
    if (!editor || !m_tokenDelegate || editor->selectedRange().length > 0)
        return false;
    // The selection's offsets are used as UTF-16 indices, so the UTF-8 text is converted before it
    // is searched.
    std::u16string text = utf8ToUtf16(editor->string());
    size_t caret = editor->selectedRange().location;
    size_t start = caret;
    // Walks back to the separator, then forward over spaces. In "red, gr" with the caret at 7,
    // start goes to 4 and then 5, so typed is "gr" and tokenIndex is 1.
    while (start > 0 && text[start - 1] != char16_t(m_tokenizing))
        --start;
    while (start < caret && text[start] == u' ')
        ++start;
    if (start == caret)
        return false;
    size_t tokenIndex = 0;
    for (size_t i = 0; i < start; ++i)
        tokenIndex += text[i] == char16_t(m_tokenizing);
    std::string typed = utf16ToUtf8(text.substr(start, caret - start));
    std::vector<std::string> found = m_tokenDelegate->completionsForSubstring(*this, typed, tokenIndex);
    if (found.empty())
        return false;
    // Selecting the typed part makes insertText() replace it; text after the caret stays.
    editor->setSelectedRange({start, caret - start});
    editor->insertText(found.front());
    didEdit();
    return true;
}

void TokenField::keyDown(const Event& event) {
    TextView* editor = currentEditor();
    if (editor && isEditable() && event.keyCode() == keycode::Escape && complete())
        return;
    TextField::keyDown(event);
    // Fetched again because handling the key may have changed the editor.
    editor = currentEditor();
    if (!editor || event.characters() != std::string(1, m_tokenizing))
        return;
    // A tokenizing character typed at the end turns what was typed into tokens.
    if (editor->selectedRange().location != editor->textStorage().length())
        return;
    tokenize();
    // The trailing separator and space let the next token be typed straight away.
    editor->setString(joinedTokens() + (m_tokens.empty() ? "" : std::string(1, m_tokenizing) + " "));
    didEdit();
}

void TokenField::drawRect(const Rect& dirtyRect) {
    if (currentEditor()) {
        TextField::drawRect(dirtyRect);
        return;
    }
    bool enabled = isEnabled();
    if (isBezeled())
        controlLook::drawBezel(bounds(), drawsBackground() ? backgroundColor() : Color::clearColor(),
                               controlLook::border(enabled), 2);
    Rect area = textRect();
    double height = std::min(area.height(), std::ceil(font().pointSize() * 1.4));
    double x = area.minX();
    for (const auto& token : m_tokens) {
        std::string shown = displayString(token);
        // The 12 is the 6 of padding on each side that insetBy() takes off again for the label.
        double width = std::ceil(controlLook::labelWidth(shown, font())) + 12;
        Rect pill{x, std::round(area.midY() - height / 2), width, height};
        controlLook::drawBezel(pill, enabled ? systemColor::token() : systemColor::disabledToken(),
                               enabled ? systemColor::tokenBorder() : controlLook::border(false), height / 2);
        controlLook::drawLabel(shown, pill.insetBy(6, 0), font(), controlLook::text(enabled), TextAlignment::Left);
        x += width + 3;
    }
    if (m_tokens.empty() && !placeholderString().empty())
        controlLook::drawLabel(placeholderString(), area, font(), systemColor::secondaryText(), TextAlignment::Left);
}

} // namespace platform
