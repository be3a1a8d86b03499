#pragma once

#include "bibliography/QXBibliographyEngine.h"
#include "model/QXBibliographySourceNode.h"
#include "model/QXCitationNode.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"
#include "utilities/HSObserver.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXDocumentNode;
class QXTableView;
namespace platform {
class Button;
class Menu;
class MenuItem;
class PopUpButton;
class ProgressIndicator;
class SplitView;
class TextField;
} // namespace platform

inline constexpr const char kQXSourceItem[] = "QXSourceItem"; // pasteboard type: array of source ids
inline constexpr const char QXBibliographyType[] = "QXBibliographyType";
inline constexpr const char QXBibliographyLanguage[] = "QXBibliographyLanguage";

// The three bibliography windows of a document, one class in three roles:
// - SourceCreator: candidate sources (blank presets, or the results of an online search fetched page by page)
//   and the attributes of the selected one, which Add puts into the document;
// - SourceManager: the document's sources, the attributes of the selected one (edited with undo), deleting;
// - CitationsManager: the document's sources and the citations of one owner node; dropping sources onto the
//   citation list makes citations, the pages of a book's citation are edited in place, citations deleted.
// A manager is shown as a sheet on a document window or as a modal panel, and observes its document while
// attached. Lists are always read from the document, never copied.
class QXBibliographyManager : public platform::WindowController,
                              public HSObserver,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public platform::OutlineViewDataSource,
                              public platform::OutlineViewDelegate,
                              public QXBibliographyEngineHandler {
public:
    enum Role { SourceCreator = 0, SourceManager = 1, CitationsManager = 2 };
    static constexpr double RowHeight = 38;
    static constexpr size_t PageSize = 10;

    static std::shared_ptr<QXBibliographyManager> sourceCreator();
    static std::shared_ptr<QXBibliographyManager> sourceManager();
    static std::shared_ptr<QXBibliographyManager> citationsManager();
    explicit QXBibliographyManager(Role role);
    ~QXBibliographyManager() override;
    Role role() const { return m_role; }

    // Presenting. The sheet's end detaches the manager; the modal window leaves it attached.
    void beginSheetForDocument(const std::shared_ptr<QXDocumentNode>& document, platform::Window& documentWindow);
    int64_t beginModalWithDocument(const std::shared_ptr<QXDocumentNode>& document);
    void attachToDocument(const std::shared_ptr<QXDocumentNode>& document);
    void detachFromDocument();
    QXDocumentNode* documentNode() const { return m_document.get(); }

    // Role 2: the owner whose citations are managed, and a citation to select when shown modally.
    void setCitationTargetId(const std::optional<std::string>& owner);
    const std::optional<std::string>& citationTarget() const { return m_citationTarget; }
    void selectCitationId(const std::string& citation) { m_selectedCitationId = citation; }
    const std::optional<std::string>& selectedCitationId() const { return m_selectedCitationId; }
    std::vector<std::shared_ptr<QXCitationNode>> citations() const;
    // Roles 1 and 2: the document's sources; role 0: the search results, or the preset when there are none.
    std::vector<std::shared_ptr<QXBibliographySourceNode>> sources();
    QXBibliographySourceNode* currentSource();
    void selectSourceItemAtIndex(int64_t index);

    // The source creator that showBibliography opens (the document window's own; one is made when unset).
    void setSourceCreator(std::shared_ptr<QXBibliographyManager> creator) { m_sourceCreator = std::move(creator); }
    void showBibliography();
    void deleteItem();
    void deleteCitation();
    // Ends the sheet or the modal window with code 1.
    void done();

    // Role 0.
    static const std::vector<std::string>& supportedTypes();
    static const std::vector<std::string>& supportedLanguages();
    std::optional<std::string> activeType() const;
    std::optional<std::string> activeLanguage() const;
    const std::vector<std::shared_ptr<QXBibliographySourceNode>>& preset();
    void startSearch();
    void more();
    void searchType(const platform::MenuItem& item);
    void searchLanguage(const platform::MenuItem& item);
    void resetCurrentSearch();
    void addSource();
    void cancel();
    void updateControls();
    void updateControlsWithDelay();
    bool validateMenuItem(platform::MenuItem& item) override;
    // Called on the search thread: the result is applied on the main thread.
    void bibliographyEngineResultError(QXBibliographyEngine& engine, const QXBibliographyResult& result,
                                       const platform::Error* error) override;
    void showSearchFailure(const platform::Error& error);
    // What the search failure's alert tells: our own words for a failed connection.
    static std::string searchFailureText(const platform::Error& error);
    void applySearchResult(const QXBibliographyResult& result);
    void setEngine(std::shared_ptr<QXBibliographyEngine> engine) { m_engine = std::move(engine); }
    const std::shared_ptr<QXBibliographyEngine>& engine() const { return m_engine; }
    const std::vector<std::shared_ptr<QXBibliographySourceNode>>& searchResults() const { return m_results; }
    int64_t total() const { return m_total; }
    platform::Range loadedRange() const { return m_loadedRange; }
    const std::string& currentString() const { return m_currentString; }
    bool hasLoadMoreRow() const;
    // The two lines of the load-more row.
    std::string loadMoreText() const;

    static std::string keyForType(const std::string& type);
    static std::string keyForLang(const std::string& language);
    // The application image named by the type's key, read once per window; none when there is no such image.
    const std::optional<platform::Image>& iconForType(const std::string& type);

    // The window's controls (the window is made on first use).
    QXTableView& sourcesTable();
    QXTableView& citationTable();
    platform::OutlineView& propertiesOutline();
    platform::TextField& searchField();
    platform::ProgressIndicator& progressView();
    platform::Menu& languagesMenu();
    platform::Menu& typesMenu();

    // Table and outline data.
    int64_t numberOfRowsInTableView(platform::TableView& table) override;
    platform::PropertyValue objectValueForTableColumn(platform::TableView& table, platform::TableColumn& column,
                                                      int64_t row) override;
    void setObjectValue(platform::TableView& table, const platform::PropertyValue& value, platform::TableColumn& column,
                        int64_t row) override;
    bool writeRowsWithIndexes(platform::TableView& table, const std::set<int64_t>& rows,
                              platform::Pasteboard& pasteboard) override;
    // The outline's own forms stay as their data source and delegate answer them.
    using platform::OutlineViewDataSource::acceptDrop;
    using platform::OutlineViewDataSource::validateDrop;
    using platform::OutlineViewDelegate::willDisplayCell;
    uint64_t validateDrop(platform::TableView& table, platform::DraggingInfo& info, int64_t row,
                          platform::TableViewDropOperation operation) override;
    bool acceptDrop(platform::TableView& table, platform::DraggingInfo& info, int64_t row,
                    platform::TableViewDropOperation operation) override;
    bool shouldEditTableColumn(platform::TableView& table, platform::TableColumn& column, int64_t row) override;
    bool shouldSelectRow(platform::TableView& table, int64_t row) override;
    void tableViewSelectionDidChange(platform::TableView& table) override;
    void willDisplayCell(platform::TableView& table, platform::Cell& cell, platform::TableColumn& column,
                         int64_t row) override;

    int64_t numberOfChildrenOfItem(platform::OutlineView& outline, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView& outline, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView& outline, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView& outline,
                                                            platform::TableColumn& column,
                                                            platform::OutlineItem item) override;
    void setObjectValueForTableColumnByItem(platform::OutlineView& outline, const platform::PropertyValue& value,
                                            platform::TableColumn& column, platform::OutlineItem item) override;
    bool shouldEditTableColumn(platform::OutlineView& outline, platform::TableColumn& column,
                               platform::OutlineItem item) override;
    bool shouldSelectItem(platform::OutlineView& outline, platform::OutlineItem item) override;

    // Document messages.
    void notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* source,
                                                           const std::string& key) override;
    void notifiedOfCitationNodeDidChangeProperty(QXCitationNode* citation, const std::string& key) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* document, const std::string& key) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;
    void windowDidLoad() override;

private:
    enum class Presentation { None, Sheet, Modal };

    void reloadTables();
    void reloadOutline();
    void endWithCode(int64_t code);
    platform::PropertyValue::Dictionary* uiState() const;
    std::shared_ptr<QXCitationNode> citationAtRow(int64_t row) const;
    // The icon of a list row: the type icon of its source, "BBST_Load" on the load-more row.
    std::optional<platform::Image> iconForRow(platform::TableView& table, int64_t row);
    std::shared_ptr<platform::Menu> filterMenu(const std::vector<std::string>& entries, const std::string& first,
                                               const std::string& action);
    std::shared_ptr<QXBibliographyManager> self();

    Role m_role;
    std::shared_ptr<QXDocumentNode> m_document;
    Presentation m_presentation = Presentation::None;
    std::shared_ptr<QXTableView> m_sourcesTable;
    std::shared_ptr<QXTableView> m_citationTable;
    std::shared_ptr<platform::OutlineView> m_propertiesOutline;
    std::shared_ptr<platform::TextField> m_searchField;
    std::shared_ptr<platform::ProgressIndicator> m_progressView;
    std::shared_ptr<platform::SplitView> m_splitView;
    std::shared_ptr<platform::PopUpButton> m_languageChooser;
    std::shared_ptr<platform::PopUpButton> m_typeChooser;
    std::map<std::string, std::optional<platform::Image>> m_typeIcons;
    std::shared_ptr<platform::Responder> m_actions; // target of the tables' keys and menus
    std::shared_ptr<QXBibliographyEngine> m_engine;
    std::vector<std::shared_ptr<QXBibliographySourceNode>> m_results;
    int64_t m_currentSourceIndex = 0;
    std::optional<std::vector<std::shared_ptr<QXBibliographySourceNode>>> m_preset;
    std::optional<std::vector<std::shared_ptr<QXBibliographySourceNode>>> m_presetOriginals;
    std::string m_currentString;
    int64_t m_total = 0;
    platform::Range m_loadedRange{0, 0};
    std::optional<std::string> m_citationTarget;
    std::optional<std::string> m_selectedCitationId;
    std::shared_ptr<QXBibliographyManager> m_sourceCreator;
};
