/*
 * Steps through the misspellings of the active document and connects the checker, the document
 * node and the spelling panel. `findForwardAndShow` moves the walk to the next misspelling and
 * leaves its place in `m_currentRange`; `doReplaceWithString` uses that range up and puts the walk
 * behind the correction. Ignored words live in the checker under the document's tag and are copied
 * to and from the node, so the checker has to be given the stored words before its list is copied
 * back. The panel is built on first use, and the word is remembered even without it.
 */
#include "window/QXSpellCheckingController.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSpellChecker.h"
#include "canvas/QXTool.h"
#include "canvas/QXToolManager.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentSearchEnumerator.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "window/QXSearchController.h"
#include "window/QXWindowController.h"

using platform::Range;
using Kind = QXDocumentSearchEnumerator::Kind;

namespace {

constexpr const char* ContinuousKey = "QXDocumentContinuousSpellChecking";

} // namespace

QXSpellCheckingController& QXSpellCheckingController::sharedController() {
    static std::shared_ptr<QXSpellCheckingController> shared = [] {
        auto controller = std::make_shared<QXSpellCheckingController>();
        controller->setTracksActiveController(true);
        controller->setTracksControllerSelection(false);
        return controller;
    }();
    return *shared;
}

QXSpellCheckingController::QXSpellCheckingController() = default;
QXSpellCheckingController::~QXSpellCheckingController() = default;

QXSpellChecker& QXSpellCheckingController::spellChecker() {
    return QXSpellChecker::shared();
}

// Null when there is no controller or it is of another kind, so callers test the result before
// they use it.
QXWindowController* QXSpellCheckingController::windowController() const {
    return dynamic_cast<QXWindowController*>(controller());
}

std::string QXSpellCheckingController::inspectorTitle() {
    return platform::localizedString("Spell Checker");
}

// The walk is kept in this controller's own member, separate from the search panel's use of the
// same helper. It can be null.
QXDocumentSearchEnumerator* QXSpellCheckingController::searchEnumerator() {
    return QXSearchController::searchEnumeratorOf(windowController(), m_searchEnumerator);
}

void QXSpellCheckingController::controllerWillChange() {
    // This runs while `controller()` still gives the old window. The walk is dropped because it
    // belongs to the old document, and the empty range makes a late replacement do nothing.
    m_searchEnumerator.reset();
    m_currentRange = {0, 0};
    auto* window = windowController();
    if (auto* node = window ? window->documentNode() : nullptr) {
        // The words are copied to the node before the tag is closed, because afterwards the
        // checker need not know them any more.
        flushIgnoredWords();
        spellChecker().closeSpellDocumentWithTag(node->spellDocumentTag());
    }
    updateSpellingPanelWithMisspelledWord({});
}

void QXSpellCheckingController::controllerDidChange() {
    auto* window = windowController();
    auto* node = window ? window->documentNode() : nullptr;
    if (!node)
        return;
    const auto& words = node->ignoredWords();
    // A node without stored words still hands over an empty set, so the tag starts from this
    // document's state.
    spellChecker().setIgnoredWords(words ? std::set<std::string>(words->begin(), words->end())
                                         : std::set<std::string>{},
                                   node->spellDocumentTag());
}

void QXSpellCheckingController::flushIgnoredWords() {
    auto* window = windowController();
    auto* node = window ? window->documentNode() : nullptr;
    // A document the checker never received keeps the words it has.
    if (!node || !spellChecker().hasIgnoredWords(node->spellDocumentTag()))
        return;
    auto words = spellChecker().ignoredWords(node->spellDocumentTag());
    node->setIgnoredWords({words.begin(), words.end()});
}

// ---- Continuous spelling ----

bool QXSpellCheckingController::continuousSpellChecking() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    return defaults.objectForKey(ContinuousKey).isNull() || defaults.boolForKey(ContinuousKey);
}

void QXSpellCheckingController::setContinuousSpellChecking(bool on) {
    // An unchanged value is neither written nor announced. Switching on while the key is unset
    // therefore leaves it unset, which already counts as on.
    if (on == continuousSpellChecking())
        return;
    platform::UserDefaults::standardUserDefaults().setBoolForKey(on, ContinuousKey);
    platform::NotificationCenter::defaultCenter().post(QXContinuousSpellCheckingChangedNotification, nullptr);
}

// ---- Commands ----

void QXSpellCheckingController::checkSpelling() {
    auto& panel = spellingPanel();
    if (panel.isVisible()) {
        // A visible panel becomes the key window only in a later turn of the run loop, after the
        // search below has shown its result. The weak pointer lets the delayed call do nothing if
        // the panel is gone by then.
        std::weak_ptr<platform::Panel> weak = m_panel;
        platform::RunLoop::main().performAfterDelay(
            nullptr,
            [weak] {
                if (auto shown = weak.lock())
                    shown->makeKeyWindow();
            },
            0);
    } else {
        panel.orderFront();
    }
    findForwardAndShow(true);
}

void QXSpellCheckingController::showGuessPanel() {
    spellingPanel().orderFront();
    // A check starts only when the walk stands on no text; otherwise the panel keeps the word it
    // already shows.
    auto* walk = searchEnumerator();
    if (!walk || !walk->currentObject())
        checkSpelling();
}

void QXSpellCheckingController::changeSpelling(const std::string& correction) {
    auto* walk = searchEnumerator();
    if (walk && walk->currentObject())
        doReplaceWithString(correction);
}

void QXSpellCheckingController::ignoreSpelling(const std::string& word) {
    auto* window = windowController();
    ignoreWordInDocument(word, window ? window->documentNode() : nullptr);
}

void QXSpellCheckingController::ignoreWordInDocument(const std::string& word, QXDocumentNode* document) {
    if (!document || word.empty())
        return;
    const int64_t tag = document->spellDocumentTag();
    // The checker must hold the stored words before the new one is added. Otherwise the copy back
    // to the node below would replace its whole list with this single word.
    if (!spellChecker().hasIgnoredWords(tag))
        if (const auto& stored = document->ignoredWords())
            spellChecker().setIgnoredWords({stored->begin(), stored->end()}, tag);
    spellChecker().ignoreWord(word, tag);
    // The node's copy follows at once; the package receives it when the document is saved.
    auto words = spellChecker().ignoredWords(tag);
    document->setIgnoredWords({words.begin(), words.end()});
    platform::PropertyValue::Dictionary info;
    info["string"] = word;
    platform::NotificationCenter::defaultCenter().post(QXSpellCheckingIgnoreWord, this, info);
}

// ---- The walk ----

bool QXSpellCheckingController::findForwardAndShow(bool show) {
    // Success and range are cleared first, so a step that finds nothing leaves no old range for
    // `doReplaceWithString` to act on.
    m_lastFindWasSuccessful = false;
    m_currentRange = {Range::NotFound, 0};
    auto* walk = searchEnumerator();
    auto* window = windowController();
    auto* document = window ? window->documentNode() : nullptr;
    if (!walk || !document)
        return false;
    const int64_t tag = document->spellDocumentTag();
    if (!spellChecker().hasIgnoredWords(tag))
        if (const auto& stored = document->ignoredWords())
            spellChecker().setIgnoredWords({stored->begin(), stored->end()}, tag);
    // Each pass checks one text. A location other than 0 means that the current text is partly
    // checked and is resumed there; 0 means that the walk moves on to the next text. So "teh cat"
    // is first checked from 0, then from 3, and when the rest is clean the location returns to 0
    // and the following text is fetched.
    for (;;) {
        size_t position = walk->location();
        std::optional<std::string> text = position != 0 ? walk->currentObject() : std::nullopt;
        if (!text) {
            position = 0;
            walk->setLocation(0);
            text = walk->nextObject();
        }
        if (!text) {
            // The document is used up: the panel is emptied and the walk rewound, so the next call
            // begins again at the first text.
            walk->resetToBegin();
            updateSpellingPanelWithMisspelledWord({});
            return false;
        }
        const size_t start = platform::utf8OffsetFromUtf16Offset(*text, position);
        auto [location, length] = spellChecker().checkSpellingOfString(*text, start, tag);
        if (location == std::string::npos || length == 0) {
            walk->setLocation(0);
            continue;
        }
        // The checker counts UTF-8 bytes, while the walk and the range count UTF-16 units. In "é
        // teh" the misspelling begins at byte 3 and is 3 bytes long; that gives `from` 2 and `to`
        // 5, so the range is {2, 3} and the walk resumes at 5.
        const size_t from = platform::utf16OffsetFromUtf8Offset(*text, location);
        const size_t to = platform::utf16OffsetFromUtf8Offset(*text, location + length);
        m_lastFindWasSuccessful = true;
        m_currentRange = {from, to - from};
        walk->setLocation(uint32_t(to));
        updateSpellingPanelWithMisspelledWord(text->substr(location, length));
        if (show && window)
            QXSearchController::showFoundObject(*window, walk->currentNode(), walk->currentObjectType(), m_currentRange,
                                                QXSearchController::Reveal::Spelling);
        return true;
    }
}

bool QXSpellCheckingController::doReplaceWithString(const std::string& correction) {
    auto* walk = searchEnumerator();
    if (!walk || !m_currentRange.found() || m_currentRange.length == 0)
        return false;
    // The text is read again because it may have changed since the find; a range that reaches past
    // its present end is refused.
    auto text = walk->currentObject();
    if (!text || m_currentRange.end() > platform::utf16Length(*text))
        return false;
    if (!walk->replaceRangeString(m_currentRange, correction))
        return false;
    // The next step goes on right after the correction.
    const size_t next = m_currentRange.location + platform::utf16Length(correction);
    walk->setLocation(uint32_t(next));
    // The range is used up, so pressing Change again does nothing until the next find. A refused
    // replacement returns earlier and keeps both range and location.
    m_currentRange = {Range::NotFound, 0};
    return true;
}

// ---- The spelling panel ----

bool QXSpellCheckingController::isSpellingPanelVisible() const {
    return m_panel && m_panel->isVisible();
}

void QXSpellCheckingController::updateSpellingPanelWithMisspelledWord(const std::string& word) {
    // Stored before the panel test, so that a panel built later can show the word.
    m_panelWord = word;
    if (!m_panel)
        return;
    m_guesses->removeAllItems();
    for (const auto& guess : spellChecker().guessesForWord(word))
        m_guesses->addItemWithTitle(guess);
    // The field holds the correction that Change writes: the chosen guess, the first one until another is
    // chosen, or what the user typed; the misspelled word itself when there is no guess.
    m_guesses->selectItemAtIndex(0);
    m_wordField->setStringValue(m_guesses->numberOfItems() ? m_guesses->titleOfSelectedItem() : word);
}

// Builds the panel on the first call and returns the same one afterwards. The handlers capture
// `this`, so the panel's controls must not be used after the controller is destroyed.
platform::Panel& QXSpellCheckingController::spellingPanel() {
    if (m_panel)
        return *m_panel;
    using platform::Rect;
    m_panel =
        std::make_shared<platform::Panel>(Rect{0, 0, 360, 150}, platform::Window::Titled | platform::Window::Closable);
    m_panel->setTitle(platform::localizedString("Spelling"));
    m_panel->setFloatingPanel(true);
    auto content = std::make_shared<platform::View>(Rect{0, 0, 360, 150});
    m_panel->setContentView(content);
    auto target = std::static_pointer_cast<platform::Responder>(content);
    m_wordField = std::make_shared<platform::TextField>(Rect{20, 110, 320, 24});
    content->addSubview(m_wordField);
    m_guesses = std::make_shared<platform::PopUpButton>(Rect{20, 76, 320, 26});
    m_guesses->setAction("chooseGuess:");
    m_guesses->setTarget(target);
    content->setActionHandler("chooseGuess:",
                              [this](auto*) { m_wordField->setStringValue(m_guesses->titleOfSelectedItem()); });
    content->addSubview(m_guesses);
    // Each button sends its action to the content view, where the handler is registered under the
    // same action name; the two must match for the press to arrive.
    auto button = [&](const char* title, const char* action, Rect frame, std::function<void()> run) {
        auto made = std::make_shared<platform::Button>(frame, platform::localizedString(title));
        made->setAction(action);
        made->setTarget(target);
        content->setActionHandler(action, [run = std::move(run)](auto*) { run(); });
        content->addSubview(made);
    };
    button("Change", "changeSpelling:", {20, 20, 100, 30}, [this] { changeSpelling(m_wordField->stringValue()); });
    // Ignore takes the remembered misspelling, not the field, since the field usually holds a
    // guess.
    button("Ignore", "ignoreSpelling:", {130, 20, 100, 30}, [this] { ignoreSpelling(m_panelWord); });
    button("Find Next", "checkSpelling:", {240, 20, 100, 30}, [this] { findForwardAndShow(true); });
    // Fills the new controls with the word found before the panel existed.
    updateSpellingPanelWithMisspelledWord(m_panelWord);
    return *m_panel;
}
