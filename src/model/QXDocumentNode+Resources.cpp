// The references that packing and unpacking walk, the additional-folders information (the option set
// "additional_folders") and the resource addresses a converter asks for while it exports the document.
#include "model/QXDocumentNode.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXIconNode.h"
#include "model/QXPictureNode.h"

#include "platform/foundation/FileManager.h"
#include "utilities/NSStingUUID.h"

#include <algorithm>
#include <filesystem>

using platform::PropertyValue;

namespace {

// Custom icons as the icon library knows them.
class StorageIconSource : public QXDocumentNode::CustomIconSource {
public:
    explicit StorageIconSource(QXIconsStorage& storage) : m_storage(storage) {}
    bool isCustomIconName(const std::string& name) const override { return m_storage.isCustomIconName(name); }
    std::optional<IconData> customIconData(const std::string& name) const override {
        std::string type;
        auto data = m_storage.loadDataIconForFileName(name, &type);
        if (!data)
            return std::nullopt;
        return IconData{*data, type};
    }

private:
    // Not owned: the storage must outlive this object, which internalResources() creates for the
    // length of one call.
    QXIconsStorage& m_storage;
};

constexpr const char* FileScheme = "file:";
constexpr const char* MediaScheme = "mmc:";
constexpr const char* MediaFolderPrefix = "$MMCDIR";
constexpr const char* BranchIconsPrefix = "qxcvt://BranchIcons/";

std::string withoutTrailingSlashes(std::string path) {
    // The size check keeps the root: "/a/b//" becomes "/a/b", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// "/a/b" gives "b" and "/a"; "b" gives "b" and "".
std::pair<std::string, std::string> splitLastComponent(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {path, {}};
    return {path.substr(slash + 1), path.substr(0, slash)};
}

// Gives null for a missing key or a value of another kind. The pointer leads into the dictionary,
// so copy the string before erasing its entry.
const std::string* stringAt(const PropertyValue::Dictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.isString() ? &found->second.stringValue() : nullptr;
}

// Looks up without inserting, unlike dictionaryAt(), so a mere check leaves the information
// unchanged.
PropertyValue::Dictionary* folderEntry(PropertyValue::Dictionary& info, const std::string& key) {
    auto found = info.find(key);
    return found != info.end() && found->second.isDictionary() ? &found->second.mutableDictionary() : nullptr;
}

// The container under the key; a value of another kind (a damaged file) is replaced by an empty one.
PropertyValue::Array& arrayAt(PropertyValue::Dictionary& dictionary, const std::string& key) {
    // The lookup inserts a missing key, so the caller gets a container it can write to in that
    // case too.
    auto& value = dictionary[key];
    if (!value.isArray())
        value = PropertyValue::Array();
    return value.mutableArray();
}

PropertyValue::Dictionary& dictionaryAt(PropertyValue::Dictionary& dictionary, const std::string& key) {
    auto& value = dictionary[key];
    if (!value.isDictionary())
        value = PropertyValue::Dictionary();
    return value.mutableDictionary();
}

bool isFolderPath(PropertyValue::Dictionary& info, const std::string& key, const std::string& folder) {
    auto* entry = folderEntry(info, key);
    // An exact string comparison, so the caller has to strip trailing slashes from the folder
    // first.
    const std::string* path = entry ? stringAt(*entry, "path") : nullptr;
    return path && *path == folder;
}

bool isRegularFilePath(const std::string& path) {
    bool isDirectory = false;
    // True only for something that exists and is not a directory.
    return platform::FileManager::defaultManager().fileExists(path, &isDirectory) && !isDirectory;
}

} // namespace

// Collects attachments only, and an attachment shared by several branches appears once for each of
// them.
std::vector<std::shared_ptr<QXReferenceNode>> QXDocumentNode::externalResources() {
    std::vector<std::shared_ptr<QXReferenceNode>> resources;
    for (const auto& branch : allBranches())
        for (const auto& attachment : branch->attachments())
            if (attachment->targetLocation() == QXTargetFile)
                resources.push_back(attachment);
    return resources;
}

// Gathers local attachments, local pictures and custom icons in branch order. The query can change
// the document, as a custom icon without an item gets one made here.
std::vector<std::shared_ptr<QXReferenceNode>> QXDocumentNode::internalResources() {
    StorageIconSource storageSource(*iconStorage());
    // A source set on the document takes the place of the icon storage altogether.
    const CustomIconSource& icons = m_customIconSource ? *m_customIconSource : storageSource;
    std::vector<std::shared_ptr<QXReferenceNode>> resources;
    auto take = [&resources](std::shared_ptr<QXReferenceNode> reference) {
        // Drops null references and repeats of the same object, so an icon used on several
        // branches is listed once when they share its item.
        if (reference && std::find(resources.begin(), resources.end(), reference) == resources.end())
            resources.push_back(std::move(reference));
    };
    // Icon items may be made below, which changes nothing of the branch list walked here.
    const auto branches = allBranches();
    for (const auto& branch : branches) {
        for (const auto& attachment : branch->attachments())
            if (attachment->targetLocation() == QXTargetLocal)
                take(attachment);
        if (const auto& picture = branch->picture(); picture && picture->targetLocation() == QXTargetLocal)
            take(picture);
        for (const auto& name : branch->icons()) {
            if (!icons.isCustomIconName(name))
                continue;
            std::shared_ptr<QXReferenceNode> item = iconItemForId(name);
            // Only a missing item needs the image data. Without data the item stays null and
            // take() ignores it.
            if (!item)
                if (auto data = icons.customIconData(name))
                    item = addIconNameImageDataTypeInfo(name, data->data, data->type);
            take(item);
        }
    }
    return resources;
}

// Returns the short key under which a folder is listed, adding the folder if needed. With "/x/img"
// listed as "img", adding "/y/img" finds "img" taken by another path, puts the parent in front and
// lists "y/img".
std::optional<std::string> QXDocumentNode::addAdditionalFolderFoldersInfo(const std::string& folderPath,
                                                                          PropertyValue::Dictionary* info) {
    if (!info)
        return std::nullopt;
    auto& list = arrayAt(*info, QXAdditionalFoldersListKey);
    const std::string folder = withoutTrailingSlashes(folderPath);
    auto listed = [&list](const std::string& key) {
        return std::any_of(list.begin(), list.end(),
                           [&key](const PropertyValue& item) { return item.isString() && item.stringValue() == key; });
    };
    // Searches by path first, because a folder may be listed under a longer key than its last
    // component.
    for (const auto& key : list)
        if (key.isString() && isFolderPath(*info, key.stringValue(), folder))
            return key.stringValue();
    auto [candidate, rest] = splitLastComponent(folder);
    while (listed(candidate)) {
        if (isFolderPath(*info, candidate, folder) || rest.empty() || rest == "/")
            return candidate;
        auto [component, parent] = splitLastComponent(rest);
        candidate = component + "/" + candidate;
        rest = parent;
    }
    // The key goes into the list and also names the folder's own dictionary in the same
    // information; both must be added and removed together.
    list.push_back(candidate);
    (*info)[candidate] = PropertyValue::Dictionary{{"path", folder}};
    return candidate;
}

void QXDocumentNode::removeAdditionalFolderFoldersInfo(const std::string& key, PropertyValue::Dictionary* info) {
    if (!info)
        return;
    // Both halves of the registration go. Other folders keep their keys, so "y/img" is not
    // shortened when "img" is removed.
    if (auto found = info->find(QXAdditionalFoldersListKey); found != info->end() && found->second.isArray())
        std::erase(found->second.mutableArray(), PropertyValue(key));
    info->erase(key);
}

// Records the file under its folder and returns its address there: "/docs/img/a.png" gives
// "img/a.png" when the folder's key is "img". The full path, not this address, is what the lists
// and references store.
std::optional<std::string> QXDocumentNode::addAdditionalFolderForFilePathDataRefIdFoldersInfo(
    const std::string& path, const std::optional<platform::Data>& data, const std::string& refId,
    PropertyValue::Dictionary* info) {
    if (!info)
        return std::nullopt;
    auto [name, folder] = splitLastComponent(path);
    // The split leaves no folder for a file directly under the root, so "/" is put in. The result
    // can be dereferenced because only a null info gives nullopt.
    std::string key = *addAdditionalFolderFoldersInfo(folder.empty() ? "/" : folder, info);
    auto& entry = dictionaryAt(*info, key);
    auto& files = arrayAt(entry, "files");
    // Adding the same path again lists it once, while data and reference given with it replace the
    // earlier values.
    if (std::find(files.begin(), files.end(), PropertyValue(path)) == files.end())
        files.push_back(path);
    if (data)
        dictionaryAt(entry, "datas")[path] = *data;
    if (!refId.empty())
        dictionaryAt(*info, QXAdditionalFoldersReferencesKey)[refId] = path;
    return key + "/" + name;
}

// Takes a path, a reference identifier or both. A given path wins, and the identifier supplies the
// path only when that is empty; its reference entry is erased either way.
void QXDocumentNode::removeAdditionalFolderForFilePathRefIdFoldersInfo(const std::string& filePath,
                                                                       const std::string& refId,
                                                                       PropertyValue::Dictionary* info) {
    if (!info)
        return;
    std::string path = filePath;
    if (!refId.empty())
        if (auto found = info->find(QXAdditionalFoldersReferencesKey);
            found != info->end() && found->second.isDictionary()) {
            auto& references = found->second.mutableDictionary();
            if (const std::string* referenced = path.empty() ? stringAt(references, refId) : nullptr)
                path = *referenced;
            // Erased only after the path was copied, because the pointer above leads into this
            // entry.
            references.erase(refId);
        }
    if (path.empty())
        return;
    std::string folder = splitLastComponent(path).second;
    // The adding function doubles as the lookup of the key. If it has to list an unknown folder
    // for this, the new entry has no files and is not selected, so the check at the end takes it
    // out again.
    std::string key = *addAdditionalFolderFoldersInfo(folder.empty() ? "/" : folder, info);
    auto& entry = dictionaryAt(*info, key);
    auto& files = arrayAt(entry, "files");
    std::erase(files, PropertyValue(path));
    auto selected = entry.find("selected");
    // A missing value or one that is not a number counts as not selected.
    const bool isSelected = selected != entry.end() && selected->second.isNumber() && selected->second.boolValue();
    // A selected folder stays listed even after its last file has gone.
    if (files.empty() && !isSelected)
        removeAdditionalFolderFoldersInfo(key, info);
}

std::string QXDocumentNode::addAdditionalFolder(const std::string& folder) {
    // The information passed is the document's own and never null, so this and the wrappers below
    // can dereference the result.
    return *addAdditionalFolderFoldersInfo(folder, &additionalFolders());
}

void QXDocumentNode::removeAdditionalFolder(const std::string& key) {
    removeAdditionalFolderFoldersInfo(key, &additionalFolders());
}

std::string QXDocumentNode::addAdditionalFolderForFilePath(const std::string& path) {
    return *addAdditionalFolderForFilePathDataRefIdFoldersInfo(path, std::nullopt, {}, &additionalFolders());
}

std::string QXDocumentNode::addAdditionalFolderForFilePathRefId(const std::string& path, const std::string& refId) {
    return *addAdditionalFolderForFilePathDataRefIdFoldersInfo(path, std::nullopt, refId, &additionalFolders());
}

void QXDocumentNode::removeAdditionalFolderForFilePath(const std::string& path) {
    // With no identifier the stored references are left untouched.
    removeAdditionalFolderForFilePathRefIdFoldersInfo(path, {}, &additionalFolders());
}

void QXDocumentNode::removeAdditionalFolderForReferenceId(const std::string& refId) {
    // The empty path makes the removal take it from the stored reference; an unknown identifier
    // changes nothing.
    removeAdditionalFolderForFilePathRefIdFoldersInfo({}, refId, &additionalFolders());
}

void QXDocumentNode::removeTemporaryFiles() {
    for (auto& path : m_temporaryFiles) {
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that is already gone does not
        // stop the loop. The list is cleared whatever the outcome.
        std::filesystem::remove(path, ignored);
    }
    m_temporaryFiles.clear();
}

// Turns an address into a path by its prefix and returns it unchanged if no prefix matches. Branch
// icons are written to temporary files, which stay until removeTemporaryFiles() is called.
std::optional<std::string> QXDocumentNode::pathForResourceContext(const std::string& address,
                                                                  const ResourceContext& context) {
    if (address.starts_with(FileScheme)) {
        const std::string rest = address.substr(std::char_traits<char>::length(FileScheme));
        if (isRegularFilePath(rest))
            return rest;
        // The file is not at its stated place, so it is sought beside the input file with ever
        // longer tails of its path. For input "/in/map" and "/old/pics/a.png" it tries
        // "/in/a.png", "/in/pics/a.png" and "/in/old/pics/a.png".
        if (auto input = context.inputFilePath()) {
            const std::filesystem::path folder = std::filesystem::path(*input).parent_path();
            std::vector<std::string> components;
            // The root is left out, because joining an absolute path to the folder would replace
            // the folder.
            for (const auto& component : std::filesystem::path(rest).relative_path())
                components.push_back(component.string());
            std::filesystem::path tail;
            for (auto component = components.rbegin(); component != components.rend(); ++component) {
                // The first component is taken alone, since joining it with an empty path would
                // add a trailing slash.
                tail = tail.empty() ? std::filesystem::path(*component) : std::filesystem::path(*component) / tail;
                if (std::string candidate = (folder / tail).string(); isRegularFilePath(candidate))
                    return candidate;
            }
        }
        // Nothing was found, so the stated path is returned although no regular file is there.
        return rest;
    }
    std::string media = address;
    if (address.starts_with(MediaFolderPrefix)) {
        auto converted = context.mmcPathFromWindowsPath(address);
        // A conversion that fails or gives another kind of address returns the original one.
        if (!converted || !converted->starts_with(MediaScheme))
            return address;
        media = *converted;
    }
    // Tests the converted value, so both address forms end in the same media lookup.
    if (media.starts_with(MediaScheme))
        return context.filePathOfMediaItem(media.substr(std::char_traits<char>::length(MediaScheme)));
    if (address.starts_with(BranchIconsPrefix)) {
        auto image = context.iconForName(address.substr(std::char_traits<char>::length(BranchIconsPrefix)));
        if (!image)
            return std::nullopt;
        const std::string type = context.missingImageMimeType().value_or(std::string());
        // PNG is used when the context names no type or one not matched below. Extension and file
        // type must be changed together.
        std::string extension = "png";
        auto fileType = platform::Image::FileType::PNG;
        if (type == "image/jpg") {
            extension = "jpg";
            fileType = platform::Image::FileType::JPEG;
        } else if (type == "image/tiff" || type == "image/tif") {
            extension = "tif";
            fileType = platform::Image::FileType::TIFF;
        }
        // A fresh identifier in the name keeps exports of the same icon from overwriting each
        // other.
        const std::string path = (std::filesystem::temp_directory_path() / (::uniqueId() + "." + extension)).string();
        platform::Data data = image->representationUsingType(fileType);
        if (data.empty() || !data.writeToFile(path))
            return std::nullopt;
        // Remembered only once the write has succeeded.
        m_temporaryFiles.push_back(path);
        return path;
    }
    return address;
}
