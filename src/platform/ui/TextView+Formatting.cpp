/*
 * Gives a rich text view its tables, links, lists, paragraph spacing and ruler. Menu and panel
 * actions reach it through registered handlers, which read the shared panels when they fire and
 * call the editing methods. An editing method builds the new text apart from the stored one, asks
 * mayChange with its plain string and then hands it to replaceWithUndo, so a refusal leaves the
 * stored text as it was. replaceWithUndo leaves a caret after the new text, so the selection is
 * set afterwards. Table cells and list markers are real characters in the text, parted by tabs.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/LinkPanel.h"
#include "platform/ui/ListPanel.h"
#include "platform/ui/RulerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SpacingPanel.h"
#include "platform/ui/TablePanel.h"

#include <algorithm>
#include <set>

namespace platform {

namespace {

// A list's marker stands before the text at this indent; the text starts at the list indent.
constexpr double MarkerIndent = 18;
// It serves both as the head indent of wrapped lines and as the tab stop after the marker, so the
// first line's text lines up with the lines below it.
constexpr double ListIndent = 36;

// The start of the paragraph holding the index.
size_t paragraphStartAt(const std::u16string& text, size_t index) {
    // An index right after a line break is already a start and comes back unchanged; in "ab\ncd"
    // index 4 gives 3. The index may equal the text's length, since only the unit before it is
    // read.
    while (index > 0 && text[index - 1] != u'\n')
        --index;
    return index;
}

// The cells of the table row starting at the index, each up to (not with) the tab that ends it; text after the
// last tab counts as a cell too. Empty when the paragraph there is no table row.
std::vector<Range> tableCellsOfRowAt(const AttributedString& text, size_t start) {
    // At the end of the text there is no character whose attributes could be read.
    if (start >= text.length())
        return {};
    // The first character's style decides for the whole paragraph: a style with text blocks marks
    // a table row.
    const auto& style = text.attributesAtIndex(start).paragraphStyle;
    if (!style || style->textBlocks.empty())
        return {};
    const std::u16string& units = text.utf16();
    size_t end = units.find(u'\n', start);
    end = end == std::u16string::npos ? units.size() : end;
    std::vector<Range> cells;
    size_t cell = start;
    // Ranges leave out the tabs: "a\tb\t" from 0 gives {0,1} and {2,1}. The last tab leaves `cell`
    // at `end`, so no empty third cell follows.
    for (size_t i = start; i < end; ++i)
        if (units[i] == u'\t') {
            cells.push_back({cell, i - cell});
            cell = i + 1;
        }
    // A row with no tab and no text still yields one empty cell, so that an empty result means "no
    // table row" and nothing else.
    if (cell < end || cells.empty())
        cells.push_back({cell, end - cell});
    return cells;
}

} // namespace

// The handlers capture this view, while the panels are shared by all views. Settings are therefore
// read from the panel when the action arrives and not when the handler is registered.
void TextView::registerFormattingActions() {
    setActionHandler("orderFrontTablePanel:",
                     [](UserInterfaceItem*) { TablePanel::sharedTablePanel().orderFrontTablePanel(); });
    // The keyboard comes back to the text only after a change was made; when insertTable refuses,
    // the panel keeps it.
    setActionHandler(TablePanel::InsertTableAction, [this](UserInterfaceItem*) {
        auto& panel = TablePanel::sharedTablePanel();
        if (insertTable(panel.rows(), panel.columns()))
            takeKeysBackFromPanel();
    });
    setActionHandler("orderFrontLinkPanel:", [this](UserInterfaceItem*) {
        auto& panel = LinkPanel::sharedLinkPanel();
        // With no link at the selection the panel gets an empty target, which clears one left from
        // an earlier use.
        auto link = linkOfSelection();
        panel.setLinkTarget(link ? link->target : std::string());
        panel.orderFrontLinkPanel();
    });
    setActionHandler(LinkPanel::SetLinkAction, [this](UserInterfaceItem*) {
        if (setLinkOfSelection(LinkPanel::sharedLinkPanel().linkTarget()))
            takeKeysBackFromPanel();
    });
    // An empty target is how setLinkOfSelection is told to remove a link.
    setActionHandler(LinkPanel::RemoveLinkAction, [this](UserInterfaceItem*) {
        if (setLinkOfSelection({}))
            takeKeysBackFromPanel();
    });
    setActionHandler("orderFrontListPanel:",
                     [](UserInterfaceItem*) { ListPanel::sharedListPanel().orderFrontListPanel(); });
    setActionHandler(ListPanel::ChangeListAction, [this](UserInterfaceItem*) {
        if (setListOfSelection(ListPanel::sharedListPanel().markerFormat()))
            takeKeysBackFromPanel();
    });
    setActionHandler("orderFrontSpacingPanel:", [this](UserInterfaceItem*) {
        auto& panel = SpacingPanel::sharedSpacingPanel();
        // An empty last paragraph has no character to ask, so its spacing comes from the typing
        // attributes.
        const Range paragraph = selectedParagraphRange();
        const auto& attributes = paragraph.location < m_text.length() ? m_text.attributesAtIndex(paragraph.location)
                                                                       : m_typingAttributes;
        panel.takeSpacingFrom(attributes.paragraphStyle.value_or(ParagraphStyle()));
        // The panel stays above the window whose text it changes.
        if (auto* parent = window())
            parent->addChildWindow(panel.shared_from_this());
        panel.orderFrontSpacingPanel();
    });
    // The spacing panel stays open and keeps the keyboard, so that the spacing can be tried again.
    setActionHandler(SpacingPanel::ChangeSpacingAction, [this](UserInterfaceItem*) {
        changeParagraphStyleOfSelection(
            [](ParagraphStyle& style) { SpacingPanel::sharedSpacingPanel().applySpacingTo(style); });
    });
    setActionHandler("toggleRuler:", [this](UserInterfaceItem*) { toggleRuler(); });
}

void TextView::takeKeysBackFromPanel() {
    // The panel has the window system's keyboard: the window is brought to the front and asks for it back.
    if (Window* own = window()) {
        own->makeFirstResponder(this);
        own->makeKeyAndOrderFront();
    }
}

// The handlers are registered in every text view, so a field editor or a plain text view has to
// deny these actions here; other actions go on to View's own answer.
bool TextView::respondsToAction(const std::string& action) const {
    static const std::set<std::string> formatting{"orderFrontTablePanel:",
                                                  TablePanel::InsertTableAction,
                                                  "orderFrontLinkPanel:",
                                                  LinkPanel::SetLinkAction,
                                                  LinkPanel::RemoveLinkAction,
                                                  "orderFrontListPanel:",
                                                  ListPanel::ChangeListAction,
                                                  "orderFrontSpacingPanel:",
                                                  SpacingPanel::ChangeSpacingAction,
                                                  "toggleRuler:"};
    if ((m_fieldEditor || !m_richText) && formatting.count(action))
        return false;
    return View::respondsToAction(action);
}

// Widens the selection to whole paragraphs, with the line break that ends the last one. In
// "ab\ncd" a selection of {1,2} ends after the break and gives {0,3}; without the step back below
// it would take in "cd" too. The length is zero when the caret stands in an empty last paragraph.
Range TextView::selectedParagraphRange() const {
    const std::u16string& text = m_text.utf16();
    size_t start = std::min(m_selection.location, text.size());
    while (start > 0 && text[start - 1] != u'\n')
        --start;
    // A selection that ends right after a terminator does not reach into the next paragraph.
    size_t end = std::min(m_selection.location + m_selection.length, text.size());
    if (m_selection.length > 0 && end > start && text[end - 1] == u'\n')
        --end;
    while (end < text.size() && text[end] != u'\n')
        ++end;
    // The terminator belongs to the range because it carries the paragraph's style too, and in an
    // empty paragraph it is the one character that does.
    if (end < text.size())
        ++end;
    return {start, end - start};
}

// Calls `change` once for the typing attributes and once for each run of equal style in the
// selected paragraphs. It must therefore alter just the fields it means to, leaving the
// differences between the runs.
bool TextView::changeParagraphStyleOfSelection(const std::function<void(ParagraphStyle&)>& change) {
    if (!m_editable || !m_richText)
        return false;
    ParagraphStyle typing = m_typingAttributes.paragraphStyle.value_or(ParagraphStyle());
    change(typing);
    m_typingAttributes.paragraphStyle = typing;
    const Range range = selectedParagraphRange();
    // An empty last paragraph has no characters to carry the style; the typing attributes hold it
    // until something is typed.
    if (range.length == 0)
        return true;
    MutableAttributedString changed(m_text.attributedSubstringFromRange(range));
    // The runs are gathered first and changed afterwards, because adding attributes during the
    // enumeration would alter the runs being walked.
    std::vector<std::pair<Range, ParagraphStyle>> styles;
    changed.enumerateAttribute(Attribute::ParagraphStyle, changed.fullRange(),
                               [&](const AttributeValue& value, Range run, bool&) {
                                   const auto* style = std::get_if<ParagraphStyle>(&value);
                                   styles.emplace_back(run, style ? *style : ParagraphStyle());
                               });
    for (auto& [run, style] : styles) {
        change(style);
        changed.addAttribute(Attribute::ParagraphStyle, style, run);
    }
    if (!mayChange(range, changed.string()))
        return false;
    // The text keeps its length, so the old selection still fits after the replacement.
    const Range selection = m_selection;
    replaceWithUndo(range, changed, false);
    setSelectedRange(selection);
    // setSelectedRange recomputes the typing attributes from the text near the caret, so the
    // changed style is put back last.
    m_typingAttributes.paragraphStyle = typing;
    return true;
}

// Replaces the selection with rows of empty cells and puts the caret in the first. Two rows of
// three columns in an empty text become "\t\t\t\n" twice and a closing "\n". In "ab" with the
// caret at 1 a break comes first, so the first cell is at 2, and "b" begins the paragraph below.
bool TextView::insertTable(int64_t rows, int64_t columns) {
    if (!m_editable || !m_richText || rows < 1 || columns < 1)
        return false;
    const std::u16string& text = m_text.utf16();
    const Range range = m_selection;
    // The surrounding font and colours carry over, but not a link, an attachment, a list or an
    // enclosing table; rows inserted from inside a list or a cell would otherwise inherit them.
    TextAttributes plain = m_typingAttributes;
    plain.link.reset();
    plain.attachment = nullptr;
    ParagraphStyle outside = plain.paragraphStyle.value_or(ParagraphStyle());
    outside.textBlocks.clear();
    outside.textLists.clear();
    plain.paragraphStyle = outside;

    MutableAttributedString table;
    // The table starts a paragraph of its own.
    if (range.location > 0 && text[range.location - 1] != u'\n')
        table.appendString(std::u16string_view(u"\n"), plain);
    // Taken while `table` holds at most the leading break; once rows are appended its length no
    // longer points to the first cell.
    const size_t firstCell = range.location + table.length();
    // A row is a paragraph whose cells each end in a tab.
    const std::u16string cells(size_t(columns), u'\t');
    for (int64_t row = 0; row < rows; ++row) {
        TextAttributes attributes = plain;
        ParagraphStyle style = outside;
        // Rows count from 0, and each carries the column count in its own block.
        style.textBlocks = {TextTableBlock{columns, row}};
        attributes.paragraphStyle = style;
        table.appendString(std::u16string_view(cells + u"\n"), attributes);
    }
    // Text after it, or typing at the end, goes into a paragraph of its own below the table.
    const size_t after = range.location + range.length;
    if (after >= text.size() || text[after] == u'\n')
        table.appendString(std::u16string_view(u"\n"), plain);
    if (!mayChange(range, table.string()))
        return false;
    replaceWithUndo(range, table, false);
    undoManager().setActionName("Insert Table");
    setSelectedRange({firstCell, 0});
    return true;
}

// True means that the caret is in a table row, even if there was no cell to move to; the key
// handler then types no tab. Forward starts from the selection's end and backward from its start,
// so a selected cell counts as the current one either way.
bool TextView::moveToAdjacentTableCell(bool forward) {
    const std::u16string& text = m_text.utf16();
    const size_t caret = forward ? m_selection.location + m_selection.length : m_selection.location;
    const size_t row = paragraphStartAt(text, caret);
    const std::vector<Range> cells = tableCellsOfRowAt(m_text, row);
    if (cells.empty())
        return false;
    size_t index = 0;
    // A caret on the tab that ends a cell still belongs to that cell. With cells {0,1} and {2,1},
    // caret 1 is in the first and caret 2 in the second.
    while (index + 1 < cells.size() && caret > cells[index].location + cells[index].length)
        ++index;
    std::optional<Range> next;
    if (forward && index + 1 < cells.size()) {
        next = cells[index + 1];
    } else if (!forward && index > 0) {
        next = cells[index - 1];
    } else if (forward) {
        const size_t end = text.find(u'\n', row);
        // From a row's last cell the move goes to the first cell of the next row, or to the start
        // of the paragraph below when that is no row.
        if (end != std::u16string::npos && end + 1 < text.size()) {
            const std::vector<Range> following = tableCellsOfRowAt(m_text, end + 1);
            next = following.empty() ? Range{end + 1, 0} : following.front();
        }
    } else if (row > 0) {
        // row - 1 is the break that ends the paragraph above, so the search from there finds that
        // paragraph's start. Going backward does not leave the table: a plain paragraph above
        // gives no target.
        const std::vector<Range> previous = tableCellsOfRowAt(m_text, paragraphStartAt(text, row - 1));
        if (!previous.empty())
            next = previous.back();
    }
    // The first and last cells of a table with nothing around it keep the caret.
    if (next) {
        // The cell's whole content is selected, so typing replaces it.
        setSelectedRange(*next);
        scrollRectToVisible(caretRect(next->location));
    }
    return true;
}

std::optional<TextLink> TextView::linkOfSelection() const {
    if (m_text.empty())
        return std::nullopt;
    // Attributes belong to characters, so a position at the end of the text is moved to the last
    // one. The check for empty text above keeps the subtraction from wrapping.
    size_t index = std::min(m_selection.location, m_text.length() - 1);
    if (m_selection.length == 0 && !m_text.attributesAtIndex(index).link && index > 0)
        index -= 1; // the caret right after a link
    return m_text.attributesAtIndex(index).link;
}

// An empty target removes the link, from the selection or from the whole link at the caret; any
// other sets it. With nothing selected the target itself is inserted as the linked text. False
// means that nothing changed.
bool TextView::setLinkOfSelection(const std::string& target) {
    if (!m_editable || !m_richText)
        return false;
    Range range = m_selection;
    if (target.empty()) {
        if (range.length == 0) {
            // The whole link at the caret.
            auto link = linkOfSelection();
            if (!link)
                return false;
            // The same steps as in linkOfSelection, so the index lands on the character whose link
            // was found there.
            size_t index = std::min(m_selection.location, m_text.length() - 1);
            if (!m_text.attributesAtIndex(index).link)
                index -= 1;
            // The call also stores the extent of the link's run in `range`, which makes the whole
            // link the range to change.
            m_text.attributeAtIndex(Attribute::Link, index, &range);
        }
        MutableAttributedString unlinked(m_text.attributedSubstringFromRange(range));
        unlinked.removeAttribute(Attribute::Link, unlinked.fullRange());
        if (!mayChange(range, unlinked.string()))
            return false;
        const Range selection = m_selection;
        replaceWithUndo(range, unlinked, false);
        undoManager().setActionName("Remove Link");
        setSelectedRange(selection);
        return true;
    }
    TextLink link{target, true};
    MutableAttributedString linked;
    if (range.length == 0) {
        TextAttributes attributes = m_typingAttributes;
        attributes.attachment = nullptr;
        attributes.link = link;
        linked.appendString(std::string_view(target), attributes);
    } else {
        linked.setAttributedString(m_text.attributedSubstringFromRange(range));
        linked.addAttribute(Attribute::Link, link, linked.fullRange());
    }
    if (!mayChange(range, linked.string()))
        return false;
    replaceWithUndo(range, linked, false);
    undoManager().setActionName("Set Link");
    // The linked text ends up selected, whether it was there before or has just been inserted, so
    // a following action applies to it.
    setSelectedRange({range.location, linked.length()});
    return true;
}

// Makes each selected paragraph a list item, or plain when the format is empty. The marker is
// written into the text, followed by a tab, so changing the format means deleting the old marker
// before inserting the new one. Numbers start at 1 with the first selected paragraph.
bool TextView::setListOfSelection(const std::string& markerFormat) {
    if (!m_editable || !m_richText)
        return false;
    const Range range = selectedParagraphRange();
    MutableAttributedString changed(m_text.attributedSubstringFromRange(range));
    const TextList list{markerFormat, 0, 1};
    // Each paragraph, from the last so that earlier indexes stay put.
    std::vector<Range> paragraphs;
    const std::u16string& text = changed.utf16();
    // "a\nb\n" gives {0,1} and {2,1}; the last break opens no third paragraph. The second half of
    // the condition lets an empty text count as one empty paragraph, so a list can be started
    // there.
    for (size_t start = 0; start < text.size() || (start == 0 && text.empty());) {
        size_t end = text.find(u'\n', start);
        end = end == std::u16string::npos ? text.size() : end;
        paragraphs.emplace_back(start, end - start);
        start = end + 1;
        if (text.empty())
            break;
    }
    for (size_t i = paragraphs.size(); i-- > 0;) {
        const Range paragraph = paragraphs[i];
        // The attributes are copied before the marker is edited, as that may delete the very
        // character they come from.
        TextAttributes attributes = paragraph.location < changed.length()
                                        ? changed.attributesAtIndex(paragraph.location)
                                        : m_typingAttributes;
        ParagraphStyle style = attributes.paragraphStyle.value_or(ParagraphStyle());
        // An old marker goes: the text up to the first tab of a paragraph that was a list.
        if (!style.textLists.empty()) {
            const size_t tab = changed.utf16().find(u'\t', paragraph.location);
            if (tab != std::u16string::npos && tab < paragraph.location + paragraph.length)
                changed.deleteCharactersInRange({paragraph.location, tab + 1 - paragraph.location});
        }
        if (markerFormat.empty()) {
            style.textLists.clear();
            style.headIndent = style.firstLineHeadIndent = 0;
            style.tabStops.clear();
        } else {
            style.textLists = {list};
            style.firstLineHeadIndent = MarkerIndent;
            style.headIndent = ListIndent;
            style.tabStops = {TextTab{TextAlignment::Left, ListIndent}};
            // The marker looks like the paragraph's first character, but must not become part of a
            // link or an attachment that begins there.
            TextAttributes markerAttributes = attributes;
            markerAttributes.link.reset();
            markerAttributes.attachment = nullptr;
            changed.replaceCharactersInRange(
                {paragraph.location, 0},
                AttributedString(list.markerForItemNumber(int64_t(i) + 1) + "\t", markerAttributes));
        }
        // The paragraph's end is searched again, because removing and inserting markers has moved
        // it. The style covers the line break as well.
        size_t end = changed.utf16().find(u'\n', paragraph.location);
        end = end == std::u16string::npos ? changed.length() : end + 1;
        if (end > paragraph.location)
            changed.addAttribute(Attribute::ParagraphStyle, style, {paragraph.location, end - paragraph.location});
        // The caret will stand in the last paragraph, so that paragraph's style is the one typing
        // goes on with.
        if (i + 1 == paragraphs.size() || paragraphs.size() == 1)
            m_typingAttributes.paragraphStyle = style;
    }
    if (!mayChange(range, changed.string()))
        return false;
    // Kept across setSelectedRange, which may take the typing attributes from the text again.
    const ParagraphStyle typing = m_typingAttributes.paragraphStyle.value_or(ParagraphStyle());
    replaceWithUndo(range, changed, false);
    undoManager().setActionName("List");
    // The caret stays at the end of the changed paragraphs' text.
    size_t caret = range.location + changed.length();
    // When the changed text ends in a line break, the caret goes before it; after it, the caret
    // would be in the next paragraph.
    if (caret > range.location && changed.utf16().back() == u'\n')
        --caret;
    setSelectedRange({caret, 0});
    m_typingAttributes.paragraphStyle = typing;
    return true;
}

// The nearest enclosing scroll view decides; without one there is no ruler.
bool TextView::isRulerVisible() const {
    for (View* view = superview(); view; view = view->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(view))
            return scroll->rulersVisible();
    return false;
}

void TextView::setRulerVisible(bool visible) {
    for (View* view = superview(); view; view = view->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(view)) {
            // The ruler is made when first shown. Hiding leaves it in place, so the next showing
            // uses it again.
            if (visible && !scroll->horizontalRulerView())
                scroll->setHorizontalRulerView(std::make_shared<RulerView>(*this));
            scroll->setRulersVisible(visible);
            return;
        }
}

} // namespace platform
