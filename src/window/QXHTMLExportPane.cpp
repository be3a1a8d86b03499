/*
 * Shows the web site export settings in three tabs: template thumbnails with a preview, template
 * options by group, and the placement of parts on a branch's page. The state lives in the site
 * pane object made in the constructor; the code here builds controls, passes choices to it and
 * redraws from it. viewDidLoad() builds the tabs first and then runs templateDidChange(), the
 * point where the pop-ups, the grid and the option controls are brought in line with the chosen
 * template. Option values go through writeOptionControl() and return through readOptionControls(),
 * with a flag that keeps a refresh from being taken for an edit.
 */
#include "window/QXHTMLExportPane.h"

#include "exporting/QXExportRun.h"
#include "htmlexport/QXEHTPlacementView.h"
#include "htmlexport/QXHTMLExportViewController.h"
#include "htmlexport/QXPageDefinitionGenerator.h"
#include "importexport/QXExportTypes.h"
#include "inspectors/QXAdditionalFoldersController.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "window/QXExportPanelController.h"
#include "window/QXWindowController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/text/FontDescriptor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <mutex>

using platform::PropertyValue;
using platform::Rect;

namespace {

// Also tells two kinds of entries in m_optionControls apart: readOptionControls() handles keys
// that start with this prefix and passes over the include switches, whose keys start differently.
constexpr const char* TemplatePrefix = "HTMLTemplateOption_";
constexpr double TabHeight = 24, Gap = 6, RowHeight = 26, LabelWidth = 170;

// The kind decides which control buildOptionsTab() makes and which class readOptionControls() and
// writeOptionControl() cast it to without a check, so the three must agree. Text, Integer, Font
// and Path share a text field and differ in how a value is turned into text; Path also gets a
// browse button.
enum class OptionKind { Check, Color, Text, Integer, Font, Path, Placement, ButtonStyle };

// One line of the options tab. The group must be a tag listed in groupTitles(), because a page is
// created for those tags alone and the row is placed on the page of its group.
struct OptionRow {
    int64_t group;
    OptionKind kind;
    const char* name; // the key without "HTMLTemplateOption_"
    const char* title;
};

// The groups of options, by the tags of the option-group pop-up.
const std::vector<std::pair<int64_t, const char*>>& groupTitles() {
    static const std::vector<std::pair<int64_t, const char*>> titles = {
        {0, "General"},           {1, "Top Bar: Title"},         {2, "Top Bar: Background"},
        {3, "Top Bar: Links"},    {4, "Side Bar: Background"},   {5, "Side Bar: Links"},
        {6, "Side Bar: Levels"},  {7, "Side Bar: Tree"},         {8, "Content Area: Background"},
        {9, "Content Area: Links"}, {10, "Content Area: Buttons"}, {11, "Additional Folders"}};
    return titles;
}

// The groups each template type offers: buttons, level list in the side bar alone or with a top bar, tree list
// in the side bar alone or with a top bar.
const std::vector<int64_t>& groupsOfType(int type) {
    static const std::vector<std::vector<int64_t>> groups = {{0, 1, 2, 3, 4, 5, 8, 9, 10, 11},
                                                             {0, 4, 5, 6, 8, 9, 10, 11},
                                                             {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11},
                                                             {0, 4, 7, 8, 9, 10, 11},
                                                             {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}};
    // A type outside the table takes the nearest end: -1 gives the groups of type 0, and 7 gives
    // those of type 4.
    return groups[size_t(std::clamp(type, 0, 4))];
}

const std::vector<OptionRow>& optionRows() {
    // Rows of a group appear on its page in this order, from the top down. The prefix plus the
    // name is the key under which the value is read and stored, so a renamed entry would address a
    // different option. Group 11 has no rows here, since its page is filled with the folders view
    // instead.
    static const std::vector<OptionRow> rows = {
        {0, OptionKind::Check, "IncludeHomeButton", "Include a Home button"},
        {0, OptionKind::Check, "IncludeSiteMapButton", "Include a Site Map button"},
        {0, OptionKind::Check, "IncludeYouAreHereButton", "Show where the page is (\"You are here\")"},
        {0, OptionKind::Text, "SiteMetadataDescription", "Site description:"},
        {0, OptionKind::Text, "SiteMetadataKeywords", "Site keywords:"},
        {1, OptionKind::Font, "TopBarTitleFont", "Title font:"},
        {1, OptionKind::Color, "TopBarTitleColor", "Title color:"},
        {1, OptionKind::Check, "TopBarSameTitleOnAllPages", "The same title on every page"},
        {1, OptionKind::Text, "TopBarContentOfTheSameTitleOnAllPages", "Title of every page:"},
        {2, OptionKind::Color, "TopBarBackgroundColor", "Background color:"},
        {2, OptionKind::Check, "TopBarUseBackgroundImage", "Use a background picture"},
        {2, OptionKind::Path, "TopBarBackgroundImagePath", "Background picture:"},
        {3, OptionKind::Color, "TopBarLinksTextColorNormal", "Link color:"},
        {3, OptionKind::Color, "TopBarLinksTextColorPressed", "Pressed link color:"},
        {3, OptionKind::Color, "TopBarLinksTextColorHovered", "Link color under the pointer:"},
        {3, OptionKind::Check, "TopBarLinksMakeAllLinksSameWidth", "Make all links the same width"},
        {4, OptionKind::Color, "SideBarBackgroundColor", "Background color:"},
        {4, OptionKind::Check, "SideBarUseBackgroundImage", "Use a background picture"},
        {4, OptionKind::Path, "SideBarBackgroundImagePath", "Background picture:"},
        {5, OptionKind::Color, "SideBarLinksColorNormal", "Link color:"},
        {5, OptionKind::Color, "SideBarLinksColorPressed", "Pressed link color:"},
        {5, OptionKind::Color, "SideBarLinksColorHovered", "Link color under the pointer:"},
        {6, OptionKind::Integer, "SideBarLevelListNumberOfLevels", "Levels shown:"},
        {6, OptionKind::Font, "SideBarLevelListFont", "Font:"},
        {6, OptionKind::Color, "SideBarLevelListColorNormal", "Link color:"},
        {6, OptionKind::Color, "SideBarLevelListColorPressed", "Pressed link color:"},
        {6, OptionKind::Color, "SideBarLevelListColorHovered", "Link color under the pointer:"},
        {7, OptionKind::Font, "SideBarTreeListFont", "Font:"},
        {7, OptionKind::Check, "SideBarTreeListFontUnderline", "Underline links"},
        {7, OptionKind::Color, "SideBarTreeListColor", "Link color:"},
        {8, OptionKind::Color, "ContentAreaBackgroundColor", "Background color:"},
        {8, OptionKind::Check, "ContentAreaUseBackgroundImage", "Use a background picture"},
        {8, OptionKind::Path, "ContentAreaBackgroundImagePath", "Background picture:"},
        {8, OptionKind::Placement, "ContentAreaImagePlacement", "Picture placement:"},
        {9, OptionKind::Check, "ContentAreaLinkTypePlaceBranchConnectionsOnHypertext",
         "Branch connections as text links"},
        {9, OptionKind::Check, "ContentAreaLinkTypePlaceSoundsOnHypertext", "Sounds as text links"},
        {9, OptionKind::Check, "ContentAreaLinkTypePlaceTextDocumentsOnHypertext", "Text documents as text links"},
        {9, OptionKind::Font, "ContentAreaLinkStyleHypertextFont", "Link font:"},
        {9, OptionKind::Check, "ContentAreaLinkStyleHypertextUnderline", "Underline links"},
        {9, OptionKind::Color, "ContentAreaLinkStyleHypertextColorNormal", "Link color:"},
        {9, OptionKind::Color, "ContentAreaLinkStyleHypertextColorPressed", "Pressed link color:"},
        {9, OptionKind::Color, "ContentAreaLinkStyleHypertextColorHovered", "Link color under the pointer:"},
        {10, OptionKind::ButtonStyle, "ContentAreaButtonStylesIndex", "Button style:"}};
    return rows;
}

// The switches of what the pages include (the export options, not the template's).
const std::vector<std::pair<const char*, const char*>>& includeSwitches() {
    // The order here is the order on screen, three to a line. The keys go to the export options
    // letter for letter, so they have to be kept exactly as spelled.
    static const std::vector<std::pair<const char*, const char*>> switches = {
        {"HTMLExportOption_IncludeTextNotes", "Text notes"},
        {"HTMLExportOption_IncludeBranchPictures", "Branch pictures"},
        {"HTMLExportOption_IncludeFloatingPictures", "Floating pictures"},
        {"HTMLExportOption_IncludeFloatingComments", "Floating comments"},
        {"HTMLExportOption_IncludeComments", "Comments"},
        {"HTMLExportOption_IncludeBranchConnetcions", "Branch connections"},
        {"HTMLExportOption_IncludePictures", "Attached pictures"},
        {"HTMLExportOption_IncludeVideos", "Videos"},
        {"HTMLExportOption_IncludeSounds", "Sounds"},
        {"HTMLExportOption_IncludeFlashFiles", "Flash files"},
        {"HTMLExportOption_IncludeButtons", "Buttons"},
        {"HTMLExportOption_IncludeHyperlinks", "Hyperlinks"},
        {"HTMLExportOption_IncludeTextDocuments", "Text documents"}};
    return switches;
}

// Flipped means that y grows downwards from the top edge, which the layouts below count on when
// they add row heights to a running top.
std::shared_ptr<platform::View> flippedView(Rect frame) {
    auto view = std::make_shared<platform::View>(frame);
    view->setFlipped(true);
    return view;
}

// Takes the untranslated text, as the lookup happens here; a caller that translated it first would
// have it looked up twice. The field is returned for callers that still need to measure or resize
// it.
std::shared_ptr<platform::TextField> paneLabel(platform::View& parent, Rect frame, const std::string& text) {
    auto field = platform::TextField::labelWithString(platform::localizedString(text));
    field->setFrame(frame);
    parent.addSubview(field);
    return field;
}

// Sends the control's action to a handler registered on its parent.
void bindAction(platform::View& parent, platform::Control& control, const std::string& action,
                platform::Responder::ActionHandler handler) {
    // The parent must already be owned by a shared_ptr, or shared_from_this() fails. The handler
    // is registered under the action's name, so the name has to be unique within one parent; this
    // is why each option control gets an action that contains its key.
    control.setAction(action);
    control.setTarget(std::static_pointer_cast<platform::Responder>(parent.shared_from_this()));
    parent.setActionHandler(action, std::move(handler));
}

// Gives the name and the size to one decimal: a size of 12.34 becomes 123.4, is rounded to 123 and
// shown as 12.3, while 12 shows without a decimal point. Without a font name the text is empty;
// with a name but no numeric size the size shows as 0.
std::string fontText(const PropertyValue& attributes) {
    if (!attributes.isDictionary())
        return {};
    auto* name = attributes.find(platform::FontNameAttribute);
    auto* size = attributes.find(platform::FontSizeAttribute);
    if (!name || !name->isString())
        return {};
    const double points = size && size->isNumber() ? size->realValue() : 0;
    return name->stringValue() + " " + platform::format("%g", std::round(points * 10) / 10);
}

// The save panel's list of user templates (the "TemplateName" of each, "???" for an empty one): a click on a row
// puts its name into the name field.
class HTMLPaneTemplateList : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    // Holds a reference to the name field, so the field has to outlive this object.
    HTMLPaneTemplateList(std::vector<std::string> names, platform::TextField& field)
        : m_names(std::move(names)), m_field(field) {}
    int64_t numberOfRowsInTableView(platform::TableView&) override { return int64_t(m_names.size()); }
    PropertyValue objectValueForTableColumn(platform::TableView&, platform::TableColumn&, int64_t row) override {
        if (row < 0 || size_t(row) >= m_names.size())
            return {};
        return PropertyValue(m_names[size_t(row)].empty() ? std::string("???") : m_names[size_t(row)]);
    }
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn&, int64_t) override { return false; }
    void tableViewSelectionDidChange(platform::TableView& table) override {
        const int64_t row = table.selectedRow();
        if (row >= 0 && size_t(row) < m_names.size())
            m_field.setStringValue(m_names[size_t(row)]);
    }

private:
    std::vector<std::string> m_names;
    platform::TextField& m_field;
};

} // namespace

// Ties a control to the full key of the option it edits. The callbacks find their entry by its
// position in m_optionControls, so entries may be appended but not removed or reordered once the
// tab is built.
struct QXHTMLExportPane::OptionControl {
    std::string key;
    OptionKind kind;
    std::shared_ptr<platform::Control> control;
};

// The window controller must have a document that is owned by a shared_ptr: the pointer is used at
// once, without a test for null.
QXHTMLExportPane::QXHTMLExportPane(const ExportOptions& options, QXWindowController& windowController)
    : QXExportViewController(options, "HTMLExportIB", QXExportTypes::HTML, &windowController) {
    auto* document = windowController.documentNode();
    m_sitePane = std::make_unique<QXHTMLExportViewController>(
        std::static_pointer_cast<QXDocumentNode>(document->shared_from_this()));
}

// Cuts the ways back into this object, because the site pane's handlers, the notification
// callbacks and the data sources hold plain pointers to it and a view may be kept alive elsewhere.
// The outline and the grid are still null if the view was never loaded.
QXHTMLExportPane::~QXHTMLExportPane() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_sitePane->setTemplateChangedHandler(nullptr);
    m_sitePane->setPreviewHandler(nullptr);
    if (m_outline) {
        m_outline->setOutlineDataSource(nullptr);
        m_outline->setOutlineDelegate(nullptr);
    }
    if (m_templateGrid)
        m_templateGrid->setDataSource(nullptr);
}

// The order matters: the pages must exist before the tabs are built on them, and the controls
// before showCategories(), which ends in templateDidChange() and fills the pop-ups and the grid.
// The template handler is installed after the building, so it cannot meet a half-built pane.
void QXHTMLExportPane::viewDidLoad() {
    m_exportView->setFlipped(true);
    const Rect bounds = m_exportView->bounds();
    m_tabs = std::make_shared<platform::SegmentedControl>(Rect{bounds.midX() - 150, 0, 300, TabHeight});
    m_tabs->setSegmentCount(3);
    const char* titles[] = {"Preview", "Options", "Placement"};
    for (int64_t i = 0; i < 3; ++i) {
        m_tabs->setLabelForSegment(platform::localizedString(titles[i]), i);
        m_tabs->setWidthForSegment(100, i);
    }
    m_tabs->setSelectedSegment(0);
    m_tabs->setAccessibilityLabel(platform::localizedString("Web Site Export"));
    // The segment's index is used directly as a Tab and as an index into m_pages, so the titles,
    // the pages and the identifiers in selectTab() have to keep the same order.
    bindAction(*m_exportView, *m_tabs, "selectMainTab:", [this](auto*) { selectTab(Tab(m_tabs->selectedSegment())); });
    m_exportView->addSubview(m_tabs);
    const Rect pageFrame{0, TabHeight + Gap, bounds.width(), bounds.height() - TabHeight - Gap};
    for (int i = 0; i < 3; ++i) {
        auto page = flippedView(pageFrame);
        page->setHidden(i != 0);
        m_exportView->addSubview(page);
        m_pages.push_back(page);
    }
    buildPreviewTab(*m_pages[PreviewTab]);
    buildOptionsTab(*m_pages[OptionsTab]);
    buildPlacementTab(*m_pages[PlacementTab]);
    m_sitePane->setTemplateChangedHandler([this] { templateDidChange(); });
    showCategories();
    // Only the site pane needs telling here; the first segment is already selected and the other
    // two pages were created hidden.
    m_sitePane->selectMainTab("preview");
}

void QXHTMLExportPane::selectTab(Tab tab) {
    m_selectedTab = tab;
    // A click has already moved the segment, so this acts when the tab is chosen from code.
    if (m_tabs->selectedSegment() != tab)
        m_tabs->setSelectedSegment(tab);
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setHidden(i != size_t(tab));
    const char* identifiers[] = {"preview", "options", "placement"};
    m_sitePane->selectMainTab(identifiers[tab]);
    m_exportView->setNeedsDisplay(true);
}

// The preview tab.

void QXHTMLExportPane::buildPreviewTab(platform::View& page) {
    const double width = page.bounds().width();
    auto category = paneLabel(page, {0, 3, 70, 20}, "Category:");
    // The label shrinks to its measured width, so that the pop-up starts 2 points after the
    // translated word whatever its length: a label 58 wide puts the pop-up at 60.
    const double categoryLabelWidth = category->fittingWidth(70);
    category->setFrameSize({categoryLabelWidth, 20});
    m_categoryPopUp = std::make_shared<platform::PopUpButton>(Rect{categoryLabelWidth + 2, 0, 220, 24});
    m_categoryPopUp->setAccessibilityLabel(platform::localizedString("Template Category"));
    bindAction(page, *m_categoryPopUp, "chooseCategory:", [this](auto*) { chooseCategory(); });
    page.addSubview(m_categoryPopUp);
    m_saveButton = platform::Button::buttonWithTitle(platform::localizedString("Save Template..."));
    m_saveButton->setFrame({width - 150, 0, 150, 24});
    bindAction(page, *m_saveButton, "saveTemplate:", [this](auto*) { saveTemplate(); });
    page.addSubview(m_saveButton);

    auto scroll = std::make_shared<platform::ScrollView>(Rect{0, 30, width, 146});
    scroll->setHasVerticalScroller(true);
    m_templateGrid = std::make_shared<QXGridImageView>(Rect{0, 0, width - 16, 146});
    auto cell = std::make_shared<platform::ButtonCell>("");
    cell->setImagePosition(platform::CellImagePosition::ImageOnly);
    m_templateGrid->setDataCell(cell);
    // Each template's picture (118 by 89) with its name in a band under it.
    m_templateGrid->setTitleHeight(18);
    m_templateGrid->setThumbSize({118, 89 + 18});
    m_templateGrid->setBackgroundColor(platform::Color::gray(232.0 / 255));
    m_templateGrid->setDataSource(this);
    m_templateGrid->setTarget(std::static_pointer_cast<platform::Responder>(page.shared_from_this()));
    m_templateGrid->setAction("chooseTemplate:");
    page.setActionHandler("chooseTemplate:", [this](auto*) { chooseTemplate(); });
    // Sent by the context menu that gridImageViewMenuForIndex() makes. The item's tag carries the
    // index of the template, and the handler sits on this page because the menu item names the
    // page as its target.
    page.setActionHandler("deleteUserTemplate:", [this](platform::UserInterfaceItem* sender) {
        if (sender)
            deleteUserTemplateAtIndex(size_t(sender->tag()));
    });
    scroll->setDocumentView(m_templateGrid);
    page.addSubview(scroll);

    // The start page of the preview site under the thumbnails.
    const auto& preview = m_sitePane->webPreview();
    // The thumbnails end at 30 + 146 = 176, and 6 points of space give 182; the preview takes the
    // rest of the page's height. The view itself comes from the site pane and is just placed here.
    preview->setFrame({0, 182, width, page.bounds().height() - 182});
    preview->setAccessibilityLabel(platform::localizedString("Preview"));
    page.addSubview(preview);
}

// Flattens the category tree into the pop-up, parents before children, and records for each added
// title its path of indexes. If the first category has templates and so does its first child, the
// titles are "A" and "A / B" with the paths {0} and {0, 0}. A category without templates gets no
// item, but its name still stands in front of its children's names.
void QXHTMLExportPane::showCategories() {
    m_categoryPopUp->removeAllItems();
    m_categoryPaths.clear();
    // The lambda receives itself as its last argument, since it has no name of its own to call.
    // The path is a copy at each level and loses its last index again before the next sibling.
    auto add = [&](const std::vector<QXHTMLExportViewController::Category>& categories, std::vector<size_t> path,
                   const std::string& prefix, auto& self) -> void {
        for (size_t i = 0; i < categories.size(); ++i) {
            path.push_back(i);
            if (categories[i].templates) {
                m_categoryPopUp->addItemWithTitle(prefix + platform::localizedString(categories[i].name));
                m_categoryPaths.push_back(path);
            }
            self(categories[i].children, path, prefix + platform::localizedString(categories[i].name) + " / ", self);
            path.pop_back();
        }
    };
    add(m_sitePane->templateCategories(), {}, "", add);
    templateDidChange();
}

// The position in the pop-up is the position in m_categoryPaths, which is why showCategories()
// fills both together. With nothing selected the index is negative and the category stays as it
// is.
void QXHTMLExportPane::chooseCategory() {
    const int64_t index = m_categoryPopUp->indexOfSelectedItem();
    if (index < 0 || size_t(index) >= m_categoryPaths.size())
        return;
    m_sitePane->selectCategory(m_categoryPaths[size_t(index)]);
    m_templateGrid->reloadData();
    templateDidChange();
}

// A click on the thumbnail that is already current does nothing, so the template is not applied a
// second time. For another one the choice is just handed on; templateDidChange(), registered with
// the site pane, refreshes the tabs.
void QXHTMLExportPane::chooseTemplate() {
    const size_t index = m_templateGrid->selectedItem();
    if (index == QXGridImageView::NoIndex || int(index) == m_sitePane->selectedTemplateIndex())
        return;
    m_sitePane->templateWasChanged(int(index));
}

// Brings the controls in line with the site pane and is called after a change of category or
// template, after saving and after deleting. It starts nothing before the grid exists.
void QXHTMLExportPane::templateDidChange() {
    if (!m_templateGrid)
        return;
    for (size_t i = 0; i < m_categoryPaths.size(); ++i)
        if (m_categoryPaths[i] == m_sitePane->selectedCategory() && m_categoryPopUp->indexOfSelectedItem() != int64_t(i))
            m_categoryPopUp->selectItemAtIndex(int64_t(i));
    m_templateGrid->reloadData();
    // A negative index means that the current category does not contain the selected template, or
    // that there is none; the grid then gets no selection from here.
    if (const int selected = m_sitePane->selectedTemplateIndex(); selected >= 0)
        m_templateGrid->selectItemAtIndex(size_t(selected));
    if (m_groupPopUp) {
        const auto generator = m_sitePane->htmlTemplateOptions().pageDefGenerator();
        // Must be read before the items are removed, because optionGroup() looks at the selected
        // item. The group is kept if the new template offers it: going from type 0 to type 1,
        // "Side Bar: Links" (5) stays, while "Top Bar: Links" (3) is not offered and the first
        // item, "General", is chosen.
        const int64_t shown = optionGroup();
        m_groupPopUp->removeAllItems();
        // The outer loop sets the order of the items and the inner one finds the title for a tag.
        // Without a generator the groups of type 0 are offered.
        for (int64_t tag : groupsOfType(generator ? generator->determineTemplateType() : 0))
            for (const auto& [groupTag, title] : groupTitles())
                if (groupTag == tag) {
                    m_groupPopUp->addItemWithTitle(platform::localizedString(title));
                    m_groupPopUp->lastItem()->setTag(tag);
                }
        if (!m_groupPopUp->selectItemWithTag(shown))
            m_groupPopUp->selectItemAtIndex(0);
        // Needed even if the group stays the same, because the controls still show the values of
        // the previous template.
        showOptionGroup();
    }
    m_exportView->setNeedsDisplay(true);
}

size_t QXHTMLExportPane::numberOfItemsGridImageView(QXGridImageView&) {
    return m_sitePane->currentTemplates().size();
}

std::any QXHTMLExportPane::gridImageViewObjectValueForIndex(QXGridImageView&, size_t index) {
    const auto& templates = m_sitePane->currentTemplates();
    if (index >= templates.size() || !templates[index].previewImage)
        return {};
    // Dereferenced so that the std::any holds the image itself; a reader that casts it to a
    // pointer type would get nothing.
    return *templates[index].previewImage;
}

std::optional<std::string> QXHTMLExportPane::gridImageViewTitleForIndex(QXGridImageView&, size_t index) {
    const auto& templates = m_sitePane->currentTemplates();
    if (index >= templates.size())
        return std::nullopt;
    // The readable name serves both as the key in the "export_templates" table and as the text to
    // use when the table has no entry for it.
    return platform::Bundle::main().localizedString(templates[index].readableTemplateName,
                                                    templates[index].readableTemplateName, "export_templates");
}

// Only user templates can be deleted, so other thumbnails get no menu. The index in the tag is
// valid for the list as it is while the menu is open.
std::shared_ptr<platform::Menu> QXHTMLExportPane::gridImageViewMenuForIndex(QXGridImageView&, size_t index) {
    const auto& templates = m_sitePane->currentTemplates();
    if (index >= templates.size() || !templates[index].userTemplate)
        return nullptr;
    auto menu = std::make_shared<platform::Menu>(platform::localizedString("HTML User Template"));
    auto item = menu->addItemWithTitle(platform::localizedString("Delete"), "deleteUserTemplate:");
    item->setTag(int64_t(index));
    item->setTarget(std::static_pointer_cast<platform::Responder>(m_pages[PreviewTab]));
    item->setRepresentedObject(PropertyValue(templates[index].templateName));
    return menu;
}

void QXHTMLExportPane::deleteUserTemplateAtIndex(size_t index) {
    const auto& templates = m_sitePane->currentTemplates();
    // Checked again here, as the index comes from a menu item's tag and not directly from the
    // list; a stale index or a built-in template is ignored.
    if (index >= templates.size() || !templates[index].userTemplate)
        return;
    m_sitePane->deleteUserTemplate(templates[index].templateName);
    templateDidChange();
}

// The save panel: a name field over the list of user templates (a click on one takes its name), Save and Cancel.
bool QXHTMLExportPane::saveTemplate() {
    auto panel = std::make_shared<platform::Panel>(Rect{0, 0, 360, 260},
                                                   platform::Window::Titled);
    panel->setTitle(platform::localizedString("Save Template"));
    auto content = panel->contentView();
    content->setFlipped(true);
    paneLabel(*content, {12, 12, 336, 20}, "Save the template with its options as:");
    auto name = platform::TextField::textFieldWithString("");
    name->setFrame({12, 36, 336, 24});
    name->setAccessibilityLabel(platform::localizedString("Template Name"));
    content->addSubview(name);
    paneLabel(*content, {12, 68, 336, 20}, "User templates:");
    // Lives on this method's stack, and the table is given its plain address. The table must
    // therefore be disconnected after the modal run, before the method returns, since something
    // else could still hold the table.
    HTMLPaneTemplateList source(m_sitePane->userTemplateNames(), *name);
    auto scroll = std::make_shared<platform::ScrollView>(Rect{12, 90, 336, 120});
    scroll->setHasVerticalScroller(true);
    auto table = std::make_shared<platform::TableView>(Rect{0, 0, 336, 120});
    table->addTableColumn(std::make_shared<platform::TableColumn>("TemplateName", 320));
    table->setAccessibilityLabel(platform::localizedString("User templates:"));
    table->setDataSource(&source);
    table->setDelegate(&source);
    scroll->setDocumentView(table);
    content->addSubview(scroll);
    // The table and the name field are reachable through the members just while the panel is up;
    // both are reset once the modal run ends.
    m_templateTable = table;
    m_templateNameField = name;
    auto save = platform::Button::buttonWithTitle(platform::localizedString("Save"));
    save->setFrame({256, 222, 92, 26});
    save->setKeyEquivalent("\r");
    auto cancel = platform::Button::buttonWithTitle(platform::localizedString("Cancel"));
    cancel->setFrame({156, 222, 92, 26});
    cancel->setKeyEquivalent("\x1b");
    bindAction(*content, *save, "userTemplatesSaveAction:",
               [](auto*) { platform::Application::shared().stopModalWithCode(1); });
    bindAction(*content, *cancel, "userTemplatesCancelAction:",
               [](auto*) { platform::Application::shared().stopModalWithCode(0); });
    content->addSubview(cancel);
    content->addSubview(save);
    panel->setInitialFirstResponder(name);
    panel->makeFirstResponder(name.get());
    // Blocks until a button handler stops the modal run, with 1 for Save and 0 for Cancel. Any
    // other code is treated like Cancel.
    const int64_t answer = platform::Application::shared().runModalForWindow(*panel);
    panel->orderOut();
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    m_templateTable.reset();
    m_templateNameField.reset();
    if (answer != 1)
        return false;
    // Finishes the edit in progress first, so that the name read next includes text which was
    // typed but not yet committed.
    name->endEditing();
    m_sitePane->saveTemplate(name->stringValue());
    templateDidChange();
    return true;
}

// The options tab.

void QXHTMLExportPane::buildOptionsTab(platform::View& page) {
    const double width = page.bounds().width();
    paneLabel(page, {0, 3, 100, 20}, "Options of:");
    m_groupPopUp = std::make_shared<platform::PopUpButton>(Rect{100, 0, 240, 24});
    m_groupPopUp->setAccessibilityLabel(platform::localizedString("Option Group"));
    bindAction(page, *m_groupPopUp, "previewOptionsGroupChanged:", [this](auto*) { showOptionGroup(); });
    page.addSubview(m_groupPopUp);

    const Rect groupFrame{0, 30, width, page.bounds().height() - 30};
    // Builds a page for each group, whatever the current template offers. The template's type
    // limits just the pop-up, so switching templates never has to create or destroy option
    // controls.
    for (const auto& [tag, title] : groupTitles()) {
        auto group = flippedView(groupFrame);
        group->setHidden(true);
        page.addSubview(group);
        m_groupPages[tag] = group;
    }
    // Keeps a separate running top for each group, starting at 0. A check box takes 21 points and
    // any other row 26 + 2 = 28, so the three boxes and two text rows of group 0 end at 63 + 56 =
    // 119.
    std::map<int64_t, double> y;
    for (const auto& row : optionRows()) {
        auto& group = *m_groupPages[row.group];
        double& top = y[row.group];
        const std::string key = std::string(TemplatePrefix) + row.name;
        const std::string action = "templateOption:" + key;
        OptionControl entry{key, row.kind, nullptr};
        if (row.kind == OptionKind::Check) {
            auto box = platform::Button::checkboxWithTitle(platform::localizedString(row.title));
            box->setFrame({0, top, width, 20});
            entry.control = box;
        } else {
            paneLabel(group, {0, top + 3, LabelWidth, 20}, row.title);
            const Rect field{LabelWidth + 4, top, width - LabelWidth - 4, 24};
            if (row.kind == OptionKind::Color) {
                entry.control = std::make_shared<platform::ColorWell>(Rect{field.minX(), top, 60, 24});
            } else if (row.kind == OptionKind::Placement || row.kind == OptionKind::ButtonStyle) {
                auto popUp = std::make_shared<platform::PopUpButton>(Rect{field.minX(), top, 220, 24});
                // The position of a title is the value that is stored, so these titles must not be
                // reordered: writeOptionControl() saves the selected index and
                // readOptionControls() selects by it.
                if (row.kind == OptionKind::Placement)
                    popUp->addItemsWithTitles({platform::localizedString("Centered at the top"),
                                               platform::localizedString("Tiled"),
                                               platform::localizedString("At the top left")});
                else
                    popUp->addItemsWithTitles(QXHTMLTemplateOptions::buttonNames());
                entry.control = popUp;
            } else {
                Rect frame = field;
                if (row.kind == OptionKind::Path) {
                    // Makes room for the browse button: 6 points of space and a width of 84 add up
                    // to 90.
                    frame.size.width -= 90;
                    auto browse = platform::Button::buttonWithTitle(platform::localizedString("Browse..."));
                    browse->setFrame({frame.maxX() + 6, top, 84, 24});
                    // A chosen file changes the stored option and not the field, so the controls
                    // are read again. If the method returns false they are left as they are.
                    bindAction(group, *browse, std::string("browse_") + key + ":", [this, key](auto*) {
                        if (m_sitePane->browseForImagePath(key))
                            readOptionControls();
                    });
                    group.addSubview(browse);
                }
                entry.control = std::make_shared<platform::TextField>(frame);
                static_cast<platform::TextField&>(*entry.control).setEditable(true);
                // Text typed counts once the field is left, also without Return.
                platform::NotificationCenter::defaultCenter().addObserver(
                    this, platform::ControlTextDidEndEditingNotification, entry.control.get(),
                    [this, position = m_optionControls.size()](const platform::Notification&) {
                        // The position was captured before the entry is appended, when the size of
                        // the list equals the index the entry is about to get. The flag keeps a
                        // refresh by readOptionControls() from being written back as if the user
                        // had typed it.
                        if (!m_reading)
                            writeOptionControl(m_optionControls[position]);
                    });
            }
            entry.control->setAccessibilityLabel(platform::localizedString(row.title));
        }
        top += row.kind == OptionKind::Check ? 21 : RowHeight + 2;
        m_optionControls.push_back(entry);
        // Captures an index and not a reference, because the list still grows and may move its
        // entries. The first control gets 0, the same number the text field's observer above has
        // taken from the size before the append.
        const size_t position = m_optionControls.size() - 1;
        bindAction(group, *entry.control, action, [this, position](auto*) {
            if (!m_reading)
                writeOptionControl(m_optionControls[position]);
        });
        group.addSubview(entry.control);
    }

    // What the pages include, under the general options.
    auto& general = *m_groupPages[0];
    // Continues below the last row of group 0: 119 + 4 = 123 for the heading, and 22 more put the
    // first line of switches at 145.
    double top = y[0] + 4;
    paneLabel(general, {0, top, width, 20}, "The pages include:");
    top += 22;
    const double column = width / 3;
    size_t index = 0;
    for (const auto& [key, title] : includeSwitches()) {
        const Rect frame{column * double(index % 3), top + 21 * double(index / 3), column - 4, 20};
        // These boxes work on the export options and not on the template's. The placement view is
        // given the options anew and laid out before the preview is refreshed, so both show the
        // same set of included parts.
        auto box = optionCheckBox(general, frame, title, m_sitePane->exportOptions(), key, [this] {
            m_sitePane->placementView().setExportOptions(m_sitePane->exportOptions());
            m_sitePane->placementView().performLayout();
            m_sitePane->updateWebPreview(nullptr);
        });
        // Listed so that controlForOption() can find the box. Reading and writing of template
        // options pass it by: its key lacks the template prefix, and no handler calling
        // writeOptionControl() is bound to it here.
        m_optionControls.push_back({key, OptionKind::Check, box});
        ++index;
    }
    // The folders whose linked files the site copies.
    auto& additional = *m_groupPages[11];
    if (auto* controller = windowController()) {
        // Borrows the content of another controller's window: the view is taken out of that window
        // and fitted into the page. The controller is kept in a member so that it lives as long as
        // the view is used, and its Done button is hidden, as there is no window to close here.
        m_additionalFolders = std::make_shared<QXAdditionalFoldersController>(*controller);
        if (auto window = m_additionalFolders->window()) {
            auto folders = window->contentView();
            folders->removeFromSuperview();
            folders->setFrame(additional.bounds());
            m_additionalFolders->doneButton().setHidden(true);
            additional.addSubview(folders);
        }
    }
}

// Gives 0, the general group, while the pop-up does not exist or has no selection. Each template
// type offers that group, so the answer can always be shown.
int64_t QXHTMLExportPane::optionGroup() const {
    auto item = m_groupPopUp ? m_groupPopUp->selectedItem() : nullptr;
    return item ? item->tag() : 0;
}

// Expects the full key with its prefix, and finds the include switches as well as the template
// options. The result is null for an unknown key or before the options tab is built.
platform::Control* QXHTMLExportPane::controlForOption(const std::string& key) const {
    for (const auto& entry : m_optionControls)
        if (entry.key == key)
            return entry.control.get();
    return nullptr;
}

// Runs for a choice in the pop-up and at the end of templateDidChange(). The pages of groups that
// the template does not offer are hidden here too, as their tag never equals the selected one.
void QXHTMLExportPane::showOptionGroup() {
    const int64_t shown = optionGroup();
    for (const auto& [tag, page] : m_groupPages)
        page->setHidden(tag != shown);
    readOptionControls();
    m_sitePane->updateWebPreview(nullptr);
    m_exportView->setNeedsDisplay(true);
}

void QXHTMLExportPane::readOptionControls() {
    auto& options = m_sitePane->htmlTemplateOptions();
    // Stays set while values are put into the controls, so that callbacks they may trigger write
    // nothing back. The loop must reach its end: leaving it early would keep the flag set, and
    // later edits would be ignored.
    m_reading = true;
    for (auto& entry : m_optionControls) {
        if (!entry.key.starts_with(TemplatePrefix))
            continue;
        // The value is a variant: a colour is an alternative of its own, and the other kinds
        // arrive as a PropertyValue. The property pointer is therefore null for a colour and has
        // to be tested before use.
        const auto value = options.valueForKey(entry.key);
        const auto* property = std::get_if<PropertyValue>(&value);
        switch (entry.kind) {
        case OptionKind::Check:
            static_cast<platform::Button&>(*entry.control)
                .setState(property && property->boolValue() ? platform::ControlStateValue::On
                                                            : platform::ControlStateValue::Off);
            break;
        case OptionKind::Color:
            // A value that is no colour leaves the well as it was, whereas the other kinds fall
            // back to off, the first item or an empty text.
            if (auto* color = std::get_if<platform::Color>(&value))
                static_cast<platform::ColorWell&>(*entry.control).setColor(*color);
            break;
        case OptionKind::Placement:
        case OptionKind::ButtonStyle:
            static_cast<platform::PopUpButton&>(*entry.control)
                .selectItemAtIndex(property && property->isNumber() ? property->integerValue() : 0);
            break;
        case OptionKind::Font:
            entry.control->setStringValue(property ? fontText(*property) : "");
            break;
        case OptionKind::Integer:
            entry.control->setStringValue(property && property->isNumber() ? std::to_string(property->integerValue())
                                                                           : "");
            break;
        case OptionKind::Text:
        case OptionKind::Path:
            entry.control->setStringValue(property && property->isString() ? property->stringValue() : "");
            break;
        }
        // Whether this box can be used depends on a second option, EnableHomeButton, which has no
        // control of its own. If that option has no value the box is disabled.
        if (entry.key == std::string(TemplatePrefix) + "IncludeHomeButton") {
            const auto enabled = options.valueForKey(std::string(TemplatePrefix) + "EnableHomeButton");
            const auto* flag = std::get_if<PropertyValue>(&enabled);
            entry.control->setEnabled(flag && flag->boolValue());
        }
    }
    m_reading = false;
}

void QXHTMLExportPane::writeOptionControl(const OptionControl& entry) {
    auto& options = m_sitePane->htmlTemplateOptions();
    std::optional<QXHTMLTemplateOptions::Value> value;
    switch (entry.kind) {
    case OptionKind::Check:
        // Stored as the number 1 or 0; the reading side accepts it through boolValue().
        value = PropertyValue(int64_t(static_cast<platform::Button&>(*entry.control).state() ==
                                      platform::ControlStateValue::On));
        break;
    case OptionKind::Color:
        value = static_cast<platform::ColorWell&>(*entry.control).color();
        break;
    case OptionKind::Placement:
    case OptionKind::ButtonStyle:
        value = PropertyValue(static_cast<platform::PopUpButton&>(*entry.control).indexOfSelectedItem());
        break;
    default:
        // Covers the four kinds edited as text. What the text means depends on the key, so the
        // conversion is left to the template options.
        value = QXHTMLTemplateOptions::valueFromText(entry.key, entry.control->stringValue());
    }
    if (value)
        options.setValueForKey(*value, entry.key);
    // Shows what was really stored. If the text gave no value, nothing has been set and the field
    // returns to the previous value. Reading all controls also updates those that depend on
    // another option, such as the Home button box.
    readOptionControls();
}

// The placement tab.

void QXHTMLExportPane::buildPlacementTab(platform::View& page) {
    const Rect bounds = page.bounds();
    constexpr double OutlineWidth = 170;
    auto scroll = std::make_shared<platform::ScrollView>(Rect{0, 0, OutlineWidth, bounds.height()});
    scroll->setHasVerticalScroller(true);
    m_outline = std::make_shared<platform::OutlineView>(Rect{0, 0, OutlineWidth, bounds.height()});
    auto column = std::make_shared<platform::TableColumn>("title", OutlineWidth - 20);
    column->setEditable(false);
    m_outline->addTableColumn(column);
    m_outline->setOutlineTableColumn(column.get());
    m_outline->setHeaderView(nullptr);
    m_outline->setAccessibilityLabel(platform::localizedString("Branches"));
    // The data source has to be in place before reloadData(), and the delegate before the first
    // row is selected, so that a report of that selection reaches outlineViewSelectionDidChange()
    // and the site pane learns which branch to show.
    m_outline->setOutlineDataSource(this);
    m_outline->setOutlineDelegate(this);
    scroll->setDocumentView(m_outline);
    page.addSubview(scroll);
    m_outline->reloadData();
    if (auto first = m_outline->itemAtRow(0)) {
        m_outline->expandItem(first, true);
        m_outline->selectItems({first});
    }
    // The placement editor over the page of the selected branch.
    const double right = OutlineWidth + Gap, rightWidth = bounds.width() - right, editorHeight = 170;
    const auto& editor = m_sitePane->view();
    // The editor is the site pane's own view, so it is taken out of whatever holds it before it
    // moves to this page.
    editor->removeFromSuperview();
    editor->setFrame({right, 0, rightWidth, editorHeight});
    page.addSubview(editor);
    const auto& branchPage = m_sitePane->placementWebView();
    branchPage->setFrame({right, editorHeight + Gap, rightWidth, bounds.height() - editorHeight - Gap});
    branchPage->setAccessibilityLabel(platform::localizedString("Page of the Branch"));
    page.addSubview(branchPage);
}

// An outline item is the plain address of a QXNode as handed out by child(), so casting it back is
// valid for those items alone. A null item stands for the root and is passed on as an empty
// pointer, which asks for the top level.
std::vector<std::shared_ptr<QXNode>> QXHTMLExportPane::placementChildren(platform::OutlineItem item) const {
    std::shared_ptr<QXNode> node;
    if (item)
        node = static_cast<QXNode*>(item)->shared_from_this();
    return m_sitePane->placementChildren(std::dynamic_pointer_cast<QXNode>(node));
}

int64_t QXHTMLExportPane::numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) {
    return int64_t(placementChildren(item).size());
}

platform::OutlineItem QXHTMLExportPane::child(platform::OutlineView&, int64_t index, platform::OutlineItem item) {
    const auto children = placementChildren(item);
    // Returns a plain pointer after the local list is gone, so the outline relies on the document
    // to keep the node alive. An index outside the list gives null.
    return index >= 0 && size_t(index) < children.size() ? children[size_t(index)].get() : nullptr;
}

bool QXHTMLExportPane::isItemExpandable(platform::OutlineView&, platform::OutlineItem item) {
    // The root has a null item and is reported as not expandable, without asking the site pane.
    return item && m_sitePane->placementItemIsExpandable(
                       std::dynamic_pointer_cast<QXNode>(static_cast<QXNode*>(item)->shared_from_this()));
}

PropertyValue QXHTMLExportPane::objectValueForTableColumnByItem(platform::OutlineView&, platform::TableColumn& column,
                                                                platform::OutlineItem item) {
    // The identifier must be the one given to the column in buildPlacementTab(), otherwise the
    // rows stay blank.
    if (!item || column.identifier() != "title")
        return {};
    return m_sitePane->placementTitle(
        std::dynamic_pointer_cast<QXNode>(static_cast<QXNode*>(item)->shared_from_this()));
}

void QXHTMLExportPane::willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn&,
                                       platform::OutlineItem item) {
    if (!item)
        return;
    const double size = cell.font().pointSize();
    const bool bold = m_sitePane->placementRowIsBold(
        std::dynamic_pointer_cast<QXNode>(static_cast<QXNode*>(item)->shared_from_this()));
    // Sets the plain font as well as the bold one, because the same cell can be used for another
    // row after a bold one. The size is taken from the cell and so stays unchanged.
    cell.setFont(bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size));
}

// Uses the first selected item. With an empty selection the node stays null and is passed on all
// the same, so the site pane also hears that nothing is selected. The layout follows the change,
// since it depends on the branch.
void QXHTMLExportPane::outlineViewSelectionDidChange(platform::OutlineView& outline) {
    const auto items = outline.selectedItems();
    std::shared_ptr<QXNode> node;
    if (!items.empty() && items.front())
        node = std::dynamic_pointer_cast<QXNode>(static_cast<QXNode*>(items.front())->shared_from_this());
    m_sitePane->placementSelectionDidChange(node);
    m_sitePane->placementView().performLayout();
    m_exportView->setNeedsDisplay(true);
}

// Prefers the generator that the template options already hold and loads a site template just when
// they have none.
std::shared_ptr<QXPageDefinitionGenerator> QXHTMLExportPane::pageDefGenerator() {
    if (auto generator = m_sitePane->htmlTemplateOptions().pageDefGenerator())
        return generator;
    return QXExportRun::loadSiteTemplate("");
}

// Makes this pane available to the export panel for the HTML type. It has to run before the panel
// needs such a pane; calling it again, even from several threads, registers the maker no second
// time.
void QXHTMLExportPane::registerPane() {
    static std::once_flag once;
    std::call_once(once, [] {
        QXExportPanelController::setOptionPaneMaker(
            QXExportTypes::HTML, [](QXWindowController& controller, const ExportOptions& options) {
                return std::unique_ptr<QXExportViewController>(new QXHTMLExportPane(options, controller));
            });
    });
}
