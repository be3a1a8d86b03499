/*
 * Moves linked files into a document's package and back out. packDocument and
 * unpackDocumentWithFolder both end in saveWithOptions, which sets the node's save options and
 * packed state before the save, since the save is what moves the files. unpackResourcesToFolder
 * copies the packed files out and leaves the document as it is, while importUnpackedDocument packs
 * a node that belongs to no document yet. A reference that must stay a link is flagged with
 * setPackAsReference for the length of one write and gets its old state back afterwards.
 */
#include "document/QXDocument.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

// The file a "file:" reference locates; empty for other targets.
std::string linkedPath(QXReferenceNode& reference) {
    if (reference.targetLocation() != QXTargetFile)
        return {};
    // The scheme is cut off at the first colon: "file:images/a.png" gives "images/a.png". Without
    // a colon, find returns npos, npos + 1 wraps to 0, and the whole text is used.
    const std::string target = reference.targetRef();
    return reference.locateFileWithPath(target.substr(target.find(':') + 1));
}

// weakly_canonical resolves the part of the path that exists and tidies the rest, so a path to a
// missing file can be compared too. On an error the path comes back unchanged.
std::string normalized(const std::string& path) {
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Whether the path lies inside the folder (after resolving "..", links and the like).
bool isInside(const std::string& path, const std::string& folder) {
    // With no folder nothing counts as inside, so a silent import of a node without a working path
    // keeps the files it locates as links.
    if (folder.empty())
        return false;
    const auto file = std::filesystem::path(normalized(path));
    const auto base = std::filesystem::path(normalized(folder));
    // The comparison goes by path component, not by character: "/a/bc/x" is not inside "/a/b",
    // because "bc" differs from "b". The path is inside when the folder's components run out
    // first, and the folder itself also counts.
    auto [end, ignored] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    (void)ignored;
    return end == base.end();
}

// Asks with the texts of the keys; true for the first button.
bool confirmed(const std::string& messageKey, const std::string& detailKey, const std::string& buttonKey) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(messageKey));
    alert->setInformativeText(platform::localizedString(detailKey));
    alert->addButtonWithTitle(platform::localizedString(buttonKey));
    alert->addButtonWithTitle(platform::localizedString("Cancel"));
    return alert->runModal() == platform::AlertFirstButtonReturn;
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

// Lists regular files that exist now, in the order of their first reference. Duplicates are found
// by the path as located, so two spellings of one file stay two entries.
std::vector<std::string> QXDocument::linkedFiles() {
    std::vector<std::string> files;
    if (!m_documentNode)
        return files;
    for (auto& reference : m_documentNode->externalResources()) {
        auto path = linkedPath(*reference);
        std::error_code error;
        if (!path.empty() && std::filesystem::is_regular_file(path, error) &&
            std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    return files;
}

// With no node, or a document already packed, there is nothing to do: the result is true and no
// file is written. An empty path saves to the document's own file, any other path is a save under
// a new name.
bool QXDocument::packDocument(const std::vector<std::string>& chosen, const std::string& path, platform::Error* error) {
    if (!m_documentNode || m_documentNode->isDocumentPacked())
        return true;
    const std::string target = path.empty() ? fileURL() : path;
    if (target.empty()) {
        platform::setError(error, errorWithFailureReason("The document has no file to save to."));
        return false;
    }
    // Both sides of the comparison go through normalized, so a chosen file is found even if the
    // reference reaches it by a link or by "..".
    std::set<std::string> wanted;
    for (auto& file : chosen)
        wanted.insert(normalized(file));
    // Files nobody chose stay links for this save.
    std::vector<std::shared_ptr<QXReferenceNode>> keptAsLinks;
    for (auto& reference : m_documentNode->externalResources()) {
        // A reference already flagged is passed over and stays out of keptAsLinks, otherwise the
        // reset after the save would clear a flag that was set before.
        if (!reference->packAsReference() && !wanted.count(normalized(linkedPath(*reference)))) {
            reference->setPackAsReference(true);
            keptAsLinks.push_back(reference);
        }
    }
    bool saved = saveWithOptions(QXDocumentNode::SavePackLinkedFiles, true, target, !path.empty(), error);
    for (auto& reference : keptAsLinks)
        reference->setPackAsReference(false);
    return saved;
}

// Callers must have checked that there is a node and that its packed state is the opposite of the
// one passed in; the way back after a failed save rests on that.
bool QXDocument::saveWithOptions(uint32_t options, bool packed, const std::string& target, bool saveAs,
                                 platform::Error* error) {
    m_documentNode->setSaveOptions(options);
    m_documentNode->setDocumentPacked(packed);
    updateChangeCount(platform::DocumentChangeType::Done);
    bool saved = saveToURL(target, QXPlexmoraDocumentType,
                           saveAs ? platform::SaveOperationType::SaveAs : platform::SaveOperationType::Save, error);
    m_documentNode->setSaveOptions(0);
    if (!saved) {
        // Both callers come here from the opposite state, so !packed is the state before the call.
        m_documentNode->setDocumentPacked(!packed);
        return false;
    }
    // Undo steps from before the save are dropped, so undo cannot step back across a change of the
    // packed state.
    undoManager().removeAllActions();
    return true;
}

bool QXDocument::unpackDocumentWithFolder(const std::string& folder, const std::string& path, platform::Error* error) {
    if (!m_documentNode || !m_documentNode->isDocumentPacked() || !isFolder(folder)) {
        platform::setError(error, errorWithFailureReason("Resource folder not found."));
        return false;
    }
    const std::string target = path.empty() ? fileURL() : path;
    if (target.empty()) {
        platform::setError(error, errorWithFailureReason("The document has no file to save to."));
        return false;
    }
    // The folder has to be known before the save starts, because the packed files are written out
    // during that save.
    m_documentNode->setPathForExtractingInternalResources(folder);
    return saveWithOptions(QXDocumentNode::SaveWriteOutPackedFiles, false, target, !path.empty(), error);
}

// A resource without data or without a usable name is skipped, and a failed write is only logged.
// True therefore means that the resources were gone through, not that each one was written.
bool QXDocument::unpackResourcesToFolder(const std::string& folder, platform::Error* error) {
    // Creating a file in a folder takes both write and search permission, hence W_OK together with
    // X_OK.
    if (!isFolder(folder) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        platform::setError(error,
                           errorWithFailureReason("Resource folder not found. Choose another folder and try again."));
        return false;
    }
    auto resources =
        m_documentNode ? m_documentNode->internalResources() : decltype(m_documentNode->internalResources()){};
    if (resources.empty()) {
        platform::setError(
            error, errorWithFailureReason(
                       "Unpacking of resources is impossible. The document doesn't contain internal resources."));
        return false;
    }
    std::set<std::string> written;
    for (auto& resource : resources) {
        auto data = resource->targetData();
        if (!data)
            continue;
        const std::string target = resource->targetRef();
        // Only the entry's last name is used: nothing is written outside the folder.
        std::filesystem::path name = std::filesystem::path(target.substr(target.find(':') + 1)).filename();
        // A target ending in a slash has no last name, and ".." would name the folder's parent.
        if (name.empty() || name == "." || name == "..")
            continue;
        auto path = std::filesystem::path(folder) / name;
        // A file already in the folder is kept. If "a.png" is taken, "a_001.png" is tried, then
        // "a_002.png"; each try starts from the original name, so suffixes do not pile up.
        for (int number = 1; written.count(path.string()) || std::filesystem::exists(path); ++number) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "_%03d", number);
            path = std::filesystem::path(folder) / (name.stem().string() + suffix + name.extension().string());
        }
        platform::Error writeError;
        if (!data->writeToFile(path.string(), false, &writeError)) {
            platform::log("File " + path.filename().string() + " has not been written. Error " +
                          writeError.localizedDescription());
            continue;
        }
        written.insert(path.string());
    }
    return true;
}

// Picks the references whose file exists but cannot be read by this process. Missing files are not
// reported.
std::vector<std::shared_ptr<QXReferenceNode>>
QXDocument::blockedResources(const std::vector<std::shared_ptr<QXReferenceNode>>& references) {
    std::vector<std::shared_ptr<QXReferenceNode>> blocked;
    for (auto& reference : references) {
        auto path = linkedPath(*reference);
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error) && ::access(path.c_str(), R_OK) != 0)
            blocked.push_back(reference);
    }
    return blocked;
}

// Declining a question returns null and leaves the error untouched, which tells it apart from a
// failure to pack. A node without external resources is returned itself, otherwise the result is a
// new node.
std::shared_ptr<QXDocumentNode> QXDocument::importUnpackedDocument(std::shared_ptr<QXDocumentNode> node, bool silent,
                                                                   platform::Error* error) {
    if (!node)
        return nullptr;
    auto external = node->externalResources();
    if (!silent && !external.empty() &&
        !confirmed("Open&Pack_Alert_Message", "Open&Pack_Alert_Description", "Open&Pack_Alert_Button"))
        return nullptr;
    if (!external.empty() && !blockedResources(external).empty() &&
        !confirmed("ResourcesNotAccessible_Alert_Message", "ResourcesNotAccessible_Alert_Description",
                   "ResourcesNotAccessible_Alert_Button"))
        return nullptr;
    node->setSaveOptions(QXDocumentNode::SavePackLinkedFiles);
    node->setDocumentPacked(true);
    if (external.empty())
        return node;
    // A file the imported document names elsewhere on this computer is not copied in unasked.
    const auto source = node->workingPath();
    const auto folder = source.empty() ? std::string() : std::filesystem::path(source).parent_path().string();
    std::vector<std::shared_ptr<QXReferenceNode>> keptAsLinks;
    if (silent)
        for (auto& reference : external) {
            const auto path = linkedPath(*reference);
            if (!reference->packAsReference() && !path.empty() && !isInside(path, folder)) {
                reference->setPackAsReference(true);
                keptAsLinks.push_back(reference);
            }
        }
    // The package is built in memory and read back below, so the returned node comes from the
    // packed data and the node passed in gets its reference flags back.
    auto data = node->zipData(error);
    node->setSaveOptions(0);
    for (auto& reference : keptAsLinks)
        reference->setPackAsReference(false);
    if (!data)
        return nullptr;
    platform::Error local;
    auto packed = QXDocumentNode::withZipData(*data, &local);
    if (!packed || !local.domain.empty()) {
        platform::setError(error, local);
        return nullptr;
    }
    // The new node was made from bytes alone and knows no file, so it takes over the path of the
    // node it came from.
    packed->setWorkingPath(source);
    return packed;
}
