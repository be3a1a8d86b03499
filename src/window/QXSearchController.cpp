/*
 * Runs the find and replace panel over the active window's document. The panel's actions read the
 * fields, move a walk from one text of the document to the next and search each text in UTF-16
 * units; a hit is kept as the last match and shown in the window. The walk's location holds the
 * progress inside the current text, where 0 normally means going on to the next text. A changed
 * find string, option or window must reset the walk, the last match and the resume flag together,
 * because searching and replacing rely on all three.
 */
#include "window/QXSearchController.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXTool.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentSearchEnumerator.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextFolding.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <cmath>

using platform::Range;
using Kind = QXDocumentSearchEnumerator::Kind;

namespace {

constexpr const char* OptionsDefaultsKey = "QXSearchOptions";

// Used only when no dictionary is stored. A stored one is taken as it is and not merged with
// these, so a key it lacks reads as off.
const std::vector<std::pair<const char*, bool>>& defaultOptions() {
    static const std::vector<std::pair<const char*, bool>> options{
        {QXSearchController::FindInBranchText, true},       {QXSearchController::FindInBranchComments, true},
        {QXSearchController::FindInFloatingComments, true}, {QXSearchController::FindInTextNotes, true},
        {QXSearchController::FindInObjectLabels, true},     {QXSearchController::FindInPictureLabels, false},
        {QXSearchController::OptionMatchCase, false},       {QXSearchController::OptionWholeWords, false}};
    return options;
}

void searchBeep() {
    platform::Application::shared().beep();
}

// The character that the unit at the index belongs to, whichever half of a surrogate pair the
// index hits: for D83D DE00 both indexes give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high
// half at the very end is returned as it is.
char32_t codePointAt(const std::u16string& text, size_t index) {
    const char16_t c = text[index];
    if (c >= 0xD800 && c <= 0xDBFF && index + 1 < text.size())
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[index + 1]) - 0xDC00);
    if (c >= 0xDC00 && c <= 0xDFFF && index > 0)
        return codePointAt(text, index - 1);
    return c;
}

} // namespace

QXSearchController& QXSearchController::sharedController() {
    // The lambda runs once, on the first call, so the tracking flags are set before any caller
    // gets the controller.
    static std::shared_ptr<QXSearchController> shared = [] {
        auto controller = std::make_shared<QXSearchController>();
        controller->setTracksActiveController(true);
        controller->setTracksControllerSelection(false);
        return controller;
    }();
    return *shared;
}

QXSearchController::QXSearchController() {
    // The options are saved when the application is about to end. The observer holds a bare this,
    // so the destructor must remove it by its token.
    m_terminateToken = platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ApplicationWillTerminateNotification, nullptr,
        [this](const platform::Notification&) { saveOptions(); });
}

QXSearchController::~QXSearchController() {
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(m_terminateToken);
}

QXWindowController* QXSearchController::windowController() const {
    // Null without a controller or with one of another class; the callers check for that.
    return dynamic_cast<QXWindowController*>(controller());
}

// ---- Options ----

const platform::PropertyValue::Dictionary& QXSearchController::options() {
    // Read from the user defaults on first use and from then on kept here; later changes to the
    // defaults by others are not seen.
    if (!m_options) {
        auto stored = platform::UserDefaults::standardUserDefaults().objectForKey(OptionsDefaultsKey);
        if (stored.isDictionary()) {
            m_options = stored.dictionaryValue();
        } else {
            m_options.emplace();
            for (const auto& [key, value] : defaultOptions())
                (*m_options)[key] = value;
        }
    }
    return *m_options;
}

bool QXSearchController::option(const std::string& key) {
    const auto& all = options();
    auto found = all.find(key);
    // An unknown or missing key is off.
    return found != all.end() && found->second.boolValue();
}

void QXSearchController::setOption(const std::string& key, bool value) {
    // Called for its side effect: it fills m_options, which the next line writes through.
    options();
    (*m_options)[key] = value;
    // Texts already passed may match under the new options, so the next search starts at the
    // beginning of the document.
    if (m_searchEnumerator)
        m_searchEnumerator->resetToBegin();
    m_lastMatch.reset();
    m_resumeAtStart = false;
    // Nothing is written yet; saveOptions() stores the dictionary later and clears the flag.
    m_dirtyOptions = true;
    resetInterface();
}

void QXSearchController::saveOptions() {
    if (!m_dirtyOptions || !m_options)
        return;
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(*m_options),
                                                                   OptionsDefaultsKey);
    m_dirtyOptions = false;
}

// ---- Accessors ----

void QXSearchController::setFindString(const std::string& string) {
    // Setting the same string again keeps the position, which lets repeated steps go on from the
    // last match. The first call counts as a change whatever the string is.
    if (!m_findStringSet || string != m_findString) {
        if (m_searchEnumerator)
            m_searchEnumerator->resetToBegin();
        m_lastMatch.reset();
        m_resumeAtStart = false;
    }
    m_findString = string;
    m_findStringSet = true;
}

void QXSearchController::addRecent(std::vector<std::string>& list, const std::string& string) {
    // The newest string goes to the front and appears once. A string already listed only moves, so
    // the length stays; otherwise a full list is cut to make room, from 3 entries to 2 for a
    // maximum of 3. A maximum of 0 or less sets no limit.
    if (auto found = std::find(list.begin(), list.end(), string); found != list.end())
        list.erase(found);
    else if (m_maxRecentsCount > 0 && int64_t(list.size()) >= m_maxRecentsCount)
        list.resize(size_t(m_maxRecentsCount - 1));
    list.insert(list.begin(), string);
}

void QXSearchController::setStatus(std::string status) {
    // Kept even while there is no panel: resetInterface() puts it into the field once the panel
    // exists.
    m_status = std::move(status);
    if (m_statusField)
        m_statusField->setStringValue(m_status);
}

QXDocumentSearchEnumerator* QXSearchController::searchEnumeratorOf(QXWindowController* window,
                                                                   std::unique_ptr<QXDocumentSearchEnumerator>& walk) {
    // Made on first need and kept in the caller's pointer, because it carries the position from
    // one step to the next. Null when the window is missing or has no document, so every caller
    // must check.
    if (!walk) {
        auto* node = window ? window->documentNode() : nullptr;
        if (!node)
            return nullptr;
        walk = std::make_unique<QXDocumentSearchEnumerator>(
            std::static_pointer_cast<QXDocumentNode>(node->shared_from_this()));
    }
    return walk.get();
}

QXDocumentSearchEnumerator* QXSearchController::searchEnumerator() {
    return searchEnumeratorOf(windowController(), m_searchEnumerator);
}

void QXSearchController::controllerWillChange() {
    // The walk belongs to the document of the window being left. The next call of
    // searchEnumerator() makes one for the new window.
    m_searchEnumerator.reset();
    m_lastMatch.reset();
    m_resumeAtStart = false;
}

std::string QXSearchController::inspectorTitle() {
    return platform::localizedString("Search & Replace");
}

void QXSearchController::updateControls() {
    setStatus(m_lastFindWasSuccessful ? std::string() : platform::localizedString("Not Found"));
}

// ---- Enable rules ----

bool QXSearchController::nextEnabled() {
    // At least one place to search must be chosen; matching case or whole words does not count as
    // a place.
    bool scope = false;
    for (const char* key : {FindInBranchText, FindInBranchComments, FindInFloatingComments, FindInTextNotes,
                            FindInObjectLabels, FindInPictureLabels})
        scope = scope || option(key);
    return scope && !m_findString.empty();
}

bool QXSearchController::replaceEnabled() {
    auto* walk = searchEnumerator();
    // While the walk's current type is Document there is no text under it that could be replaced.
    return nextEnabled() && walk && walk->currentObjectType() != Kind::Document;
}

bool QXSearchController::previousEnabled() {
    auto* walk = searchEnumerator();
    return walk && walk->currentObjectType() != Kind::Document && !m_findString.empty();
}

bool QXSearchController::validateMenuItem(platform::MenuItem& item) {
    // The tag picks the command: 1 opens the panel and is always available, 2 finds the next
    // match, 3 the previous one. Other tags stay disabled.
    if (item.action() == "qxFindPanelAction:") {
        if (item.tag() == 3)
            return previousEnabled();
        if (item.tag() == 2)
            return nextEnabled();
        return item.tag() == 1;
    }
    return item.action().empty() || respondsToAction(item.action());
}

// ---- Searching ----

bool QXSearchController::isFilteredNode(const QXNode& node, int32_t type) const {
    // Reading an option may load the dictionary first, so option() is not const; the cast leaves
    // the chosen options themselves unchanged.
    auto& self = const_cast<QXSearchController&>(*this);
    switch (type) {
    case Kind::Branch:
        return !self.option(FindInBranchText);
    case Kind::Note:
        // Comments have two switches, one for floating notes and one for those that belong to a
        // branch.
        return !self.option(node.isFloating() ? FindInFloatingComments : FindInBranchComments);
    case Kind::Picture:
        return !self.option(FindInPictureLabels);
    case Kind::TextNoteText:
        return !self.option(FindInTextNotes);
    case Kind::Attachment:
    case Kind::Connection:
    case Kind::TextNoteTitle:
        return !self.option(FindInObjectLabels);
    default:
        // True means skip, so a kind not listed here is never searched or replaced.
        return true;
    }
}

std::optional<Range> QXSearchController::searchText(const std::u16string& text, size_t from, size_t to,
                                                    bool backwards) {
    std::u16string needle = platform::utf8ToUtf16(m_findString);
    // The range is checked before the subtraction, since unsigned values would wrap if from were
    // above to. It also makes sure that the needle fits, which the backward search below relies
    // on.
    if (needle.empty() || to > text.size() || from > to || to - from < needle.size())
        return std::nullopt;
    const bool matchCase = option(OptionMatchCase);
    const bool wholeWords = option(OptionWholeWords);
    // Cut at the end of the range, so that no match can reach beyond it. The whole-word test still
    // reads the full text and sees the character after the range.
    std::u16string haystack = text.substr(0, to);
    if (!matchCase) {
        // Ranges found in the folded copy are used on the original text, so the folding has to
        // leave each unit at its index.
        needle = platform::foldCaseByUnit(std::move(needle));
        haystack = platform::foldCaseByUnit(std::move(haystack));
    }
    auto delimiter = [&text](size_t index) {
        char32_t c = codePointAt(text, index);
        return platform::isWhitespaceOrNewline(c) || platform::isPunctuation(c);
    };
    auto accepted = [&](size_t at) {
        if (!wholeWords)
            return true;
        const size_t end = at + needle.size();
        // For "cat" in "concat cat" the candidate at 3 fails because "n" stands before it; the one
        // at 7 passes, with a space before it and the end of the text after it. Both ends of the
        // text count as word boundaries.
        return (at == 0 || delimiter(at - 1)) && (end >= text.size() || delimiter(end));
    };
    // A candidate that is not a whole word does not end the search of this text.
    if (!backwards) {
        // Going on at the next unit, not behind the candidate, also tries candidates that overlap
        // a rejected one.
        for (size_t at = haystack.find(needle, from); at != std::u16string::npos; at = haystack.find(needle, at + 1))
            if (accepted(at))
                return Range{at, needle.size()};
        return std::nullopt;
    }
    // The last place where the needle still ends within the range: with an end of 10 and 3 units
    // it is 7.
    size_t start = to - needle.size();
    for (;;) {
        size_t at = haystack.rfind(needle, start);
        if (at == std::u16string::npos || at < from)
            return std::nullopt;
        if (accepted(at))
            return Range{at, needle.size()};
        // Stops here because at - 1 would wrap around to the largest size.
        if (at == 0)
            return std::nullopt;
        start = at - 1;
    }
}

bool QXSearchController::findForwardAndShow(bool show) {
    // The outcome of the previous step is cleared first, so that a step without a walk or a find
    // string ends as a failure.
    m_lastFindWasSuccessful = false;
    m_lastMatch.reset();
    auto* walk = searchEnumerator();
    std::shared_ptr<QXNode> foundNode;
    int32_t foundType = 0;
    Range found;
    if (walk && !m_findString.empty()) {
        for (;;) {
            size_t position = walk->location();
            std::optional<std::string> text;
            // The current text is searched again only if a position in it is left, or if a
            // replacement asked to go on at its very start. Otherwise the walk moves on.
            if (position != 0 || m_resumeAtStart)
                text = walk->currentObject();
            // Good for one step only; left set, it would hold the search on the same text.
            m_resumeAtStart = false;
            if (!text) {
                position = 0;
                walk->setLocation(0);
                text = walk->nextObject();
            }
            if (!text) {
                // The end of the document is a failure for this step, but the next one starts
                // again from the beginning.
                walk->resetToBegin();
                break;
            }
            auto node = walk->currentNode();
            const int32_t type = walk->currentObjectType();
            if (!node || isFilteredNode(*node, type)) {
                // Location 0 and the cleared flag make the next round take the next text.
                walk->setLocation(0);
                continue;
            }
            const std::u16string units = platform::utf8ToUtf16(*text);
            // A text edited since the last step may be shorter than the stored position.
            position = std::min(position, units.size());
            auto match = searchText(units, position, units.size(), false);
            if (!match) {
                walk->setLocation(0);
                continue;
            }
            m_lastFindWasSuccessful = true;
            // Stay in this text only if another match could fit in the rest. For "ab" in "abcab"
            // the first match ends at 2 with 3 units left, so the location becomes 2; the second
            // ends at 5 with none left, so it becomes 0.
            const size_t tail = units.size() - match->end();
            const size_t needle = match->length;
            walk->setLocation(tail < needle ? 0 : uint32_t(match->end()));
            foundNode = node;
            foundType = type;
            found = *match;
            // Kept for doReplaceAndShow(), which replaces this very range if the text still
            // matches there.
            m_lastMatch = Match{found, node, type};
            break;
        }
    } else if (walk) {
        // An empty find string matches nothing and sends the walk back to the beginning.
        walk->resetToBegin();
    }
    // Without showing, the step neither beeps nor touches status, selection or buttons;
    // replaceAll() runs its loop this way.
    if (show) {
        if (m_lastFindWasSuccessful) {
            setStatus({});
            activateFoundObject(foundNode, foundType, found);
        } else {
            searchBeep();
            setStatus(platform::localizedString("Not found"));
        }
        resetInterface();
    }
    return m_lastFindWasSuccessful;
}

bool QXSearchController::findBackwardAndShow(bool show) {
    m_lastFindWasSuccessful = false;
    m_lastMatch.reset();
    // The flag concerns forward steps alone, so a backward step drops it.
    m_resumeAtStart = false;
    auto* walk = searchEnumerator();
    std::shared_ptr<QXNode> foundNode;
    int32_t foundType = 0;
    Range found;
    if (walk && !m_findString.empty()) {
        for (;;) {
            // Here a location other than 0 is the end of the part still to search, not its start.
            size_t position = walk->location();
            std::optional<std::string> text = position != 0 ? walk->currentObject() : std::nullopt;
            if (!text) {
                position = 0;
                walk->setLocation(0);
                text = walk->previousObject();
            }
            if (!text)
                break;
            auto node = walk->currentNode();
            const int32_t type = walk->currentObjectType();
            if (!node || isFilteredNode(*node, type)) {
                walk->setLocation(0);
                continue;
            }
            const std::u16string units = platform::utf8ToUtf16(*text);
            // A text just entered is searched from its very end. The limit guards against a stored
            // position beyond a text that has become shorter.
            const size_t end = position == 0 ? units.size() : std::min(position, units.size());
            auto match = searchText(units, 0, end, true);
            if (!match) {
                walk->setLocation(0);
                continue;
            }
            m_lastFindWasSuccessful = true;
            // The next step ends where this match starts. With fewer units before it than the
            // match is long, nothing more fits and the walk goes to the previous text: for 2 units
            // a match at 1 gives 0, one at 3 gives 3.
            walk->setLocation(match->location < match->length ? 0 : uint32_t(match->location));
            foundNode = node;
            foundType = type;
            found = *match;
            m_lastMatch = Match{found, node, type};
            break;
        }
    }
    // A failure is reported even when show is false, unlike in the forward search.
    if (!m_lastFindWasSuccessful) {
        searchBeep();
        setStatus(platform::localizedString("Not found"));
        if (m_replaceButton)
            m_replaceButton->setEnabled(false);
        if (walk)
            walk->resetToBegin();
    } else if (show) {
        setStatus({});
        activateFoundObject(foundNode, foundType, found);
    }
    if (show)
        resetInterface();
    return m_lastFindWasSuccessful;
}

bool QXSearchController::doReplaceAndShow(bool show) {
    auto* walk = searchEnumerator();
    if (!walk)
        return false;
    auto text = walk->currentObject();
    auto node = walk->currentNode();
    const int32_t type = walk->currentObjectType();
    // Nothing is replaced without a text, with equal strings, or in a kind of object whose option
    // is off. False means that the document is unchanged.
    if (!text || text->empty() || !node || m_findString == m_replaceString || isFilteredNode(*node, type))
        return false;
    const std::u16string units = platform::utf8ToUtf16(*text);
    // The match the last step found, when it is still there; else the next match from just before the position.
    std::optional<Range> match;
    // Searching just the old range again confirms, under the present options, that the text there
    // still matches; a node that is gone or another one than the walk's current node rules it out.
    if (m_lastMatch && m_lastMatch->node.lock() == node && m_lastMatch->type == type &&
        m_lastMatch->range.end() <= units.size())
        if (auto again = searchText(units, m_lastMatch->range.location, m_lastMatch->range.end(), false);
            again && again->location == m_lastMatch->range.location)
            match = again;
    if (!match) {
        // The location lies behind the last match, so the search backs up by one needle: a match
        // from 4 to 7 left location 7, and 7 - 3 starts again at 4. A smaller location starts at
        // 0.
        const size_t needle = platform::utf16Length(m_findString);
        const size_t position = std::min<size_t>(walk->location(), units.size());
        match = searchText(units, position > needle ? position - needle : 0, units.size(), false);
    }
    if (!match)
        return false;
    auto replaced = walk->replaceRangeString(*match, m_replaceString);
    m_lastMatch.reset();
    m_resumeAtStart = false;
    // After a refused replacement, or with no successful find before it, the position means
    // nothing, so the walk goes on with the next text.
    if (!replaced || !m_lastFindWasSuccessful) {
        walk->setLocation(0);
    } else {
        const std::u16string inserted = platform::utf8ToUtf16(m_replaceString);
        const std::u16string expected = units.substr(0, match->location) + inserted + units.substr(match->end());
        const std::u16string now = platform::utf8ToUtf16(*replaced);
        // Go on right after the inserted text, so that Replace All never searches what it inserted; a text the
        // setter changed otherwise (an emptied title that took the default) is finished.
        const size_t resume = match->location + inserted.size();
        // The comparison must come first: only a text equal to the expected one is known to reach
        // the resume point, and the unsigned subtraction would wrap otherwise.
        if (now != expected || now.size() - resume < platform::utf16Length(m_findString)) {
            walk->setLocation(0);
        } else if (resume == 0) {
            // Happens when a match at the very start is replaced by nothing: "aab" without its
            // first "a" is "ab", to be searched from 0. As 0 alone would move to the next text,
            // the flag tells the forward search to stay.
            walk->setLocation(0);
            m_resumeAtStart = true;
        } else {
            walk->setLocation(uint32_t(resume));
        }
    }
    if (show) {
        // When a find follows, that find shows its own match, so the replaced place is not shown.
        if (m_andFinding)
            m_andFinding = false;
        else
            activateFoundObject(node, type, {match->location, match->length});
    }
    return true;
}

// ---- Panel actions ----

void QXSearchController::takeFieldStrings(bool both) {
    // The fields exist only once the panel is built; before that the strings stay as they were
    // set.
    if (m_findField)
        setFindString(m_findField->stringValue());
    if (both && m_replaceField)
        setReplaceString(m_replaceField->stringValue());
}

void QXSearchController::qxFindPanelAction(int64_t tag) {
    // The same tags as in validateMenuItem(); others do nothing.
    if (tag == 1)
        orderFrontFindPanel();
    else if (tag == 2)
        findNext();
    else if (tag == 3)
        findPrevious();
}

void QXSearchController::orderFrontFindPanel() {
    // Comes first because the find field does not exist until the panel has been built.
    auto& window = panel();
    if (auto* editor = m_findField ? window.fieldEditor(true, m_findField.get()) : nullptr)
        editor->selectAll();
    window.makeKeyAndOrderFront();
    if (m_findField)
        window.makeFirstResponder(m_findField.get());
}

void QXSearchController::findNext() {
    // Before the panel is built, the last find string is used again, so the menu command works
    // without it.
    const std::string text = m_findField ? m_findField->stringValue() : m_findString;
    if (!text.empty()) {
        // An unchanged string skips this and goes on from the last position.
        if (text != m_findString || !m_findStringSet) {
            setFindString(text);
            addFindRecent(text);
        }
        findForwardAndShow(true);
    }
    resetInterface();
}

void QXSearchController::findPrevious() {
    const std::string text = m_findField ? m_findField->stringValue() : m_findString;
    if (!text.empty()) {
        // A new string resets the walk, the same one keeps its position, so repeated calls step
        // further back.
        setFindString(text);
        addFindRecent(text);
        findBackwardAndShow(true);
    }
    resetInterface();
}

void QXSearchController::findNextAndOrderFindPanelOut() {
    findNext();
    // Hides the panel on success. On failure it stays open with the find text selected, ready to
    // be typed over.
    if (m_lastFindWasSuccessful) {
        if (m_panel)
            m_panel->orderOut();
    } else if (m_panel && m_findField) {
        if (auto* editor = m_panel->fieldEditor(true, m_findField.get()))
            editor->selectAll();
    }
}

void QXSearchController::replace() {
    // The fields are read first, because a string typed since the last action has not been taken
    // over yet.
    takeFieldStrings(true);
    doReplaceAndShow(true);
    resetInterface();
}

void QXSearchController::replaceAndFind() {
    m_andFinding = true;
    replace();
    // doReplaceAndShow() clears the flag only after a replacement. When it returns early the flag
    // would remain and keep a later plain replace from showing its place.
    m_andFinding = false;
    findNext();
}

void QXSearchController::replaceAll() {
    takeFieldStrings(true);
    auto* walk = searchEnumerator();
    // Starts at the beginning of the document, wherever the last search stopped.
    if (walk)
        walk->resetToBegin();
    m_lastMatch.reset();
    m_resumeAtStart = false;
    int64_t count = 0;
    // Every replacement moves the walk past the text it inserted, so the loop ends with the document.
    while (findForwardAndShow(false))
        if (doReplaceAndShow(false))
            ++count;
    if (count > 0) {
        std::string replaced = platform::localizedString("%d replaced");
        // The number goes in as text, grouped for the user's locale, so 1234 may show as "1,234".
        // A translation without the placeholder is shown unchanged.
        if (auto at = replaced.find("%d"); at != std::string::npos)
            replaced.replace(at, 2, platform::Locale::current().formatNumber(double(count), "#,##0"));
        setStatus(replaced);
    } else {
        searchBeep();
        setStatus(platform::localizedString("Not found"));
    }
    resetInterface();
}

void QXSearchController::textChanged(bool fromReplaceField) {
    // A change in the find field leaves the replace string alone; a change in the replace field
    // takes both.
    takeFieldStrings(fromReplaceField);
    resetInterface();
    findNext();
}

// ---- Showing a match ----

void QXSearchController::showFoundObject(QXWindowController& window, const std::shared_ptr<QXNode>& node, int32_t type,
                                         Range range, Reveal reveal) {
    if (!node)
        return;
    auto* context = window.layoutContext();
    auto parent = node->parentNode() ? node->parentNode()->shared_from_this() : nullptr;
    auto select = [&window](const std::shared_ptr<QXNode>& shown) {
        if (shown)
            window.setSelection(QXSelection::selectionWithNode(shown));
    };
    // A branch or a floating note is selected itself. Other objects are shown through their
    // parent, and then, where there is one, through the tool or editor that holds their text.
    switch (type) {
    case Kind::Branch:
        if (auto* branch = dynamic_cast<QXBranchNode*>(node.get()); branch && reveal == Reveal::Find) {
            // A match may lie inside a collapsed part of the map, so the branch is opened before
            // it is selected. Other reasons for showing it leave the folding alone.
            branch->setCollapsedRecursive(false, true);
            branch->expand();
        }
        select(node);
        break;
    case Kind::Note:
        if (node->isFloating()) {
            select(node);
        } else {
            // The parent is selected before the tool opens on the note itself.
            select(parent);
            auto* tool = context ? QXToolManager::sharedManager().activateToolNamed("QXYellowNoteTool", node, context,
                                                                                    platform::Event())
                                 : nullptr;
            // The range is selected only if it lies within the text the tool shows, which may be
            // shorter than the one searched.
            if (auto* text = tool ? tool->textView() : nullptr; text && range.end() <= text->textStorage().length())
                text->setSelectedRange(range);
        }
        break;
    case Kind::TextNoteText:
        select(parent);
        window.showTextEditor();
        if (auto* text = window.textNoteEditor().textView(); text && text->textStorage().length() > range.end()) {
            text->setSelectedRange(range);
            text->scrollRectToVisible(text->bounds());
        }
        break;
    case Kind::Attachment:
    case Kind::Connection:
    case Kind::TextNoteTitle:
        select(parent);
        // The tool opens only for a find; otherwise selecting the parent is enough.
        if (context && reveal == Reveal::Find)
            QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", node, context, platform::Event());
        break;
    default:
        // Picture labels: the picture's branch.
        select(parent);
        break;
    }
}

// ---- The panel ----

void QXSearchController::resetInterface() {
    // Every control below is made together with the panel, so this one test stands for all of
    // them.
    if (!m_panel)
        return;
    // The boxes follow the stored options, not the other way round, so a change made in code shows
    // here too.
    for (auto& [key, box] : m_optionBoxes)
        box->setState(option(key) ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
    m_findNextButton->setEnabled(nextEnabled());
    m_findPreviousButton->setEnabled(previousEnabled());
    m_replaceAllButton->setEnabled(replaceAllEnabled());
    m_replaceButton->setEnabled(replaceEnabled());
    m_replaceFindButton->setEnabled(replaceAndFindEnabled());
    m_statusField->setStringValue(m_status);
}

platform::Panel& QXSearchController::panel() {
    // Built on the first call and kept, with its fields and buttons, for the later ones.
    if (m_panel)
        return *m_panel;
    using platform::Rect;
    m_panel =
        std::make_shared<platform::Panel>(Rect{0, 0, 480, 250}, platform::Window::Titled | platform::Window::Closable);
    m_panel->setTitle(inspectorTitle());
    m_panel->setFloatingPanel(true);
    auto content = std::make_shared<platform::View>(Rect{0, 0, 480, 250});
    m_panel->setContentView(content);
    auto target = std::static_pointer_cast<platform::Responder>(content);
    auto label = [&content](const char* text, Rect frame) {
        auto field = platform::TextField::labelWithString(platform::localizedString(text));
        field->setFrame(frame);
        content->addSubview(field);
    };
    auto field = [&](const char* action, Rect frame) {
        auto box = std::make_shared<platform::ComboBox>(frame);
        // One data source serves both fields; its methods tell them apart by address.
        box->setDataSource(this);
        box->setAction(action);
        box->setTarget(target);
        content->addSubview(box);
        return box;
    };
    label("Find:", {20, 212, 70, 20});
    m_findField = field("findFieldChanged:", {95, 210, 365, 24});
    label("Replace:", {20, 180, 70, 20});
    m_replaceField = field("replaceFieldChanged:", {95, 178, 365, 24});
    content->setActionHandler("findFieldChanged:", [this](auto*) { textChanged(false); });
    content->setActionHandler("replaceFieldChanged:", [this](auto*) { textChanged(true); });

    const std::pair<const char*, const char*> boxes[] = {{FindInBranchText, "Branch text"},
                                                         {FindInBranchComments, "Branch comments"},
                                                         {FindInFloatingComments, "Floating comments"},
                                                         {FindInTextNotes, "Text notes"},
                                                         {FindInObjectLabels, "Object labels"},
                                                         {FindInPictureLabels, "Picture labels"},
                                                         {OptionMatchCase, "Match case"},
                                                         {OptionWholeWords, "Whole words"}};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        const std::string key = boxes[i].first;
        // Two columns, filled row by row: box 3 gets 20 + 1 * 220 = 240 and 146 - 1 * 24 = 122.
        auto box = std::make_shared<platform::Button>(Rect{20 + double(i % 2) * 220, 146 - double(i / 2) * 24, 210, 20},
                                                      platform::localizedString(boxes[i].second));
        box->setButtonType(platform::ButtonType::Switch);
        // Each box needs an action name of its own, because the content view looks up its handlers
        // by that name.
        const std::string action = "option_" + key + ":";
        box->setAction(action);
        box->setTarget(target);
        // Toggles the stored option rather than reading the box; setOption() then sets the box
        // through resetInterface().
        content->setActionHandler(action, [this, key](platform::UserInterfaceItem*) { setOption(key, !option(key)); });
        content->addSubview(box);
        m_optionBoxes.emplace_back(key, box);
    }
    m_statusField = platform::TextField::labelWithString({});
    m_statusField->setFrame({20, 14, 120, 20});
    content->addSubview(m_statusField);
    auto button = [&](const char* title, const char* action, Rect frame, std::function<void()> run) {
        auto made = std::make_shared<platform::Button>(frame, platform::localizedString(title));
        made->setAction(action);
        made->setTarget(target);
        // The handler takes over the function, as the local one is gone when the helper returns.
        content->setActionHandler(action, [run = std::move(run)](auto*) { run(); });
        content->addSubview(made);
        return made;
    };
    m_replaceAllButton = button("Replace All", "replaceAll:", {20, 40, 100, 28}, [this] { replaceAll(); });
    m_replaceButton = button("Replace", "replace:", {124, 40, 80, 28}, [this] { replace(); });
    m_replaceFindButton = button("Replace & Find", "replaceAndFind:", {208, 40, 110, 28}, [this] { replaceAndFind(); });
    m_findPreviousButton = button("Previous", "findPrevious:", {322, 40, 66, 28}, [this] { findPrevious(); });
    m_findNextButton = button("Next", "findNext:", {392, 40, 68, 28}, [this] { findNext(); });
    // The Return key presses this button.
    m_findNextButton->setKeyEquivalent("\r");
    // The buttons as wide as their titles need, side by side; the panel and its fields widen to hold the row.
    double x = 20;
    for (const auto& row : {m_replaceAllButton, m_replaceButton, m_replaceFindButton, m_findPreviousButton,
                            m_findNextButton}) {
        // The frame given above is the least width; a longer translated title makes the button
        // wider and moves those after it.
        const double width = std::max(row->frame().width(), std::ceil(row->cell().cellSize().width));
        row->setFrame({x, 40, width, 28});
        x += width + 4;
    }
    // Takes off the gap after the last button and adds the right margin. With the least widths x
    // ends at 464, so the panel gets exactly 480; the fields then keep 480 - 20 - 95 = 365.
    const double width = std::max(480.0, x - 4 + 20);
    for (const auto& box : {m_findField, m_replaceField})
        box->setFrameSize({width - 20 - box->frame().minX(), box->frame().height()});
    m_panel->setFrameAutosaveName("QXSearchPanel");
    // A saved frame keeps its place, not its size.
    m_panel->setContentSize({width, 250});
    // Only now may the interface be refreshed: the panel pointer is set early, and a call before
    // this point would meet buttons that do not exist yet.
    resetInterface();
    return *m_panel;
}

int64_t QXSearchController::numberOfItemsInComboBox(platform::ComboBox& box) {
    // Any box other than the two fields has no items.
    if (&box == m_findField.get())
        return int64_t(m_findRecents.size());
    if (&box == m_replaceField.get())
        return int64_t(m_replaceRecents.size());
    return 0;
}

platform::PropertyValue QXSearchController::objectValueForItemAtIndex(platform::ComboBox& box, int64_t index) {
    const std::vector<std::string>* list = &box == m_findField.get()      ? &m_findRecents
                                           : &box == m_replaceField.get() ? &m_replaceRecents
                                                                          : nullptr;
    // An unknown box or an index outside the list gives an empty value.
    if (!list || index < 0 || size_t(index) >= list->size())
        return {};
    return platform::PropertyValue((*list)[size_t(index)]);
}

std::string QXSearchController::completedString(platform::ComboBox&, const std::string& string) {
    // The typed string comes back unchanged; the call serves to take over both fields and refresh
    // the buttons while the user types.
    takeFieldStrings(true);
    resetInterface();
    return string;
}
