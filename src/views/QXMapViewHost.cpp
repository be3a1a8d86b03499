/*
 * Carries out the map's shared commands on branches: saving a picture to disk and attaching it,
 * adding a web link or a text note, and building the context menus. The picture command takes its
 * branch from the caller, while links and notes go to the selected branch. Each checks its input
 * before it touches the branch, so a failed or cancelled command leaves no half-made attachment
 * behind.
 */
#include "views/QXMapViewHost.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "utilities/HSHyperlinkPanel.h"

#include <cstdlib>
#include <filesystem>

// XDG_DOCUMENTS_DIR counts only as an absolute path; then comes Documents under HOME, and last the
// temporary directory. The folder is only named here, not created.
std::string QXMapViewHost::externalImagesFolder() {
    std::string documents;
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg == '/')
        documents = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        documents = std::string(home) + "/Documents";
    else
        documents = std::filesystem::temp_directory_path().string();
    return documents + "/Plexmora/ExternalImages";
}

// Separators and control characters go first, then leading dots and spaces, so "../a b" becomes
// "..a b" and then "a b". A name with nothing left, such as "...", gives the fallback.
std::string QXMapViewHost::safeFileNameComponent(const std::string& name, const std::string& fallback) {
    std::string result;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 32 && c != '/' && c != '\\' && c != 0x7f)
            result += c;
    while (!result.empty() && (result.front() == '.' || result.front() == ' '))
        result.erase(0, 1);
    if (result.size() > 200)
        result.resize(200);
    return result.empty() ? fallback : result;
}

// The file is written before the attachment is made, so a null result means that the branch is
// unchanged.
std::shared_ptr<QXReferenceNode> QXMapViewHost::addAttachmentImage(const platform::Image& image, QXBranchNode* branch,
                                                                   const std::string& name) {
    if (!branch)
        return nullptr;
    const platform::Data tiff = image.tiffRepresentation();
    if (tiff.size() == 0)
        return nullptr;
    const std::string folder = externalImagesFolder();
    std::error_code error;
    // The error code keeps this from throwing. Its value isn't read, because the directory test
    // that follows decides, and it also accepts a folder that was already there.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return nullptr;
    const std::string base = safeFileNameComponent(name, "Picture");
    // A new file every time: an existing one (perhaps another map's attachment) is never replaced.
    std::string path;
    // Tries "Picture.tiff", then "Picture 2.tiff", up to 9999. The link itself is examined, not
    // its target, so a dangling link also counts as taken. Clearing the path on each clash means
    // that an empty path after the loop tells that no name was free.
    for (int n = 1; n < 10000; ++n) {
        path = folder + "/" + base + (n == 1 ? "" : " " + std::to_string(n)) + ".tiff";
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            break;
        path.clear();
    }
    if (path.empty() || !tiff.writeToFile(path, true))
        return nullptr;
    auto attachment = branch->addAttachmentWithType(QXAttachmentPicture);
    attachment->setFilePath(path);
    // The title keeps the name as given, including characters that the file name had to drop.
    attachment->setTitle(name.empty() ? base : name);
    if (QXDocumentNode* document = branch->documentNode(); document && document->isDocumentPacked())
        attachment->packResource();
    return attachment;
}

// The user can change the address in the modal panel, so the link is read back from it afterwards.
// Cancelling or leaving it empty adds nothing.
void QXMapViewHost::addHyperlinkAttachmentWithURL(const std::string& url) {
    QXBranchNode* branch = selectedBranch();
    if (!branch)
        return;
    HSHyperlinkPanel panel;
    if (panel.showModalHyperlinkPanelWithURL(url) != HSHyperlinkPanel::OKTag)
        return;
    auto link = panel.link();
    if (!link || link->empty())
        return;
    auto attachment = branch->addAttachmentWithType(QXAttachmentWeb);
    // Without a label the link is its own title, and if no target reference can be made from it,
    // the plain link is stored.
    attachment->setTitle(panel.label().empty() ? *link : panel.label());
    attachment->setTargetRef(QXReferenceNode::targetRefWithLocationReference(QXTargetURL, *link).value_or(*link));
}

// Returns null when no branch is selected.
std::shared_ptr<QXReferenceNode> QXMapViewHost::addTextNoteWithString(const std::string& text) {
    QXBranchNode* branch = selectedBranch();
    if (!branch)
        return nullptr;
    auto note = branch->addTextnote();
    note->setTextString(text);
    return note;
}

// The name picks the entries, and an unknown name gives null rather than an empty menu. Titles are
// localized, while the action strings are passed on as they are.
std::shared_ptr<platform::Menu> QXMapViewHost::defaultContextMenuNamed(const std::string& name) {
    using platform::Menu;
    using platform::MenuItem;
    auto menu = std::make_shared<Menu>(name);
    auto add = [&](const char* title, const char* action) {
        menu->addItemWithTitle(platform::localizedString(title), action);
    };
    // Appends to the same menu as add, so the order of the calls below is the order of the
    // entries. The root and branch menus share it and so get the same tags.
    auto addIcons = [&] {
        auto icons = menu->addItemWithTitle(platform::localizedString("Icons"));
        icons->setTag(1000);
        auto iconsMenu = std::make_shared<Menu>("Icons");
        icons->setSubmenu(iconsMenu);
        // The icons picker beside the branch, so that the submenu also adds icons.
        iconsMenu->addItemWithTitle(platform::localizedString("Add Icon…"), "showIcons:");
        auto remove = iconsMenu->addItemWithTitle(platform::localizedString("Remove Icon"));
        remove->setTag(2000);
        remove->setSubmenu(std::make_shared<Menu>("Remove Icon"));
        iconsMenu->addItemWithTitle(platform::localizedString("Remove All Icons"), "removeIcon:")->setTag(-1);
    };
    if (name == "rootMenu") {
        add("Add Sub-branch", "addSubbranch:");
        add("Add Root Branch", "addRootBranch:");
        menu->addItem(MenuItem::separatorItem());
        addIcons();
        menu->addItem(MenuItem::separatorItem());
        add("Delete", "removeSelectedNodes:");
    } else if (name == "branchMenu" || name == "outlineContextMenu") {
        add("Add Branch", "addBranch:");
        add("Add Sub-branch", "addSubbranch:");
        add("Add Pre-branch", "addPrebranch:");
        menu->addItem(MenuItem::separatorItem());
        addIcons();
        menu->addItem(MenuItem::separatorItem());
        add("Delete", "removeSelectedNodes:");
    } else if (name == "attachmentMenu") {
        add("Delete", "removeSelectedNodes:");
    } else if (name == "documentMenu") {
        add("Add Root Branch", "addRootBranch:");
    } else {
        return nullptr;
    }
    return menu;
}
