/*
 * Finds the bytes behind a target and moves them between the disk and the document's package.
 * Reading goes by location, and a file that has moved is searched for beside the document. Packing
 * replaces a file or media target with a package entry, and unpacking does the reverse; both end
 * in setTargetRef(), which brings undo, entry retention and folder registration along. Bytes that
 * must leave the document with a node travel in its saved data.
 */
#include "model/QXReferenceNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXDocumentServices.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

#include <filesystem>

namespace {

const std::string PackedPrefix = "local:Resources/";

std::optional<platform::Data> mappedFile(const std::string& path) {
    bool isDirectory = false;
    if (path.empty() || !platform::FileManager::defaultManager().fileExists(path, &isDirectory) || isDirectory)
        return std::nullopt;
    platform::Data data;
    if (!platform::Data::readFile(path, data, true))
        return std::nullopt;
    return data;
}

} // namespace

std::optional<platform::Data> QXReferenceNode::targetData() const {
    const std::string target = targetRef();
    // Only the first colon splits: "file:/a:b" gives "/a:b", and a target without a colon is taken
    // whole.
    const std::string value = target.substr(target.find(':') == std::string::npos ? 0 : target.find(':') + 1);
    switch (targetLocation()) {
    case QXTargetMMC:
        if (auto path = services().mediaItemFilePath(value))
            return mappedFile(*path);
        return std::nullopt;
    case QXTargetLocal:
        // "local:" alone, as a damaged file may hold it, names no entry.
        if (value.empty())
            return std::nullopt;
        if (documentNode())
            return services().dataNamed(value);
        // Away from a document the bytes come from the node's saved data. They are copied into the
        // result before saved goes out of scope.
        if (const auto saved = QXNode::dependedResources(); saved.count(QXSavedResourceDataKey))
            if (auto* bytes = std::get_if<platform::Data>(&saved.at(QXSavedResourceDataKey)))
                return *bytes;
        return std::nullopt;
    case QXTargetFile:
        return mappedFile(locateFileWithPath(value));
    default:
        return std::nullopt;
    }
}

// The path comes back unchanged when nothing is found, so a result is no proof that the file
// exists.
std::string QXReferenceNode::locateFileWithPath(const std::string& path) const {
    auto& files = platform::FileManager::defaultManager();
    if (path.empty() || files.fileExists(path) || !documentNode())
        return path;
    const std::filesystem::path folder = std::filesystem::path(documentNode()->workingPath()).parent_path();
    if (folder.empty())
        return path;
    if (!path.starts_with("/"))
        if (auto joined = (folder / path).string(); files.fileExists(joined))
            return joined;
    const std::filesystem::path given(path);
    std::vector<std::string> components;
    for (const auto& component : given.relative_path())
        components.push_back(component.string());
    // Drops leading folders one at a time, so the longest matching tail wins. With the document in
    // "/docs", "/old/img/a.png" is tried as "/docs/old/img/a.png", "/docs/img/a.png" and
    // "/docs/a.png". The components come from relative_path() because appending an absolute path
    // would replace the folder.
    for (size_t first = 0; first < components.size(); ++first) {
        std::filesystem::path tail = folder;
        for (size_t i = first; i < components.size(); ++i)
            tail /= components[i];
        if (files.fileExists(tail.string()))
            return tail.string();
    }
    return path;
}

void QXReferenceNode::packResource() {
    QXDocumentNode* document = documentNode();
    if (!document)
        return;
    const std::string target = targetRef();
    const std::string value = target.substr(target.find(':') == std::string::npos ? 0 : target.find(':') + 1);
    std::string path;
    if (targetLocation() == QXTargetFile) {
        if (packAsReference())
            return;
        path = locateFileWithPath(value);
    } else if (targetLocation() == QXTargetMMC) {
        auto item = services().mediaItemFilePath(value);
        if (!item)
            return;
        path = *item;
    } else {
        return;
    }
    auto data = mappedFile(path);
    if (!data)
        return;
    constexpr size_t largestPackedFile = 104857600;
    // The limit is 100 * 1024 * 1024 bytes, and a file of exactly that size is still packed. Media
    // items are not limited here. Setting the flag makes later calls return before the file is
    // read again.
    if (targetLocation() == QXTargetFile && data->size() > largestPackedFile) {
        platform::log("Attachment " + path + " can not be stored within the document: it exceeds 100 Mb.");
        setPackAsReference(true);
        return;
    }
    setTargetRef(document->addInternalResourcePreferedName(*data, std::filesystem::path(path).filename().string()));
}

void QXReferenceNode::unpackResource() {
    QXDocumentNode* document = documentNode();
    if (!document || document->isDocumentPacked() || targetLocation() != QXTargetLocal)
        return;
    const std::string target = targetRef();
    if (QXDocumentNode::isInternalResource(target)) {
        const std::string& folder = document->pathForExtractingInternalResources();
        // Only the entry's own name is used, so nothing is written outside the folder.
        const std::string name = std::filesystem::path(target).filename().string();
        auto data = document->internalResourceForName(name);
        if (folder.empty()) {
            platform::log("Path for extracting not found");
        } else if (data && !name.empty() && name != "." && name != "..") {
            const std::string path = (std::filesystem::path(folder) / name).string();
            // The target changes only after the file is written, since setTargetRef() releases the
            // package entry.
            if (data->writeToFile(path, true))
                setTargetRef("file:" + path);
        }
    }
    setExternalPath({});
}

QXSavedData QXReferenceNode::dependedResources() const {
    // The copy constructor and detachFromDocumentNode() use this result to keep packed bytes with
    // a node that has no document. A missing entry gives an empty result.
    if (!documentNode())
        return QXNode::dependedResources();
    QXSavedData resources;
    if (targetRef().starts_with(PackedPrefix))
        if (auto bytes = services().dataNamed(targetRef().substr(std::string("local:").size())))
            resources[QXSavedResourceDataKey] = *bytes;
    return resources;
}
