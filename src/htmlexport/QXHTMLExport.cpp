/*
 * Turns a branch and its subbranches into a web site inside a file wrapper: a page per exported
 * branch, the resources those pages use and, if the template offers it, a clickable site map. A
 * run starts in exportToHTMLForDocument, which resets the tables and lets createMap name the pages
 * before any is rendered, so that links can be resolved by branch id. Pages are then rendered one
 * after another through a single shared template, which setPageGenerator must have supplied
 * beforehand. Pages, pictures and copied files share one table of names, and a second table of
 * resource paths keeps a source from being copied twice.
 */
#include "htmlexport/QXHTMLExport.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXHTMLContentArea.h"
#include "htmlexport/QXHTMLPage.h"
#include "htmlexport/QXHTMLTemplateOptions.h"
#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXPageDefinitionGenerator.h"
#include "htmlexport/QXPageItemGroupDef.h"
#include "htmlexport/QXStringTree.h"
#include "htmlexport/QXTextDef.h"
#include "htmlexport/QXTreeListDef.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleSheetNode.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr const char* CookieName = "uh_niplvw_7992721727";
// Counted in UTF-16 units with the extension included. It bounds the name before a counter is
// appended for uniqueness.
constexpr int FileNameLimit = 50;
// A larger site-map picture is drawn smaller, its areas scaled alike.
constexpr double MaximumSiteMapPixels = 64e6;

// Returns the extension without its dot. A dot in first place doesn't count, so ".profile" has no
// extension, while "a.tar.gz" gives "gz".
std::string extensionOf(const std::string& name) {
    auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// Must split at the same dot as extensionOf, because getNewUniqueFilename joins the two halves
// again.
std::string baseOf(const std::string& name) {
    auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Tells which layouts the site map picture may be drawn in; createMindMapImageForNode replaces
// others with the mind map layout.
bool isMapLayout(const std::string& name) {
    return name == "mindmap" || name == "topdown" || name == "topdownright" || name == "leftright" ||
           name == "rightleft" || name == "timeline";
}

} // namespace

QXHTMLExport::QXHTMLExport() = default;

QXHTMLExport::~QXHTMLExport() = default;

std::string QXHTMLExport::localizedText(const std::string& key) {
    return platform::Bundle::main().localizedString(key, {}, "HTMLExportRes");
}

// Used when the document holds no export options of its own. A missing resource, an unreadable
// list or a list that isn't a dictionary gives an empty dictionary, not an error.
platform::PropertyValue::Dictionary QXHTMLExport::defaultExportOptions() {
    const std::string path = platform::Bundle::main().pathForResource("default.export.html", "plist", "Html");
    platform::PropertyValue value;
    if (path.empty() || !platform::PropertyValue::fromXMLPropertyListFile(path, value) || !value.isDictionary())
        return {};
    return value.dictionaryValue();
}

void QXHTMLExport::setPageGenerator(std::shared_ptr<QXPageDefinitionGenerator> generator) {
    // Rendering writes each page's title and links into the template's bars, so it works on a copy: the template
    // given (the export pane's, while its options are applied to it one by one) stays as its owner set it.
    m_pageGenerator = generator ? std::dynamic_pointer_cast<QXPageDefinitionGenerator>(generator->copy()) : nullptr;
    // The options wrap the copy, so what they report agrees with what gets rendered. With a null
    // generator the pages come out as empty strings.
    m_templateOptions = std::make_unique<QXHTMLTemplateOptions>(m_pageGenerator);
}

// Keys are of several kinds: branch ids, source paths, image keys and the fixed script key. The
// result is a bare name without its folder, or nothing for an unregistered key, such as the id of
// a branch left out of the export.
std::optional<std::string> QXHTMLExport::fileNameForKey(const std::string& key) const {
    auto found = m_fileNameDictionary.find(key);
    return found == m_fileNameDictionary.end() ? std::nullopt : std::optional(found->second);
}

// An empty string means the site's top folder, whereas no value means an unknown type; callers
// tell the two apart.
std::optional<std::string> QXHTMLExport::getResourceFolder(int type) {
    switch (type) {
    case 1:
        return std::string();
    case 2:
        return std::string("zvfiles");
    case 3:
        return std::string("img");
    default:
        return std::nullopt;
    }
}

// Registering a key again releases its former name, so a key holds one name at a time. The name
// isn't checked for clashes here: obtain it from getNewUniqueFilename first.
void QXHTMLExport::registerFileName(const std::string& key, const std::string& name) {
    auto found = m_fileNameDictionary.find(key);
    if (found != m_fileNameDictionary.end())
        m_fileNamesInUse.erase(found->second);
    m_fileNameDictionary[key] = name;
    m_fileNamesInUse.insert(name);
}

// Only proposes a name and doesn't reserve it, so call registerFileName before asking for the next
// one, or the same name may be returned twice. Uniqueness spans the whole site, not a single
// folder. The unnamed flag has no effect.
std::string QXHTMLExport::getNewUniqueFilename(const std::string& name, bool, int maxFileNameLength) const {
    // The floor of 10 keeps the subtraction below from wrapping: at most 9 units are taken off, so
    // at least one is left for the base.
    const size_t limit = static_cast<size_t>(std::max(maxFileNameLength, 10));
    std::string candidate = name.empty() ? std::string("untitled.htm") : name;
    std::string base = baseOf(candidate), extension = extensionOf(candidate);
    auto rebuild = [&](const std::string& stem) { return extension.empty() ? stem : stem + "." + extension; };
    if (platform::utf16Length(candidate) > limit) {
        // Sets aside the extension, its dot and two digits of a counter. With a limit of 50 and
        // "htm", the base keeps 44 units; with ".htm" that makes 48, and a counter up to "ff"
        // still fits.
        const size_t room = limit - std::min<size_t>(platform::utf16Length(extension) + 3, 9);
        if (platform::utf16Length(base) > room)
            base = platform::substringWithRange(base, {0, room});
        candidate = rebuild(base);
    }
    if (!m_fileNamesInUse.count(candidate))
        return candidate;
    // The counter is hexadecimal: if "notes.htm" is taken, "notes1.htm" is tried next, and the
    // tenth try is "notesa.htm".
    for (unsigned long counter = 1;; ++counter) {
        std::string numbered = rebuild(base + platform::format("%lx", counter));
        if (!m_fileNamesInUse.count(numbered))
            return numbered;
    }
}

// Finds a folder directly below the site's top, creating it on first use. The pointer is borrowed
// from the site wrapper, and is null when no export is running.
platform::FileWrapper* QXHTMLExport::folderWrapper(const std::string& folderName) {
    if (!m_fileWrapperToExport)
        return nullptr;
    if (folderName.empty())
        return m_fileWrapperToExport;
    auto& children = m_fileWrapperToExport->fileWrappers();
    auto found = children.find(folderName);
    if (found != children.end() && found->second->isDirectory())
        return found->second.get();
    auto folder = platform::FileWrapper::directory();
    folder->setPreferredFilename(folderName);
    // Looks the folder up by the key that adding returned, not by folderName, because the search
    // above also falls through when a plain file already holds that name.
    const std::string key = m_fileWrapperToExport->addFileWrapper(folder);
    return m_fileWrapperToExport->fileWrappers().at(key).get();
}

// Stores a picture as PNG whatever extension its name suggests. Punctuation, dots included, is
// stripped first, so "sitemap.jpg" is proposed as "sitemapjpg.png".
std::optional<std::string> QXHTMLExport::addImage(const platform::Image& image, const std::optional<std::string>& name,
                                                  const std::optional<std::string>& key, int folderType) {
    static constexpr std::string_view removed = "!@#$%^&*()_-+={}[]:;\"'|\\<>,.?/~`";
    std::string cleaned;
    for (char c : name.value_or("image"))
        if (removed.find(c) == std::string_view::npos)
            cleaned += c;
    if (cleaned.empty())
        cleaned = "image";
    // Without a key, the cleaned name is the picture's identity, and a second picture of the same
    // name gets the first one's path. Pass distinct keys for different pictures that may share a
    // name.
    const std::string imageKey = key.value_or("!@#$%_____image_____key_____" + cleaned);
    if (auto found = m_resourceDictionary.find(imageKey); found != m_resourceDictionary.end())
        return found->second;
    platform::Data data = image.pngRepresentation();
    // A picture that can't be encoded yields an empty path and registers nothing, so a later call
    // tries again.
    if (data.empty())
        return std::string();
    auto folderName = getResourceFolder(folderType);
    auto* folder = folderWrapper(folderName.value_or(""));
    const std::string fileName = getNewUniqueFilename(cleaned + ".png", false, FileNameLimit);
    registerFileName(imageKey, fileName);
    if (folder)
        folder->addRegularFileWithContents(data, fileName);
    if (!folderName)
        return std::nullopt;
    const std::string path = folderName->empty() ? fileName : *folderName + "/" + fileName;
    // This table holds the path relative to the site's top, folder included, while
    // registerFileName stored the bare file name.
    m_resourceDictionary[imageKey] = path;
    return path;
}

// Copies a file into the site once, keyed by its source path. The first call decides the folder: a
// later call with another type still gets the first path.
std::optional<std::string> QXHTMLExport::addResourceToResourceFolder(int folderType,
                                                                     const std::string& currentFilePath) {
    if (auto found = m_resourceDictionary.find(currentFilePath); found != m_resourceDictionary.end())
        return found->second;
    std::error_code code;
    if (!std::filesystem::is_regular_file(currentFilePath, code)) {
        // Only paths that don't exist are reported as missing, each once. A folder is also
        // refused, but not listed.
        if (!std::filesystem::exists(currentFilePath, code) &&
            std::find(m_missingFiles.begin(), m_missingFiles.end(), currentFilePath) == m_missingFiles.end())
            m_missingFiles.push_back(currentFilePath);
        return std::nullopt;
    }
    platform::Data data = platform::Data::contentsOfFile(currentFilePath);
    std::string extension = std::filesystem::path(currentFilePath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".bmp")
        if (auto picture = platform::Image::withData(data))
            data = picture->pngRepresentation();
    auto folderName = getResourceFolder(folderType);
    auto* folder = folderWrapper(folderName.value_or(""));
    const std::string fileName =
        getNewUniqueFilename(std::filesystem::path(currentFilePath).filename().string(), false, FileNameLimit);
    registerFileName(currentFilePath, fileName);
    if (folder)
        folder->addRegularFileWithContents(data, fileName);
    if (!folderName)
        return std::nullopt;
    const std::string path = folderName->empty() ? fileName : *folderName + "/" + fileName;
    m_resourceDictionary[currentFilePath] = path;
    return path;
}

std::string QXHTMLExport::linkToFile(const std::string& path) {
    if (path.empty())
        return std::string();
    if (auto copied = addResourceToResourceFolder(1, path))
        return percentEncodedPath(*copied);
    return (path.starts_with('/') ? "file://" : "") + percentEncodedPath(path);
}

// Gives each page its file name and fixes the page order. An excluded branch takes its whole
// subtree with it, since children are queued only after that check. A preview stops after the
// first branch.
void QXHTMLExport::createMap(QXBranchNode* branch, bool preview, bool first) {
    // Depth first in document order, without recursion: maps can be deeper than the stack.
    std::vector<std::pair<QXBranchNode*, bool>> pending{{branch, first}};
    while (!pending.empty()) {
        auto [node, isFirst] = pending.back();
        pending.pop_back();
        if (!node || !node->includeInExport())
            continue;
        // The starting branch is named before the others and so gets "index.htm"; a later branch
        // whose title leads to the same name becomes "index1.htm".
        const std::string name =
            isFirst ? std::string("index.htm") : stringByReplacingInvalidCharacters(node->title()) + ".htm";
        registerFileName(node->uniqueId(), getNewUniqueFilename(name, false, FileNameLimit));
        m_pageOrder.push_back(node->uniqueId());
        if (preview)
            continue;
        const auto& children = node->branches();
        // The last entry pushed is the first taken, so children go on in reverse: for A and B, A
        // and everything below it are named before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(it->get(), false);
    }
}

// Also finds branches that are excluded from the export, since the index is built from all
// subbranches. Null means the id isn't at or below the exported branch.
QXBranchNode* QXHTMLExport::branchUnderRoot(const std::string& key) const {
    auto found = m_branchesById.find(key);
    return found == m_branchesById.end() ? nullptr : found->second;
}

// Runs one complete export into the caller's wrapper. Names, resources, missing files and page
// order start afresh, so results of an earlier run must be read before the next.
void QXHTMLExport::exportToHTMLForDocument(const std::shared_ptr<QXDocumentNode>& document, QXBranchNode* branch,
                                           platform::FileWrapper& site, bool isPreview,
                                           std::shared_ptr<QXLayoutNode> layout) {
    m_document = document;
    m_exportOptions = document ? document->optionsForName("export.html") : platform::PropertyValue::Dictionary();
    if (m_exportOptions.empty())
        m_exportOptions = defaultExportOptions();
    m_fileWrapperToExport = &site;
    m_layout = std::move(layout);
    m_htmlCookieName = CookieName;
    m_preview = isPreview;
    m_resourceDictionary.clear();
    m_missingFiles.clear();
    m_fileNameDictionary.clear();
    m_pageOrder.clear();
    m_fileNamesInUse.clear();
    m_rootNode = branch;
    m_branchesById.clear();
    if (branch) {
        m_branchesById[branch->uniqueId()] = branch;
        for (const auto& below : branch->allSubbranches())
            m_branchesById[below->uniqueId()] = below.get();
    }
    m_sitemapID.reset();
    // The image map's name is fixed: no page may take it.
    const bool siteMap =
        m_includeMapOptionEnabled && m_templateOptions && m_templateOptions->_IncludeSiteMapButton() && !isPreview;
    if (siteMap)
        m_fileNamesInUse.insert("_sitemap.htm");

    createMap(branch, isPreview, true);

    const std::string script = platform::Bundle::main().pathForResource("obj_embed_functions", "js", "Html");
    // The copy is already registered under its bundle path. This second, fixed key lets the script
    // be found without knowing that path.
    if (!script.empty())
        if (auto path = addResourceToResourceFolder(1, script))
            m_fileNameDictionary["script:obj_embed_functions"] = *path;
    const std::string blank = platform::Bundle::main().pathForResource("blank", "png", "Html/img");
    if (!blank.empty())
        addResourceToResourceFolder(2, blank);

    auto addPage = [&](const std::string& text, const std::string& name) {
        site.addRegularFileWithContents(platform::Data(text), name);
    };
    // The site map comes before the ordinary pages because their site map links need its id. It is
    // named after them, however: a branch already using "sitemap.htm" keeps it, and the site map
    // page becomes "sitemap1.htm".
    if (siteMap) {
        m_sitemapID = QXDocumentNode::generateUniqueId();
        registerFileName(*m_sitemapID, getNewUniqueFilename("sitemap.htm", false, FileNameLimit));
        const std::string imageMap = getHtmlSiteMapPageAsString();
        // The image map page is built first, as drawing it sets the picture size that the
        // surrounding page is given next.
        addPage(imageMap, "_sitemap.htm");
        addPage(getHtmlPageAsStringForNode(branch, true), m_fileNameDictionary.at(*m_sitemapID));
    }

    // Loops over a copy, so the iteration stays valid even if the member changes during rendering.
    // The name lookup can't fail, because createMap registers a name for each id it puts in the
    // order.
    for (const auto& key : std::vector<std::string>(m_pageOrder))
        if (auto* node = branchUnderRoot(key))
            addPage(getHtmlPageAsStringForNode(node, false), m_fileNameDictionary.at(key));
    // The wrapper is the caller's: nothing written later may reach it.
    m_fileWrapperToExport = nullptr;
}

// Adds an item for each exported direct child, with the branch id as link target. Titles are
// brought onto one line: "A\r\nB" becomes "A B".
void QXHTMLExport::insertSubbranchesForBranchNode(QXBranchNode* branch, QXPageItemGroupDef& barGroup) {
    if (!branch)
        return;
    for (const auto& child : branch->branches()) {
        if (!child->includeInExport())
            continue;
        std::string text;
        for (char c : child->title())
            if (c == '\n')
                text += ' ';
            else if (c != '\r')
                text += c;
        barGroup.createNewChildItem(child->uniqueId(), text);
    }
}

// Fills the shared template with one page's title, trail and links, renders it and clears it
// again. For the site map page, node still supplies the trail and links, but the titles come from
// the localized texts. Without a node, a template or an HTML page the result is empty.
std::string QXHTMLExport::getHtmlPageAsStringForNode(QXBranchNode* node, bool thisPageIsTheSiteMap) {
    if (!node || !m_pageGenerator)
        return {};
    QXBranchNode* topBranch = node->rootBranch();
    auto area = m_pageGenerator->contentArea();
    if (area) {
        // The trail belongs to the template and still holds the previous page's links. Walking
        // upwards and inserting at the front makes it read from the root down to this page.
        auto& trail = area->getWhereAmILocatorLinks();
        trail.clear();
        for (QXBranchNode* b = node; b; b = b->parentBranch()) {
            trail.insert(trail.begin(), QXWhereAmILocatorLink::linkWithLinkText(b->title(), b->uniqueId()));
            if (b == topBranch)
                break;
        }
    }
    if (auto htmlArea = std::dynamic_pointer_cast<QXHTMLContentArea>(area)) {
        htmlArea->setExport(this);
        htmlArea->setBranchNode(std::static_pointer_cast<QXBranchNode>(node->shared_from_this()));
    }

    auto page = m_pageGenerator->page();
    auto topBar = m_pageGenerator->topBar();
    auto leftBar = m_pageGenerator->leftBar();
    // A bar may start with a text item for the title; its navigation item is then the second
    // child, otherwise the first.
    auto navigation = [](const std::shared_ptr<QXBarDef>& bar) -> std::shared_ptr<QXPageItemDef> {
        if (!bar)
            return nullptr;
        const size_t position = dynamic_cast<QXTextDef*>(bar->childItemAtIndex(0).get()) ? 1 : 0;
        return bar->childItemAtIndex(position);
    };
    auto topGroup = std::dynamic_pointer_cast<QXPageItemGroupDef>(navigation(topBar));
    auto leftNavigation = navigation(leftBar);
    auto leftGroup = std::dynamic_pointer_cast<QXPageItemGroupDef>(leftNavigation);
    auto treeList = std::dynamic_pointer_cast<QXTreeListDef>(leftNavigation);
    auto levelList = std::dynamic_pointer_cast<QXLevelListDef>(leftNavigation);

    const std::string title = thisPageIsTheSiteMap ? localizedText("HTML_SITEMAP") : node->title();
    if (page)
        for (const auto& bar : {topBar, leftBar})
            if (bar)
                if (auto* text = dynamic_cast<QXTextDef*>(bar->childItemAtIndex(0).get()); text && !text->textIsFixed())
                    text->setText(title, false);

    // Collects entries for tree and level lists, which take a whole tree at once; groups get their
    // items directly. Entries added early, such as home and site map, stand before the branches.
    auto tree = std::make_shared<QXStringTree>();
    if (m_templateOptions && m_templateOptions->_IncludeHomeButton()) {
        const std::string home = localizedText("HTML_HOME");
        const std::string target = topBranch ? topBranch->uniqueId() : node->uniqueId();
        if (topBar && topBar->barCanHaveHomeLink() && topGroup)
            topGroup->createNewChildItem(target, home);
        // Unlike the site map link, the home link may go into both bars. A tree list gets no home
        // entry, but its branch tree is built from the top branch.
        if (leftBar && leftBar->barCanHaveHomeLink()) {
            if (leftGroup)
                leftGroup->createNewChildItem(target, home);
            else if (levelList)
                tree->addChildStr(home, target);
        }
    }
    if (m_includeMapOptionEnabled && m_templateOptions && m_templateOptions->_IncludeSiteMapButton()) {
        const std::string text = localizedText("HTML_SITEMAP");
        // A preview has no site map page, so its link gets the null id as target.
        const std::string target = m_sitemapID.value_or(kID_NULL_OBJECT);
        if (topBar && topBar->barCanHaveSiteMapLink() && topGroup)
            topGroup->createNewChildItem(target, text);
        else if (leftBar && leftBar->barCanHaveSiteMapLink()) {
            if (leftGroup)
                leftGroup->createNewChildItem(target, text);
            else if (treeList || levelList)
                tree->addChildStr(text, target);
        }
    }

    if (page) {
        const bool both = topBar && leftBar;
        if (topBar) {
            // With both bars, the top one lists the top branch's children and the left one follows
            // the current page. A lone top bar lists the current page's own children.
            if (topGroup && topBar->barCanHaveRegularLinks())
                insertSubbranchesForBranchNode(both ? topBranch : node, *topGroup);
            topBar->autoPositionChildItems();
        }
        if (leftBar) {
            if (leftGroup) {
                // On the top branch's page the left group would repeat the top bar's branch links,
                // so it gets none.
                if (!both || node != topBranch) {
                    // A page without children shows its parent's children, itself among them. At
                    // the root there is no parent, and the null is ignored by the callee.
                    if (leftBar->barCanHaveRegularLinks())
                        insertSubbranchesForBranchNode(node->branches().empty() ? node->parentBranch() : node,
                                                       *leftGroup);
                    leftBar->autoPositionChildItems();
                }
            } else if (treeList) {
                if (leftBar->barCanHaveRegularLinks())
                    tree->addChild(QXStringTree::stringTreeForNode(topBranch, -1));
                treeList->setTreeStrings(tree);
                treeList->autoPositionChildItems();
            } else if (levelList) {
                // Only the children of the level tree are taken over, not its root, so they line
                // up with the home and site map entries.
                if (leftBar->barCanHaveRegularLinks())
                    if (auto levels = QXStringTree::stringTreeForLevelListForNode(node))
                        for (const auto& entry : levels->children())
                            tree->addChild(entry);
                levelList->setTreeStrings(tree);
                levelList->autoPositionChildItems();
            }
        }
    }

    auto htmlPage = std::dynamic_pointer_cast<QXHTMLPage>(page);
    if (!htmlPage)
        return {};
    m_currentMainPage = std::make_unique<QXHTMLExportPageContainer>();
    m_currentMainPage->setPageId(node->uniqueId());
    htmlPage->autoPositionChildItems();
    htmlPage->setSiteMap(thisPageIsTheSiteMap);
    htmlPage->setSiteMapImageWidth(m_sitemapImageWidth, m_sitemapImageHeight);
    htmlPage->setPageTitle(thisPageIsTheSiteMap ? localizedText("SITEMAP") : node->title());
    std::string html = htmlPage->getHTMLAsString(*this);
    // The same template serves the next page, so this page's items are removed once the markup has
    // been taken.
    htmlPage->removeAllChildren();
    return html;
}

// Draws the map and, as side effects, sets the picture's size and the clickable areas. The node
// argument isn't used. Page names must be registered already, because the areas link to them.
std::optional<platform::Image> QXHTMLExport::createMindMapImageForNode(QXBranchNode*, platform::Point& outOffset) {
    if (!m_document)
        return std::nullopt;
    auto layout = m_layout;
    // The layout passed to the export comes first, then the document's own; if neither is a map
    // layout, the mind map is used.
    if (!layout)
        layout = m_document->layoutForName(QXDocumentNode::layoutNameForLayout(m_document->documentLayout()));
    if (!layout || !isMapLayout(layout->layoutName()))
        layout = m_document->layoutForName(QXLayoutMindMapName);
    auto context = QXLayoutContext::create(m_document, layout);
    context->performLayout();
    const platform::Rect bounds = context->cellsBounds().integral();
    // Shifts the map so that its bounds start at zero: an origin of (-300, -200) gives an offset
    // of (300, 200), in unscaled map units.
    outOffset = {-bounds.origin.x, -bounds.origin.y};
    const double pixels = std::max(1.0, bounds.size.width) * std::max(1.0, bounds.size.height);
    // Both sides shrink by the same factor, hence the square root: 16000 by 16000 is 256 million
    // pixels, four times the limit, so the scale is 0.5 and the picture 8000 by 8000.
    const double scale = pixels > MaximumSiteMapPixels ? std::sqrt(MaximumSiteMapPixels / pixels) : 1.0;
    m_sitemapImageWidth = static_cast<int>(bounds.size.width * scale);
    m_sitemapImageHeight = static_cast<int>(bounds.size.height * scale);
    auto bitmap = platform::BitmapImageRep::make(std::max(1, m_sitemapImageWidth), std::max(1, m_sitemapImageHeight));
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        // Scaling is set before the shift, so the offset counts in map units. The areas below
        // follow the same rule by adding the offset first and multiplying afterwards; change both
        // together.
        graphics->scale(scale, scale);
        graphics->translate(outOffset.x, outOffset.y);
        context->drawRect(bounds);
    }
    // The areas are found in the same laid-out map.
    std::string areas;
    for (const auto& key : m_pageOrder) {
        const std::string& name = m_fileNameDictionary.at(key);
        auto* branch = branchUnderRoot(key);
        if (!branch)
            continue;
        platform::Rect rect;
        if (auto* cell = context->branchCellForNode(branch))
            rect = cell->convertRectToCell(cell->bounds(), nullptr);
        rect = rect.offsetBy(outOffset.x, outOffset.y);
        const double x = rect.origin.x * scale, y = rect.origin.y * scale;
        const double w = rect.size.width * scale, h = rect.size.height * scale;
        // The map measures upwards from the bottom, HTML downwards from the top, so y is flipped.
        // With a height of 600, y 100 and h 50, the area runs from 450 to 500.
        const double H = m_sitemapImageHeight;
        areas += platform::format("<area target=\"_top\" shape=\"rect\" coords=\"%.0f,%.0f,%.0f,%.0f\" href=\"%s\" "
                                  "alt=\"%s\">",
                                  x, H - (y + h), x + w, H - y, escapedHTMLString(percentEncodedPath(name)).c_str(),
                                  escapedHTMLString(branch->title()).c_str());
    }
    m_siteMapAreas = areas;
    // Must stay after the loop above, which still asks the context for its cells.
    context->invalidate();
    platform::Image image(bitmap->size());
    image.addRepresentation(bitmap);
    return image;
}

// Builds the bare page with the picture and its image map. The picture must be made before the map
// element is written, since drawing it fills m_siteMapAreas.
std::string QXHTMLExport::getHtmlSiteMapPageAsString() {
    std::string html = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML>\n"
                       "<head><title></title>\n"
                       "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n</head>\n"
                       "<body style=\"PADDING:0px; MARGIN:0px\">\n";
    platform::Point offset;
    // Cleared first so that, if no picture can be made, areas of an earlier run don't end up in
    // the page.
    m_siteMapAreas.clear();
    std::string source;
    if (auto image = createMindMapImageForNode(m_rootNode, offset))
        source = addImage(*image, "sitemap.jpg", std::nullopt, 2).value_or("");
    html +=
        "<img usemap=\"#my_map\" alt=\"\" border=0 src=\"" + escapedHTMLString(percentEncodedPath(source)) + "\">\n";
    html += "<map name=\"my_map\">" + m_siteMapAreas + "</map>\n";
    return html + "</body>\n</HTML>\n";
}
