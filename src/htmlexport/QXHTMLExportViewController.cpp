#include "htmlexport/QXHTMLExportViewController.h"

#include "htmlexport/QXEHTPlacementView.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXPageDefinitionGenerator.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

constexpr const char* TemplateFilePathKey = "HTMLExportOption_TemplateFilePath";
constexpr const char* PredefinedFolder = "Predefined Templates";
constexpr const char* UserCategory = "User Templates";

std::string exportViewStringOf(const PropertyValue::Dictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

// A template name as one file name: "/" and ":" trimmed from both ends, then any left inside made "_", so a name
// never leads out of the templates folder.
std::string templateFileName(const std::string& name) {
    size_t start = name.find_first_not_of("/:"), end = name.find_last_not_of("/:");
    std::string trimmed = start == std::string::npos ? std::string() : name.substr(start, end - start + 1);
    for (char& c : trimmed)
        if (c == '/' || c == ':' || c == '\0')
            c = '_';
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return "unnamed";
    return trimmed;
}

std::optional<platform::Image> thumbnail(const fs::path& path) {
    auto image = platform::Image::withContentsOfFile(path.string());
    if (!image || !image->isValid())
        image = platform::Image::named("notfound");
    if (image)
        image->setSize({118, 89});
    return image;
}

} // namespace

QXHTMLExportViewController::QXHTMLExportViewController(std::shared_ptr<QXDocumentNode> document)
    : m_document(std::move(document)) {
    m_templateOptions.setDelegate(this);
    // Before the view: the predefined templates are in place, with any file a newer version brings (their
    // thumbnails) added to a copy made before.
    std::error_code code;
    const fs::path predefined = fs::path(templatesFolder()) / PredefinedFolder;
    fs::create_directories(predefined, code);
    const fs::path bundled = fs::path(platform::Bundle::main().resourcePath()) / "Html" / "Templates";
    for (const auto& entry : fs::directory_iterator(bundled, code))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), predefined / entry.path().filename(), fs::copy_options::skip_existing, code);

    m_view = std::make_shared<platform::View>();
    m_view->setFrame({0, 0, 480, 320});
    m_scrollView = std::make_shared<platform::ScrollView>();
    m_scrollView->setFrame(m_view->bounds());
    m_scrollView->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    m_scrollView->setHasVerticalScroller(true);
    m_placementView = std::make_shared<QXEHTPlacementView>();
    m_scrollView->setDocumentView(m_placementView);
    m_view->addSubview(m_scrollView);
    m_webPreview = std::make_shared<platform::WebView>();
    m_placementWebView = std::make_shared<platform::WebView>();

    // The view is there: the options, the placement editor, the first branch and the template.
    auto& options = exportOptions();
    m_placementView->setExportOptions(options);
    m_placementObserver = platform::NotificationCenter::defaultCenter().addObserver(
        this, QXEHTPlacementViewLayoutChangedNotification, m_placementView.get(),
        [this](const platform::Notification&) { placementChanged(); });
    auto roots = rootBranches();
    placementSelectionDidChange(roots.empty() ? nullptr : roots.front());
    templateCategories();
    selectCategory({0});
    if (const std::string name = exportViewStringOf(options, TemplateFilePathKey); !name.empty())
        selectTemplateWithName(name);
    if (m_selectedTemplate < 0)
        templateWasChanged(-1);
}

QXHTMLExportViewController::~QXHTMLExportViewController() {
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(m_placementObserver);
    m_placementView->setBranchNode(nullptr);
    m_templateOptions.setDelegate(nullptr);
}

PropertyValue::Dictionary& QXHTMLExportViewController::exportOptions() {
    auto& options = m_document->optionsForName("export.html");
    if (options.empty())
        options = QXHTMLExport::defaultExportOptions();
    return options;
}

std::optional<PropertyValue> QXHTMLExportViewController::exportOption(const std::string& key) {
    auto& options = exportOptions();
    auto found = options.find(key);
    return found == options.end() ? std::nullopt : std::optional(found->second);
}

void QXHTMLExportViewController::setExportOption(const std::string& key, const PropertyValue& value) {
    auto& options = exportOptions();
    if (auto found = options.find(key); found != options.end() && found->second == value)
        return;
    options[key] = value;
    m_placementView->setExportOptions(options);
    m_placementView->performLayout();
    updateWebPreview(nullptr);
}

std::vector<std::shared_ptr<QXBranchNode>> QXHTMLExportViewController::rootBranches() const {
    return m_document->rootBranches();
}

void QXHTMLExportViewController::setSelectedRootBranchIndex(size_t index) {
    if (index < rootBranches().size())
        m_selectedRootBranch = index;
}

std::shared_ptr<QXBranchNode> QXHTMLExportViewController::branchToExport() const {
    auto roots = rootBranches();
    return m_selectedRootBranch < roots.size() ? roots[m_selectedRootBranch] : nullptr;
}

std::string QXHTMLExportViewController::templatesFolder() {
    return (fs::path(platform::FileManager::applicationSupportDirectory()) / "HTMLTemplates").string();
}

std::string QXHTMLExportViewController::previewFolder() {
    return (fs::temp_directory_path() / "Harlowin" / "Plexmora" / "HTMLExportPreview").string();
}

const std::vector<QXHTMLExportViewController::Category>& QXHTMLExportViewController::templateCategories() {
    if (m_templateCategories)
        return *m_templateCategories;
    m_templateCategories.emplace();
    PropertyValue list;
    const std::string path = platform::Bundle::main().pathForResource("TG", "plist", "Html");
    if (path.empty() || !PropertyValue::fromXMLPropertyListFile(path, list) || !list.isArray())
        return *m_templateCategories;
    auto categoryOf = [](const PropertyValue& value, int depth, auto& self) -> Category {
        Category category;
        if (!value.isDictionary())
            return category;
        const auto& dictionary = value.dictionaryValue();
        category.namePath = exportViewStringOf(dictionary, "NamePath");
        const std::string name = exportViewStringOf(dictionary, "Name");
        if (category.namePath.empty())
            category.namePath = name;
        category.name = platform::Bundle::main().localizedString(name, "", "export_templates");
        if (category.name.empty())
            category.name = name;
        if (auto found = dictionary.find("Children"); found != dictionary.end() && found->second.isArray() && depth < 8)
            for (const auto& child : found->second.arrayValue())
                category.children.push_back(self(child, depth + 1, self));
        if (auto found = dictionary.find("Templates"); found != dictionary.end() && found->second.isArray()) {
            category.templates.emplace();
            for (const auto& entry : found->second.arrayValue()) {
                if (!entry.isDictionary())
                    continue;
                Template item;
                item.templateName = exportViewStringOf(entry.dictionaryValue(), "TemplateName");
                item.readableTemplateName = exportViewStringOf(entry.dictionaryValue(), "ReadableTemplateName");
                category.templates->push_back(std::move(item));
            }
        }
        return category;
    };
    for (const auto& value : list.arrayValue())
        m_templateCategories->push_back(categoryOf(value, 0, categoryOf));
    preloadTemplateFiles(*m_templateCategories, "");
    return *m_templateCategories;
}

void QXHTMLExportViewController::preloadTemplateFiles(std::vector<Category>& categories, const std::string& basePath) {
    for (auto& category : categories) {
        std::string folder = (fs::path(basePath) / category.namePath).string();
        if (!category.children.empty())
            preloadTemplateFiles(category.children, folder);
        if (category.namePath == UserCategory) {
            category.templates = loadUserTemplates();
            folder = basePath;
        }
        if (!category.templates)
            continue;
        const fs::path directory = fs::path(templatesFolder()) / folder;
        for (auto& item : *category.templates) {
            item.previewImage = thumbnail(directory / (item.templateName + "_tn.jpg"));
            const fs::path file = directory / (item.templateName + ".tdf");
            item.pageDefinition = QXPageDefinitionGenerator::templateWithContentsOfFile(file.string());
            if (!item.pageDefinition)
                continue;
            PropertyValue options;
            if (PropertyValue::fromXMLPropertyListFile((directory / (item.templateName + ".opt")).string(), options) &&
                options.isDictionary())
                item.customization = options.dictionaryValue();
        }
    }
}

std::vector<QXHTMLExportViewController::Template> QXHTMLExportViewController::loadUserTemplates() {
    std::vector<Template> templates;
    std::error_code code;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(templatesFolder(), code))
        if (entry.path().extension() == ".tdf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Template item;
        item.templateName = item.readableTemplateName = file.stem().string();
        item.userTemplate = true;
        templates.push_back(std::move(item));
    }
    return templates;
}

QXHTMLExportViewController::Category* QXHTMLExportViewController::categoryAtPath(const std::vector<size_t>& path) {
    templateCategories();
    std::vector<Category>* level = &*m_templateCategories;
    Category* category = nullptr;
    for (size_t index : path) {
        if (index >= level->size())
            return nullptr;
        category = &(*level)[index];
        level = &category->children;
    }
    return category;
}

void QXHTMLExportViewController::selectCategory(const std::vector<size_t>& path) {
    Category* category = categoryAtPath(path);
    if (!category || !category->templates)
        return;
    m_selectedCategory = path;
    m_currentTemplates = *category->templates;
    m_selectedTemplate = m_currentTemplates.empty() ? -1 : 0;
    templateWasChanged(m_selectedTemplate);
}

void QXHTMLExportViewController::templateWasChanged(int index) {
    if (m_currentTemplates.empty())
        return;
    if (index < 0 || index >= static_cast<int>(m_currentTemplates.size())) {
        const std::string wanted = exportViewStringOf(exportOptions(), TemplateFilePathKey);
        index = 0;
        for (size_t i = 0; i < m_currentTemplates.size(); ++i)
            if (m_currentTemplates[i].templateName == wanted)
                index = static_cast<int>(i);
    }
    m_selectedTemplate = index;
    const Template& chosen = m_currentTemplates[index];
    // The document keeps the customisations of the template it names: choosing that template again (opening the
    // pane, showing the preview tab) takes them up rather than replacing them with the template's saved ones.
    const bool keepDocumentCustomization =
        exportViewStringOf(exportOptions(), TemplateFilePathKey) == chosen.templateName &&
        !m_document->optionsForName("export.html.customize").empty();
    exportOptions()[TemplateFilePathKey] = chosen.templateName;
    m_templateOptions.setPageDefGenerator(
        chosen.pageDefinition ? std::dynamic_pointer_cast<QXPageDefinitionGenerator>(chosen.pageDefinition->copy())
                              : nullptr);
    auto& customization = m_document->optionsForName("export.html.customize");
    if (!keepDocumentCustomization)
        customization = chosen.customization.value_or(PropertyValue::Dictionary());
    m_templateOptions.setCustomizedOptions(&customization);
    updateWebPreview(nullptr);
    if (m_templateChanged)
        m_templateChanged();
}

bool QXHTMLExportViewController::selectTemplateWithName(const std::string& name) {
    templateCategories();
    std::vector<size_t> path;
    std::optional<std::pair<std::vector<size_t>, size_t>> found;
    auto search = [&](const std::vector<Category>& categories, auto& self) -> void {
        for (size_t i = 0; i < categories.size() && !found; ++i) {
            path.push_back(i);
            if (categories[i].templates)
                for (size_t t = 0; t < categories[i].templates->size() && !found; ++t)
                    if ((*categories[i].templates)[t].templateName == name)
                        found.emplace(path, t);
            if (!found)
                self(categories[i].children, self);
            path.pop_back();
        }
    };
    search(*m_templateCategories, search);
    if (!found)
        return false;
    Category* category = categoryAtPath(found->first);
    m_selectedCategory = found->first;
    m_currentTemplates = *category->templates;
    templateWasChanged(static_cast<int>(found->second));
    return true;
}

void QXHTMLExportViewController::selectMainTab(const std::string& identifier) {
    m_previewPageCanBeLoaded = identifier != "options";
    if (identifier == "placement") {
        m_placementView->performLayout();
        updateWebPreview(m_placementBranch);
    } else if (identifier == "preview") {
        templateWasChanged(m_selectedTemplate);
    }
}

void QXHTMLExportViewController::updateWebPreview(const std::shared_ptr<QXBranchNode>& branch) {
    if (!branch && !m_previewPageCanBeLoaded)
        return;
    auto target = branch ? branch : branchToExport();
    if (!target)
        return;
    QXHTMLExport generator;
    generator.setPageGenerator(m_templateOptions.pageDefGenerator());
    auto site = platform::FileWrapper::directory();
    generator.exportToHTMLForDocument(m_document, target.get(), *site, true);
    // The folder is the pane's own: it is made anew for every preview. Failures are not reported.
    std::error_code code;
    fs::remove_all(previewFolder(), code);
    fs::create_directories(fs::path(previewFolder()).parent_path(), code);
    if (!site->writeToPath(previewFolder()))
        return;
    m_previewURL = "file://" + (fs::path(previewFolder()) / "index.htm").string();
    ++m_previewCount;
    for (const auto& web : {m_webPreview, m_placementWebView}) {
        if (web->isHiddenOrHasHiddenAncestor())
            continue;
        web->stopLoading();
        web->loadURL(m_previewURL);
    }
    if (m_previewWritten)
        m_previewWritten();
}

std::vector<std::shared_ptr<QXNode>>
QXHTMLExportViewController::placementChildren(const std::shared_ptr<QXNode>& item) const {
    std::vector<std::shared_ptr<QXNode>> children;
    if (!item) {
        for (const auto& root : rootBranches())
            children.push_back(root);
    } else if (auto branch = std::dynamic_pointer_cast<QXBranchNode>(item)) {
        for (const auto& child : branch->branches())
            children.push_back(child);
    }
    return children;
}

bool QXHTMLExportViewController::placementItemIsExpandable(const std::shared_ptr<QXNode>& item) const {
    auto branch = std::dynamic_pointer_cast<QXBranchNode>(item);
    return branch && !branch->branches().empty();
}

std::string QXHTMLExportViewController::placementTitle(const std::shared_ptr<QXNode>& item) const {
    if (auto branch = std::dynamic_pointer_cast<QXBranchNode>(item))
        return platform::localizedString(branch->title());
    if (auto reference = std::dynamic_pointer_cast<QXReferenceNode>(item))
        return platform::localizedString(reference->title());
    return {};
}

bool QXHTMLExportViewController::placementRowIsBold(const std::shared_ptr<QXNode>& item) {
    auto branch = std::dynamic_pointer_cast<QXBranchNode>(item);
    if (!branch)
        return false;
    const auto& placement = QXEHTPlacementView::placementForNode(branch.get(), exportOptions());
    auto found = placement.find("review");
    return found != placement.end() && found->second.isNumber() && found->second.integerValue() != 0;
}

void QXHTMLExportViewController::placementSelectionDidChange(const std::shared_ptr<QXNode>& item) {
    m_placementBranch = std::dynamic_pointer_cast<QXBranchNode>(item);
    m_placementView->setBranchNode(m_placementBranch);
    m_placementView->placement().erase("review");
    updateWebPreview(m_placementBranch);
}

void QXHTMLExportViewController::placementChanged() {
    if (m_placementBranch)
        updateWebPreview(m_placementBranch);
}

bool QXHTMLExportViewController::saveTemplate(const std::string& name) {
    auto generator = m_templateOptions.pageDefGenerator();
    if (!generator)
        return false;
    const fs::path base = fs::path(templatesFolder()) / templateFileName(name);
    std::error_code code;
    fs::create_directories(base.parent_path(), code);
    const platform::Data data = generator->templateXMLDocument().XMLData();
    bool saved = data.writeToFile(base.string() + ".tdf", true);
    if (auto* customization = m_templateOptions.customizedOptions())
        saved = PropertyValue(*customization).writeXMLPropertyListFile(base.string() + ".opt") && saved;
    auto picture = m_webPreview->snapshot();
    if (!picture)
        picture = platform::Image::named("notfound");
    if (picture)
        picture->jpegRepresentation().writeToFile(base.string() + "_tn.jpg");
    reloadUserTemplates();
    return saved;
}

std::vector<std::string> QXHTMLExportViewController::userTemplateNames() {
    std::vector<std::string> names;
    for (const auto& category : templateCategories())
        if (category.namePath == UserCategory && category.templates)
            for (const auto& item : *category.templates)
                names.push_back(item.templateName);
    return names;
}

void QXHTMLExportViewController::deleteUserTemplate(const std::string& name) {
    const auto names = userTemplateNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return;
    std::error_code code;
    for (const char* suffix : {".tdf", ".opt", "_tn.jpg"})
        fs::remove(fs::path(templatesFolder()) / (name + suffix), code);
    reloadUserTemplates();
}

void QXHTMLExportViewController::reloadUserTemplates() {
    templateCategories();
    if (m_templateCategories->empty())
        return;
    std::vector<Category> last{m_templateCategories->back()};
    last.front().templates.reset();
    preloadTemplateFiles(last, "");
    m_templateCategories->back() = std::move(last.front());
    if (!m_selectedCategory.empty() && m_selectedCategory.front() == m_templateCategories->size() - 1) {
        m_currentTemplates = m_templateCategories->back().templates.value_or(std::vector<Template>());
        templateWasChanged(m_selectedTemplate);
    }
}

bool QXHTMLExportViewController::browseForImagePath(const std::string& key) {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowedFileTypes({"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff"});
    const auto current = m_templateOptions.valueForKey(key);
    if (auto* value = std::get_if<PropertyValue>(&current);
        value && value->isString() && !value->stringValue().empty()) {
        panel->setDirectoryURL(fs::path(value->stringValue()).parent_path().string());
        panel->setNameFieldStringValue(fs::path(value->stringValue()).filename().string());
    }
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return false;
    m_templateOptions.setValueForKey(PropertyValue(panel->URLs().front()), key);
    return true;
}

void QXHTMLExportViewController::valueDidChanged() {
    updateWebPreview(nullptr);
}
