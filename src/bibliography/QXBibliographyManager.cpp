/*
 * Drives three kinds of window over a document's bibliography: one finds new sources, one lists
 * the document's sources and one edits the citations of a single owner. They share one layout and
 * one set of table and outline callbacks, which answer by the role and by the table passed in.
 * Presenting builds the window, attaches the document and then fills the lists; later changes come
 * back as document messages that reload them. Search results arrive on the engine's thread and
 * pass through the main run loop before they touch the lists. Rows are looked up afresh in
 * sources() and citations(), so an index holds just for the list of that moment.
 */
#include "bibliography/QXBibliographyManager.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/URLConnection.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "platform/xml/XMLDocument.h"
#include "utilities/QXTableView.h"
#include "views/QXImageTextCell.h"

#include <algorithm>

using platform::localizedString;
using platform::PropertyValue;

namespace {

// The addresses of these two strings, not their text, identify the group rows of the outline, so
// they must stay single objects that live as long as the program.
const std::string kAttributes = "QXBBAttributes";
const std::string kAdvancedAttributes = "QXBBAdvancedAttributes";
constexpr const char* StringTable = "BBST_Localizable";
constexpr const char* PagesPlaceholder = "Example: 1, 3,  4-7, 12";
constexpr double IconColumnWidth = 30;

// An outline item is the address of a string. The cast removes const just to fit the item type;
// textOf gives it back as const, and nothing writes through it.
platform::OutlineItem itemOf(const std::string& text) {
    return const_cast<std::string*>(&text);
}

const std::string& textOf(platform::OutlineItem item) {
    return *static_cast<const std::string*>(item);
}

bool isGroup(platform::OutlineItem item) {
    return item == itemOf(kAttributes) || item == itemOf(kAdvancedAttributes);
}

// A translated format with "%i" placeholders filled in order; other text stays as it is.
std::string formatIntegers(const std::string& format, std::initializer_list<int64_t> values) {
    std::string text;
    auto value = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // Placeholders are filled by position: "%i of %i" with 3 and 12 gives "3 of 12", and with
        // 3 alone "3 of %i". A translation must therefore keep the order of the numbers. Near the
        // end of the text compare looks at what is left, so a last "%" is copied as it is.
        if (format.compare(i, 2, "%i") == 0 && value != values.end()) {
            text += std::to_string(*value++);
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

std::shared_ptr<platform::ScrollView> scrolling(const std::shared_ptr<platform::View>& view, platform::Rect frame) {
    auto scroll = std::make_shared<platform::ScrollView>(frame);
    scroll->setDocumentView(view);
    return scroll;
}

} // namespace

std::shared_ptr<QXBibliographyManager> QXBibliographyManager::sourceCreator() {
    return std::make_shared<QXBibliographyManager>(SourceCreator);
}

std::shared_ptr<QXBibliographyManager> QXBibliographyManager::sourceManager() {
    return std::make_shared<QXBibliographyManager>(SourceManager);
}

std::shared_ptr<QXBibliographyManager> QXBibliographyManager::citationsManager() {
    return std::make_shared<QXBibliographyManager>(CitationsManager);
}

// A manager must be owned by a shared_ptr, as the three factories do it: attaching, building the
// window and searching all go through shared_from_this.
QXBibliographyManager::QXBibliographyManager(Role role) : m_role(role) {}

QXBibliographyManager::~QXBibliographyManager() {
    // The engine holds a bare pointer to this manager, so it is cleared first. After that no new
    // result can be queued, and cancelling the run loop requests last removes those already
    // waiting.
    if (m_engine)
        m_engine->cancel();
    if (m_document)
        m_document->removeFromObservers(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<QXBibliographyManager> QXBibliographyManager::self() {
    return std::static_pointer_cast<QXBibliographyManager>(shared_from_this());
}

std::string QXBibliographyManager::keyForType(const std::string& type) {
    return "BBST_" + type;
}

std::string QXBibliographyManager::keyForLang(const std::string& language) {
    return "BBSL_" + language;
}

const std::optional<platform::Image>& QXBibliographyManager::iconForType(const std::string& type) {
    auto found = m_typeIcons.find(type);
    // The optional is stored even when no image was found, so a missing icon is looked up once and
    // not for each row drawn. References into a map stay valid when other types are added.
    if (found == m_typeIcons.end())
        found = m_typeIcons.emplace(type, platform::Image::named(keyForType(type))).first;
    return found->second;
}

// ---- Attaching and presenting ----

void QXBibliographyManager::attachToDocument(const std::shared_ptr<QXDocumentNode>& document) {
    // Attaching the same document again changes nothing, so the manager is not entered twice among
    // its observers.
    if (m_document == document)
        return;
    detachFromDocument();
    m_document = document;
    if (m_document)
        m_document->addToObservers(self());
}

void QXBibliographyManager::detachFromDocument() {
    // Removal works with the bare pointer, which the destructor also has; self() would throw
    // there, as the last shared_ptr is gone.
    if (m_document)
        m_document->removeFromObservers(this);
    m_document.reset();
}

void QXBibliographyManager::beginSheetForDocument(const std::shared_ptr<QXDocumentNode>& document,
                                                  platform::Window& documentWindow) {
    // window() comes first, because windowDidLoad uses the tables it builds. The document is
    // attached before windowDidLoad, which writes to the document's options, and before the tables
    // are filled from it.
    window();
    attachToDocument(document);
    windowDidLoad();
    reloadTables();
    m_presentation = Presentation::Sheet;
    // The completion handler holds a weak reference, so an open sheet does not keep the manager
    // alive; if the manager is gone, there is nothing left to tidy.
    std::weak_ptr<QXBibliographyManager> weak = self();
    documentWindow.beginSheet(window(), [weak](int64_t) {
        auto manager = weak.lock();
        if (!manager)
            return;
        manager->m_presentation = Presentation::None;
        manager->window()->orderOut();
        // The citation target belongs to this one showing. Clearing it and letting go of the
        // document empties the lists and ends the messages until the next sheet.
        manager->setCitationTargetId(std::nullopt);
        manager->detachFromDocument();
    });
}

int64_t QXBibliographyManager::beginModalWithDocument(const std::shared_ptr<QXDocumentNode>& document) {
    auto panel = window();
    attachToDocument(document);
    windowDidLoad();
    reloadTables();
    // The wanted citation is found by its id, since its row depends on the citations its owner has
    // now. If it is no longer there, the selection is left as it was.
    if (m_selectedCitationId) {
        auto list = citations();
        for (size_t row = 0; row < list.size(); ++row)
            if (list[row]->uniqueId() == *m_selectedCitationId) {
                m_citationTable->selectRowIndexes({static_cast<int64_t>(row)}, false);
                panel->makeFirstResponder(m_citationTable.get());
            }
    }
    panel->center();
    panel->makeKeyAndOrderFront();
    m_presentation = Presentation::Modal;
    // Blocks until endWithCode stops the modal loop, and returns the code given there: 0 from
    // cancel, 1 from done or addSource.
    const int64_t code = platform::Application::shared().runModalForWindow(*panel);
    m_presentation = Presentation::None;
    // A cancelled window keeps the citation to select for the next showing; any other code forgets
    // it.
    if (code != 0)
        m_selectedCitationId.reset();
    panel->orderOut();
    return code;
}

// How the window was presented decides how it is ended. With no presentation under way this does
// nothing, so the button actions may also be called on a window that is not shown.
void QXBibliographyManager::endWithCode(int64_t code) {
    auto panel = window();
    if (m_presentation == Presentation::Sheet && panel->sheetParent())
        panel->sheetParent()->endSheet(*panel, code);
    else if (m_presentation == Presentation::Modal)
        platform::Application::shared().stopModalWithCode(code);
}

void QXBibliographyManager::done() {
    endWithCode(1);
}

// ---- Lists ----

void QXBibliographyManager::setCitationTargetId(const std::optional<std::string>& owner) {
    if (owner == m_citationTarget)
        return;
    m_citationTarget = owner;
    if (m_citationTable)
        m_citationTable->reloadData();
}

std::vector<std::shared_ptr<QXCitationNode>> QXBibliographyManager::citations() const {
    // Without a document, without an owner or in another role the list is empty, and the table
    // callbacks then treat every row as out of range.
    if (!m_document || !m_citationTarget || m_role != CitationsManager)
        return {};
    return m_document->citationsForOwner(*m_citationTarget);
}

std::vector<std::shared_ptr<QXBibliographySourceNode>> QXBibliographyManager::sources() {
    // The source creator shows the built-in presets until a search has found something. An index
    // into this list therefore changes its meaning when results arrive or are cleared.
    if (m_role == SourceCreator)
        return m_results.empty() ? preset() : m_results;
    return m_document ? m_document->bibliographySources() : std::vector<std::shared_ptr<QXBibliographySourceNode>>{};
}

// The pointer is not owned: it is good while the document, the presets or the results still hold
// the source. An index left over from a longer list gives null.
QXBibliographySourceNode* QXBibliographyManager::currentSource() {
    auto list = sources();
    if (m_currentSourceIndex < 0 || m_currentSourceIndex >= static_cast<int64_t>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(m_currentSourceIndex)].get();
}

void QXBibliographyManager::selectSourceItemAtIndex(int64_t index) {
    m_currentSourceIndex = index;
    // The outline's items are addresses inside the source shown, so a change of source must reload
    // it before old items are used again.
    reloadOutline();
}

std::optional<platform::Image> QXBibliographyManager::iconForRow(platform::TableView& table, int64_t row) {
    if (&table == m_citationTable.get()) {
        auto citation = citationAtRow(row);
        // A citation whose source is no longer in the document gets no icon;
        // objectValueForTableColumn leaves its text empty by the same test.
        auto source = citation && m_document ? m_document->bibliographySourceForCitation(citation.get()) : nullptr;
        return source ? iconForType(source->type()) : std::nullopt;
    }
    auto list = sources();
    // The extra row sits right behind the last source, so its number equals the size of the list.
    // It has to be tested before the range check, which would reject it.
    if (row == static_cast<int64_t>(list.size()) && hasLoadMoreRow())
        return platform::Image::named("BBST_Load");
    if (row < 0 || row >= static_cast<int64_t>(list.size()))
        return std::nullopt;
    return iconForType(list[static_cast<size_t>(row)]->type());
}

std::shared_ptr<QXCitationNode> QXBibliographyManager::citationAtRow(int64_t row) const {
    auto list = citations();
    if (row < 0 || row >= static_cast<int64_t>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(row)];
}

void QXBibliographyManager::reloadOutline() {
    if (!m_propertiesOutline)
        return;
    m_propertiesOutline->reloadData();
    // The first group is opened again after each reload, so the attributes of a newly selected
    // source are visible at once.
    m_propertiesOutline->expandItem(itemOf(kAttributes));
}

void QXBibliographyManager::reloadTables() {
    // makeWindow creates the tables and the outline together, so this one test stands for all of
    // them. Before the window is built there is nothing to reload.
    if (!m_sourcesTable)
        return;
    m_sourcesTable->reloadData();
    m_citationTable->reloadData();
    reloadOutline();
}

void QXBibliographyManager::showBibliography() {
    // The creator window is kept and used again, so its last search and its results are still
    // there when it is opened the next time. The call returns when that window closes.
    if (!m_sourceCreator)
        m_sourceCreator = sourceCreator();
    m_sourceCreator->beginModalWithDocument(m_document);
}

void QXBibliographyManager::deleteItem() {
    if (m_role != SourceManager || !m_document)
        return;
    const int64_t row = m_sourcesTable ? m_sourcesTable->selectedRow() : -1;
    auto list = sources();
    if (row < 0 || row >= static_cast<int64_t>(list.size()))
        return;
    m_document->removeBibliographySource(list[static_cast<size_t>(row)]);
    // The current index stays as it was, so the outline moves on to the source that took the
    // place. With three sources and the last one (index 2) deleted, the index is out of range and
    // the outline becomes empty.
    reloadTables();
}

void QXBibliographyManager::deleteCitation() {
    if (m_role != CitationsManager || !m_document || !m_citationTable)
        return;
    // With nothing selected the row is negative, and citationAtRow turns that into null.
    if (auto citation = citationAtRow(m_citationTable->selectedRow()))
        m_document->removeCitation(citation);
}

// ---- The source creator ----

const std::vector<std::string>& QXBibliographyManager::supportedTypes() {
    static const std::vector<std::string> types{QXBibliographyTypeBook, QXBibliographyTypeJournalArticle,
                                                QXBibliographyTypeInternetSite, QXBibliographyTypeFilm};
    return types;
}

const std::vector<std::string>& QXBibliographyManager::supportedLanguages() {
    static const std::vector<std::string> languages{QXBibliographyLanguageGerman, QXBibliographyLanguageFrench,
                                                    QXBibliographyLanguageDanish, QXBibliographyLanguageEnglish,
                                                    QXBibliographyLanguageSpanish};
    return languages;
}

// The chosen type and language are kept in the document's options, not in the manager, so they
// differ by document. The pointer is null without a document and must not be kept after detaching.
PropertyValue::Dictionary* QXBibliographyManager::uiState() const {
    return m_document ? &m_document->userInterfaceOptions() : nullptr;
}

std::optional<std::string> QXBibliographyManager::activeType() const {
    auto* state = uiState();
    if (!state)
        return std::nullopt;
    auto found = state->find(QXBibliographyType);
    // A value that is not a string counts as no choice. The menu then marks "All", and the search
    // runs without a given type.
    if (found == state->end() || !found->second.isString())
        return std::nullopt;
    return found->second.stringValue();
}

std::optional<std::string> QXBibliographyManager::activeLanguage() const {
    auto* state = uiState();
    if (!state)
        return std::nullopt;
    auto found = state->find(QXBibliographyLanguage);
    if (found == state->end() || !found->second.isString())
        return std::nullopt;
    return found->second.stringValue();
}

const std::vector<std::shared_ptr<QXBibliographySourceNode>>& QXBibliographyManager::preset() {
    // The originals are read once. The list is created before the file is opened, so a missing or
    // unreadable file leaves it empty and is not tried again.
    if (!m_presetOriginals) {
        m_presetOriginals.emplace();
        const std::string path = platform::Bundle::main().pathForResource("BBST_preset", "xml", "Bibliography");
        platform::XMLDocument document = platform::XMLDocument::withContentsOfFile(path);
        if (auto nodes = document ? document.nodesForXPath(
                                        "/HLDocument3/bibliographysources/bibliographysources.list/source")
                                  : std::nullopt)
            for (const auto& node : *nodes)
                if (auto source = QXBibliographySourceNode::withParentXMLElement(nullptr, node.asElement()))
                    m_presetOriginals->push_back(source);
    }
    // What is shown and edited are copies. addSource and cancel drop them, so the next showing
    // starts from the untouched originals; without the copies, an edit in the outline would change
    // the presets for good.
    if (!m_preset) {
        m_preset.emplace();
        for (const auto& original : *m_presetOriginals)
            m_preset->push_back(std::static_pointer_cast<QXBibliographySourceNode>(original->copy()));
    }
    return *m_preset;
}

void QXBibliographyManager::resetCurrentSearch() {
    // Clearing the total with the results matters: the size of the next request and the extra row
    // are both worked out from the two together.
    m_total = 0;
    m_loadedRange = {0, 0};
    m_results.clear();
    m_currentSourceIndex = 0;
    updateControls();
}

void QXBibliographyManager::startSearch() {
    const std::string keywords = platform::trimmedWhitespaceAndNewlines(searchField().stringValue());
    // New keywords begin a new list. With the same keywords the results stay, and the request goes
    // on behind them, which is how more() loads the next page.
    if (keywords != m_currentString) {
        resetCurrentSearch();
        m_currentString = keywords;
    }
    if (keywords.empty()) {
        m_results.clear();
    } else {
        // The engine is made for the first search and then kept, so a later search starts at the
        // mirror an earlier one moved to.
        if (!m_engine)
            m_engine = QXBibliographyEngine::create();
        const size_t start = m_results.size();
        size_t count = PageSize;
        // With 40 of 45 matches loaded, the request starts at position 40 and asks for at most 5.
        // Before the first reply the total is 0, and a full page is asked for.
        if (m_total > 0 && static_cast<size_t>(m_total) > start)
            count = std::min(PageSize, static_cast<size_t>(m_total) - start);
        if (start == 0)
            m_results.clear();
        m_engine->startSearch(keywords, activeLanguage(), activeType(), {start, count}, this);
    }
    updateControlsWithDelay();
}

void QXBibliographyManager::more() {
    if (static_cast<int64_t>(m_results.size()) < m_total)
        startSearch();
}

void QXBibliographyManager::searchType(const platform::MenuItem& item) {
    auto* state = uiState();
    const PropertyValue& value = item.representedObject();
    // Choosing the entry that is already active changes nothing, so the results loaded so far are
    // kept.
    if (!state || !value.isString() || activeType() == value.stringValue())
        return;
    (*state)[QXBibliographyType] = value.stringValue();
    // Results found under the other type are dropped, but no search is started. The keywords are
    // remembered, so the next search with the same ones begins again at position 0.
    resetCurrentSearch();
    reloadTables();
}

void QXBibliographyManager::searchLanguage(const platform::MenuItem& item) {
    auto* state = uiState();
    const PropertyValue& value = item.representedObject();
    if (!state || !value.isString() || activeLanguage() == value.stringValue())
        return;
    (*state)[QXBibliographyLanguage] = value.stringValue();
    resetCurrentSearch();
    reloadTables();
}

bool QXBibliographyManager::validateMenuItem(platform::MenuItem& item) {
    // An item without an action has nothing to check and stays enabled; an action this manager has
    // no handler for disables its item.
    if (item.action().empty())
        return true;
    if (!respondsToAction(item.action()))
        return false;
    const PropertyValue& value = item.representedObject();
    if (value.isString() && (item.action() == "searchLanguage:" || item.action() == "searchType:")) {
        const bool languages = item.action() == "searchLanguage:";
        // Without a stored choice the "all" entry counts as active, so the mark is on the entry
        // that describes the search.
        const std::string active = (languages ? activeLanguage() : activeType())
                                       .value_or(languages ? QXBibliographyLanguageAll : QXBibliographyTypeAll);
        item.setState(value.stringValue() == active ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
    }
    return true;
}

void QXBibliographyManager::addSource() {
    // Return typed in the search field searches; it does not add the (empty) source and close.
    if (m_searchField && m_searchField->currentEditor()) {
        startSearch();
        return;
    }
    // Open edits are ended before the source is looked up and added, so that a value still being
    // typed is written to it first.
    if (m_propertiesOutline && m_propertiesOutline->editingField())
        m_propertiesOutline->endEditing();
    if (auto panel = window())
        panel->endEditingFor(nullptr);
    auto list = sources();
    if (m_document && m_currentSourceIndex >= 0 && m_currentSourceIndex < static_cast<int64_t>(list.size()))
        m_document->addBibliographySource(list[static_cast<size_t>(m_currentSourceIndex)]);
    endWithCode(1);
    // The document now holds one of these copies. Dropping the list makes preset() create new
    // ones, so a later edit in this window does not change a source already in the document.
    m_preset.reset();
    m_currentSourceIndex = 0;
    reloadTables();
}

void QXBibliographyManager::cancel() {
    endWithCode(0);
    m_preset.reset();
    m_currentSourceIndex = 0;
    reloadTables();
}

void QXBibliographyManager::bibliographyEngineResultError(QXBibliographyEngine& /*engine*/,
                                                          const QXBibliographyResult& result,
                                                          const platform::Error* error) {
    // Called on the search thread, possibly while the destructor waits for the search to end: a manager
    // already being destroyed takes nothing (shared_from_this would throw there).
    auto weak = weak_from_this();
    // The lock held by the engine during this call keeps the object in memory, as the destructor's
    // cancel waits for it. Its last reference may be gone all the same.
    if (weak.expired())
        return;
    std::optional<platform::Error> failure;
    // The error belongs to the engine and is good for this call alone, so it is copied for the
    // later block, as is the result.
    if (error)
        failure = *error;
    // Tables, controls and m_results are used on the main thread, so the work is moved there even
    // without a delay. Passing this as the owner lets the destructor cancel the request.
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak, result, failure] {
            auto manager = std::static_pointer_cast<QXBibliographyManager>(weak.lock());
            if (!manager)
                return;
            // Results come first: a reply can carry sources and an error, and the alert that
            // follows holds up this block until it is closed.
            manager->applySearchResult(result);
            if (failure)
                manager->showSearchFailure(*failure);
        },
        0);
}

std::string QXBibliographyManager::searchFailureText(const platform::Error& error) {
    // The network library's wording is not the user's: failures of the connection are told in our words.
    if (error.domain == platform::URLConnection::ErrorDomain)
        switch (error.code) {
        case platform::URLConnection::CannotConnect:
        case platform::URLConnection::TimedOut:
            return localizedString("The catalogue could not be reached. Check the connection to the internet and "
                                   "search again.");
        case platform::URLConnection::BadServerResponse:
            return localizedString("The catalogue refused the search. Try again later.");
        default:
            return localizedString("The catalogue could not be searched. Try again later.");
        }
    // Errors from other domains, such as a reply in an unknown character set, carry their own
    // wording. The reason is preferred to the description, and a fixed sentence stands in when
    // both are empty.
    const std::string reason = error.failureReason.empty() ? error.description : error.failureReason;
    return reason.empty() ? localizedString("The catalogue could not be reached.") : reason;
}

void QXBibliographyManager::showSearchFailure(const platform::Error& error) {
    // A search that could not reach the catalogue, or got an answer it cannot read, says so.
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(localizedString("The search failed"));
    alert->setInformativeText(searchFailureText(error));
    alert->addButtonWithTitle(localizedString("OK"));
    alert->runModal();
}

void QXBibliographyManager::applySearchResult(const QXBibliographyResult& result) {
    // Each reply is added behind the pages loaded before, which fits the start position
    // startSearch asked for.
    m_results.insert(m_results.end(), result.resultList.begin(), result.resultList.end());
    m_total = 0;
    if (auto found = result.properties.find("recordsinsearch"); found != result.properties.end()) {
        const std::string& text = found->second;
        // The number comes from the reply as text. Up to 11 digits are accepted, so std::stoll can
        // neither throw nor overflow; "1,234" or an empty text leaves the total at 0, and the row
        // for loading more is then not shown.
        if (!text.empty() && text.size() < 12 &&
            std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            m_total = std::stoll(text);
    }
    m_loadedRange = {0, m_results.size()};
    updateControlsWithDelay();
}

// The presets have no more pages, so the extra row needs real results and a total above their
// number. The row count, drawing and selection all ask this method and so agree on which row it
// is.
bool QXBibliographyManager::hasLoadMoreRow() const {
    return m_role == SourceCreator && !m_results.empty() && static_cast<int64_t>(m_results.size()) < m_total;
}

std::string QXBibliographyManager::loadMoreText() const {
    const int64_t loaded = static_cast<int64_t>(m_results.size());
    // With 40 of 41 loaded, next is 1 and the text is the one for the last item. Both texts
    // contain a line break, so the row has two lines in either case.
    const int64_t next = std::min<int64_t>(static_cast<int64_t>(PageSize), m_total - loaded);
    if (next == 1)
        return formatIntegers(localizedString("\nLoad last item from %i"), {m_total});
    return formatIntegers(localizedString("%i item(s)\nLoad next %i items from %i"), {loaded, next, m_total});
}

void QXBibliographyManager::updateControls() {
    if (!m_searchField)
        return;
    // The engine's own state is read here, not a copy, so calling this at any time brings the
    // field and the indicator into line with it.
    const bool searching = m_engine && m_engine->inProgress();
    m_searchField->setEnabled(!searching);
    if (searching)
        m_progressView->startAnimation();
    else
        m_progressView->stopAnimation();
}

void QXBibliographyManager::updateControlsWithDelay() {
    if (m_sourcesTable)
        m_sourcesTable->reloadData();
    reloadOutline();
    std::weak_ptr<QXBibliographyManager> weak = self();
    // The controls follow half a second later. A search that ends after 0.3 seconds is over when
    // this runs, so the indicator does not flash and the search field stays enabled.
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak] {
            if (auto manager = weak.lock())
                manager->updateControls();
        },
        0.5);
}

// ---- The window ----

QXTableView& QXBibliographyManager::sourcesTable() {
    // window() builds the controls when they do not exist yet, which is why each of these
    // accessors calls it before using its pointer.
    window();
    return *m_sourcesTable;
}

QXTableView& QXBibliographyManager::citationTable() {
    window();
    return *m_citationTable;
}

platform::OutlineView& QXBibliographyManager::propertiesOutline() {
    window();
    return *m_propertiesOutline;
}

platform::TextField& QXBibliographyManager::searchField() {
    window();
    return *m_searchField;
}

platform::ProgressIndicator& QXBibliographyManager::progressView() {
    window();
    return *m_progressView;
}

platform::Menu& QXBibliographyManager::languagesMenu() {
    window();
    return *m_languageChooser->menu();
}

platform::Menu& QXBibliographyManager::typesMenu() {
    window();
    return *m_typeChooser->menu();
}

std::shared_ptr<platform::Menu> QXBibliographyManager::filterMenu(const std::vector<std::string>& entries,
                                                                  const std::string& first,
                                                                  const std::string& action) {
    auto menu = std::make_shared<platform::Menu>();
    auto add = [&](const std::string& value, const std::string& title) {
        auto item = std::make_shared<platform::MenuItem>(title, action);
        item->setTarget(self());
        // The item carries the untranslated value, which searchType, searchLanguage and
        // validateMenuItem read; the title is for display and may differ by language.
        item->setRepresentedObject(value);
        item->setTag(0);
        menu->addItem(item);
    };
    add(first, localizedString(first, StringTable));
    menu->addItem(platform::MenuItem::separatorItem());
    // Type names are translated from the bibliography's own string table, language names from the
    // default one.
    for (const auto& entry : entries)
        add(entry, action == "searchType:" ? localizedString(entry, StringTable) : localizedString(entry));
    return menu;
}

std::shared_ptr<platform::Window> QXBibliographyManager::makeWindow() {
    using platform::Rect;
    // Indexed by the role, so the order must follow the enumeration: creator 0, source manager 1,
    // citations manager 2.
    static const char* titles[] = {"New Source", "Sources", "Citations"};
    auto panel = std::make_shared<platform::Panel>(Rect{0, 0, 680, 460}, platform::Window::Titled);
    panel->setTitle(localizedString(titles[m_role]));
    auto content = std::make_shared<platform::View>(Rect{0, 0, 680, 460});
    // With a flipped content view y grows downwards: the search field at 12 is at the top and the
    // buttons at 408 are at the bottom.
    content->setFlipped(true);
    panel->setContentView(content);
    std::weak_ptr<QXBibliographyManager> weak = self();

    m_actions = std::make_shared<platform::Responder>();
    auto handle = [&](const std::string& action, void (QXBibliographyManager::*method)()) {
        // Controls of the window send to m_actions, which reaches the manager through a weak
        // reference, so a click after the manager is gone does nothing. The handlers registered on
        // the manager itself may capture this, as they belong to it.
        m_actions->setActionHandler(action, [weak, method](platform::UserInterfaceItem*) {
            if (auto manager = weak.lock())
                ((*manager).*method)();
        });
        setActionHandler(action, [this, method](platform::UserInterfaceItem*) { (this->*method)(); });
    };
    handle("deleteItem:", &QXBibliographyManager::deleteItem);
    handle("deleteCitation:", &QXBibliographyManager::deleteCitation);
    handle("showBibliography:", &QXBibliographyManager::showBibliography);
    handle("addSource:", &QXBibliographyManager::addSource);
    handle("cancel:", &QXBibliographyManager::cancel);
    handle("more:", &QXBibliographyManager::more);
    handle("startSearch:", &QXBibliographyManager::startSearch);
    handle("done:", &QXBibliographyManager::done);
    setActionHandler("searchType:", [this](platform::UserInterfaceItem* sender) {
        if (auto* item = dynamic_cast<platform::MenuItem*>(sender))
            searchType(*item);
    });
    setActionHandler("searchLanguage:", [this](platform::UserInterfaceItem* sender) {
        if (auto* item = dynamic_cast<platform::MenuItem*>(sender))
            searchLanguage(*item);
    });
    setActionHandler("typeChooserAction:", [](platform::UserInterfaceItem*) {});

    // Top: the search field, its filters and the progress indicator (role 0).
    m_searchField = platform::TextField::textFieldWithString("");
    m_searchField->setFrame({12, 12, 380, 24});
    m_searchField->setPlaceholderString(localizedString("Search"));
    m_searchField->setAction("startSearch:");
    m_searchField->setTarget(m_actions);
    m_languageChooser = std::make_shared<platform::PopUpButton>(Rect{400, 12, 110, 24});
    m_languageChooser->setMenu(filterMenu(supportedLanguages(), QXBibliographyLanguageAll, "searchLanguage:"));
    m_typeChooser = std::make_shared<platform::PopUpButton>(Rect{516, 12, 120, 24});
    m_typeChooser->setMenu(filterMenu(supportedTypes(), QXBibliographyTypeAll, "searchType:"));
    m_progressView = std::make_shared<platform::ProgressIndicator>(Rect{644, 14, 20, 20});
    m_progressView->setStyle(platform::ProgressIndicatorStyle::Spinning);
    // The search controls are made in every role, so that their accessors have something to
    // return, but only the creator puts them into its window.
    if (m_role == SourceCreator)
        for (const std::shared_ptr<platform::View>& view : std::initializer_list<std::shared_ptr<platform::View>>{
                 m_searchField, m_languageChooser, m_typeChooser, m_progressView})
            content->addSubview(view);

    // Middle: the source list beside the attribute outline (roles 0 and 1) or the citation list (role 2).
    const double top = m_role == SourceCreator ? 48 : 12;
    m_splitView = std::make_shared<platform::SplitView>(Rect{12, top, 656, 392 - top});
    m_splitView->setVertical(true);
    m_sourcesTable = std::make_shared<QXTableView>(Rect{0, 0, 300, 360});
    m_sourcesTable->setRowHeight(RowHeight);
    auto iconColumn = [](const char* identifier) {
        auto column = std::make_shared<platform::TableColumn>(identifier, IconColumnWidth);
        column->setDataCell(std::make_shared<QXImageTextCell>());
        return column;
    };
    m_sourcesTable->addTableColumn(iconColumn("icon"));
    m_sourcesTable->addTableColumn(std::make_shared<platform::TableColumn>("description", 290 - IconColumnWidth));
    m_sourcesTable->setDataSource(this);
    m_sourcesTable->setDelegate(this);
    // Both tables and the outline exist in every role, although one of the last two is put on
    // screen. The callbacks tell the tables apart by address and may therefore be compared with
    // either.
    m_citationTable = std::make_shared<QXTableView>(Rect{0, 0, 340, 360});
    m_citationTable->setRowHeight(RowHeight);
    m_citationTable->addTableColumn(iconColumn("icon_citation"));
    m_citationTable->addTableColumn(
        std::make_shared<platform::TableColumn>("description_citation", 200 - IconColumnWidth));
    auto pagesColumn = std::make_shared<platform::TableColumn>("attribute_citation", 130);
    pagesColumn->setEditable(true);
    m_citationTable->addTableColumn(pagesColumn);
    m_citationTable->setDataSource(this);
    m_citationTable->setDelegate(this);
    m_propertiesOutline = std::make_shared<platform::OutlineView>(Rect{0, 0, 340, 360});
    auto key = std::make_shared<platform::TableColumn>("key", 130);
    m_propertiesOutline->addTableColumn(key);
    auto valueColumn = std::make_shared<platform::TableColumn>("value", 200);
    valueColumn->setEditable(true);
    m_propertiesOutline->addTableColumn(valueColumn);
    m_propertiesOutline->setOutlineTableColumn(key.get());
    m_propertiesOutline->setOutlineDataSource(this);
    m_propertiesOutline->setOutlineDelegate(this);
    // The two halves fill the width of 656: 300 for the sources, 1 for the divider and 355 for the
    // other side.
    m_splitView->addSubview(scrolling(m_sourcesTable, {0, 0, 300, 392 - top}));
    m_splitView->addSubview(scrolling(m_role == CitationsManager ? std::static_pointer_cast<platform::View>(m_citationTable)
                                                                 : std::static_pointer_cast<platform::View>(m_propertiesOutline),
                                      {301, 0, 355, 392 - top}));
    content->addSubview(m_splitView);

    // Bottom: the buttons.
    auto button = [&](const char* title, const char* action, double x) {
        auto made = platform::Button::buttonWithTitle(localizedString(title));
        made->setFrame({x, 408, 120, 32});
        made->setAction(action);
        made->setTarget(m_actions);
        content->addSubview(made);
        return made;
    };
    if (m_role == SourceCreator) {
        button("Cancel", "cancel:", 420);
        // Return is the key of this button, so it also arrives here from the search field;
        // addSource sorts that case out first.
        button("Add", "addSource:", 548)->setKeyEquivalent("\r");
    } else {
        button("New Source…", "showBibliography:", 12);
        button("Done", "done:", 548)->setKeyEquivalent("\r");
    }
    return panel;
}

// Runs at each presentation, after the document is attached. Setting the menus and delete actions
// again replaces the earlier ones.
void QXBibliographyManager::windowDidLoad() {
    if (m_role == SourceManager) {
        m_sourcesTable->setDeleteAction("deleteItem:");
        m_sourcesTable->setDeleteTarget(m_actions);
        auto menu = std::make_shared<platform::Menu>();
        auto item = menu->addItemWithTitle(localizedString("Delete Source", StringTable), "deleteItem:");
        item->setTarget(m_actions);
        m_sourcesTable->setMenu(menu);
    }
    if (m_role == CitationsManager) {
        m_citationTable->setDeleteAction("deleteCitation:");
        m_citationTable->setDeleteTarget(m_actions);
        auto menu = std::make_shared<platform::Menu>();
        auto item = menu->addItemWithTitle(localizedString("Delete Citation", StringTable), "deleteCitation:");
        item->setTarget(m_actions);
        m_citationTable->setMenu(menu);
        // Only the citation list takes drops; the type matches the one writeRowsWithIndexes puts
        // on the pasteboard.
        m_citationTable->registerForDraggedTypes({kQXSourceItem});
    }
    if (m_role == SourceCreator)
        if (auto* state = uiState())
            for (const std::string& key : {keyForLang(QXBibliographyLanguageAll), keyForType(QXBibliographyTypeAll)})
                if (!state->count(key))
                    (*state)[key] = true;
    reloadOutline();
}

// ---- Tables ----

int64_t QXBibliographyManager::numberOfRowsInTableView(platform::TableView& table) {
    if (&table == m_citationTable.get())
        return static_cast<int64_t>(citations().size());
    // The extra row is counted here and has no entry in sources(), so code that indexes the list
    // must check the row against its size.
    return static_cast<int64_t>(sources().size()) + (hasLoadMoreRow() ? 1 : 0);
}

PropertyValue QXBibliographyManager::objectValueForTableColumn(platform::TableView& table,
                                                               platform::TableColumn& column, int64_t row) {
    const std::string& identifier = column.identifier();
    if (&table == m_citationTable.get()) {
        auto citation = citationAtRow(row);
        auto source = citation && m_document ? m_document->bibliographySourceForCitation(citation.get()) : nullptr;
        if (!source)
            return {};
        if (identifier == "description_citation")
            return source->sourceDescription();
        if (identifier == "attribute_citation") {
            // Pages can be given for books alone. For other types the cell says so, and
            // shouldEditTableColumn refuses the edit by the same test.
            if (source->type() != QXBibliographyTypeBook)
                return localizedString("Not applicable");
            const std::string pages = citation->pages().value_or(std::string());
            return pages.empty() ? localizedString(PagesPlaceholder)
                                 : localizedString(pages, StringTable);
        }
        return {};
    }
    auto list = sources();
    // As in iconForRow, the extra row is handled before the range check. Its text goes in the
    // description column, and its icon is set when the cell is drawn.
    if (row == static_cast<int64_t>(list.size()) && hasLoadMoreRow())
        return identifier == "description" ? PropertyValue(loadMoreText()) : PropertyValue();
    if (row < 0 || row >= static_cast<int64_t>(list.size()))
        return {};
    if (identifier == "description")
        return list[static_cast<size_t>(row)]->sourceDescription();
    return {};
}

void QXBibliographyManager::setObjectValue(platform::TableView& table, const PropertyValue& value,
                                           platform::TableColumn& column, int64_t row) {
    if (&table != m_citationTable.get() || column.identifier() != "attribute_citation")
        return;
    auto citation = citationAtRow(row);
    const std::string text = value.isString() ? value.stringValue() : std::string();
    // The placeholder shows in the cell, so an edit that leaves it unchanged is no edit.
    if (citation && shouldEditTableColumn(table, column, row) && text != localizedString(PagesPlaceholder))
        citation->setPages(text);
}

// Editing is limited to the pages of a book. setObjectValue asks again before it stores a value,
// so a value for any other row is dropped.
bool QXBibliographyManager::shouldEditTableColumn(platform::TableView& table, platform::TableColumn& column,
                                                  int64_t row) {
    if (&table != m_citationTable.get() || column.identifier() != "attribute_citation")
        return false;
    auto citation = citationAtRow(row);
    auto source = citation && m_document ? m_document->bibliographySourceForCitation(citation.get()) : nullptr;
    return source && source->type() == QXBibliographyTypeBook;
}

bool QXBibliographyManager::shouldSelectRow(platform::TableView& table, int64_t /*row*/) {
    // In the citations window the sources are there to be dragged, so their rows cannot be
    // selected.
    return !(&table == m_sourcesTable.get() && m_role == CitationsManager);
}

void QXBibliographyManager::tableViewSelectionDidChange(platform::TableView& table) {
    if (&table != m_sourcesTable.get() || m_role == CitationsManager)
        return;
    const int64_t row = table.selectedRow();
    if (row < 0)
        return;
    if (row == static_cast<int64_t>(sources().size()) && hasLoadMoreRow()) {
        // The row is deselected first, so that it can be chosen again for the next page. Should
        // that cause another selection message, it has no row and ends at the test above.
        table.deselectRow(row);
        more();
        return;
    }
    selectSourceItemAtIndex(row);
}

void QXBibliographyManager::willDisplayCell(platform::TableView& table, platform::Cell& cell,
                                            platform::TableColumn& column, int64_t row) {
    // Icon columns are recognised by their cell, in both tables. The image is set for each row,
    // even to none, so that a cell does not show the icon of the row drawn before.
    if (auto* iconCell = dynamic_cast<QXImageTextCell*>(&cell)) {
        iconCell->setImage(iconForRow(table, row));
        return;
    }
    if (&table == m_sourcesTable.get() && column.identifier() == "description")
        cell.setAlignment(row == static_cast<int64_t>(sources().size()) && hasLoadMoreRow()
                              ? platform::TextAlignment::Center
                              : platform::TextAlignment::Left);
}

bool QXBibliographyManager::writeRowsWithIndexes(platform::TableView& table, const std::set<int64_t>& rows,
                                                 platform::Pasteboard& pasteboard) {
    if (&table != m_sourcesTable.get())
        return false;
    auto list = sources();
    PropertyValue::Array identifiers;
    // Ids are written and not the sources themselves; acceptDrop looks them up in its own
    // document. The range check also leaves out the row for loading more.
    for (int64_t row : rows)
        if (row >= 0 && row < static_cast<int64_t>(list.size()))
            identifiers.emplace_back(list[static_cast<size_t>(row)]->uniqueId());
    if (identifiers.empty())
        return false;
    pasteboard.declareTypes({kQXSourceItem}, nullptr);
    return pasteboard.setPropertyListForType(identifiers, kQXSourceItem);
}

uint64_t QXBibliographyManager::validateDrop(platform::TableView& table, platform::DraggingInfo& info,
                                             int64_t /*row*/, platform::TableViewDropOperation /*operation*/) {
    if (&table != m_citationTable.get() || m_role != CitationsManager)
        return platform::DragOperationNone;
    auto list = info.draggingPasteboard().propertyListForType(kQXSourceItem);
    // The drag source must allow the generic operation, yet the drop is shown as a copy, since the
    // source stays in its list and a new citation is made from it.
    if (!list || !list->isArray() || !(info.draggingSourceOperationMask() & platform::DragOperationGeneric))
        return platform::DragOperationNone;
    return platform::DragOperationCopy;
}

bool QXBibliographyManager::acceptDrop(platform::TableView& table, platform::DraggingInfo& info, int64_t row,
                                       platform::TableViewDropOperation /*operation*/) {
    if (&table != m_citationTable.get() || m_role != CitationsManager || !m_document || !m_citationTarget)
        return false;
    auto list = info.draggingPasteboard().propertyListForType(kQXSourceItem);
    if (!list || !list->isArray() || list->arrayValue().empty())
        return false;
    bool made = false;
    for (const auto& identifier : list->arrayValue()) {
        // Sources of another document would leave citations that cite nothing.
        if (!identifier.isString() || identifier.stringValue().empty() ||
            !m_document->bibliographySourceForId(identifier.stringValue()))
            continue;
        auto citation = std::make_shared<QXCitationNode>(identifier.stringValue(), *m_citationTarget);
        // The row counts the citations of the current owner, while inserting needs a position in
        // the document, so the citation shown at that row is used to translate. A row behind the
        // last one has no citation, and the new one is added at the end.
        auto shown = citationAtRow(row);
        auto index = shown ? m_document->indexForCitation(*shown) : std::nullopt;
        if (index)
            m_document->insertCitationToIndex(citation, *index);
        else
            m_document->addCitation(citation);
        // True as soon as one id became a citation, so a drop with some unknown ids still succeeds
        // and one with unknown ids alone is refused.
        made = true;
    }
    m_citationTable->reloadData();
    return made;
}

// ---- The attribute outline ----

int64_t QXBibliographyManager::numberOfChildrenOfItem(platform::OutlineView& /*outline*/, platform::OutlineItem item) {
    auto* source = m_role == CitationsManager ? nullptr : currentSource();
    if (!source)
        return 0;
    // The top level has two groups whenever a source is current, even if a group turns out empty;
    // without a source the outline has no rows.
    if (!item)
        return 2;
    if (item == itemOf(kAttributes))
        return static_cast<int64_t>(source->attributes().size());
    if (item == itemOf(kAdvancedAttributes))
        return static_cast<int64_t>(source->advanceAttributes().size());
    return 0;
}

platform::OutlineItem QXBibliographyManager::child(platform::OutlineView& /*outline*/, int64_t index,
                                                   platform::OutlineItem item) {
    auto* source = currentSource();
    if (!source || index < 0)
        return nullptr;
    if (!item)
        return index == 0 ? itemOf(kAttributes) : itemOf(kAdvancedAttributes);
    // The item handed out is the address of a name in the source's own list, so those names must
    // stay in place until the outline is reloaded. An index past the end gives null.
    const auto& names = item == itemOf(kAttributes) ? source->attributes() : source->advanceAttributes();
    return index < static_cast<int64_t>(names.size()) ? itemOf(names[static_cast<size_t>(index)]) : nullptr;
}

bool QXBibliographyManager::isItemExpandable(platform::OutlineView& /*outline*/, platform::OutlineItem item) {
    return isGroup(item);
}

PropertyValue QXBibliographyManager::objectValueForTableColumnByItem(platform::OutlineView& /*outline*/,
                                                                     platform::TableColumn& column,
                                                                     platform::OutlineItem item) {
    if (!item)
        return {};
    const bool keyColumn = column.identifier() == "key";
    // Groups are told apart before the text is read as an attribute name; their value column stays
    // empty.
    if (isGroup(item)) {
        if (!keyColumn)
            return {};
        return localizedString(item == itemOf(kAttributes) ? "Attributes" : "Advanced Attributes");
    }
    if (keyColumn)
        return localizedString(textOf(item), StringTable);
    // The value is read from the current source at each request, so an edit is seen as soon as the
    // item is reloaded. An attribute that is not set shows as empty text.
    auto* source = currentSource();
    return source ? PropertyValue(source->stringValueForAttributeDefaults(textOf(item), std::string())) : PropertyValue();
}

void QXBibliographyManager::setObjectValueForTableColumnByItem(platform::OutlineView& outline,
                                                               const PropertyValue& value,
                                                               platform::TableColumn& column,
                                                               platform::OutlineItem item) {
    auto* source = currentSource();
    // The edit is checked again here, so a value for a group row or the key column is not written
    // under a wrong name.
    if (!source || !shouldEditTableColumn(outline, column, item))
        return;
    source->setStringValueForAttributeDefaults(value.isString() ? value.stringValue() : std::string(), textOf(item),
                                               std::string());
    outline.reloadItem(item, false);
}

bool QXBibliographyManager::shouldEditTableColumn(platform::OutlineView& /*outline*/, platform::TableColumn& column,
                                                  platform::OutlineItem item) {
    // The null test comes first because the outline's root is passed as null, which is neither a
    // group nor an attribute.
    return item && !isGroup(item) && column.identifier() == "value";
}

bool QXBibliographyManager::shouldSelectItem(platform::OutlineView& /*outline*/, platform::OutlineItem item) {
    return item && !isGroup(item);
}

// ---- Document messages ----

void QXBibliographyManager::notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* /*source*/,
                                                                              const std::string& /*key*/) {
    // The list is reloaded because its descriptions may be made from the changed property. A
    // message can come before the window is built, hence the test.
    if (m_sourcesTable)
        m_sourcesTable->reloadData();
}

void QXBibliographyManager::notifiedOfCitationNodeDidChangeProperty(QXCitationNode* /*citation*/,
                                                                    const std::string& /*key*/) {
    if (m_citationTable)
        m_citationTable->reloadData();
}

void QXBibliographyManager::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* /*document*/,
                                                                    const std::string& /*key*/) {
    // A change of the document can add or remove sources as well as citations, so both tables and
    // the outline are read again.
    reloadTables();
}
