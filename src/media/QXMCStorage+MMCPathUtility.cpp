// Windows-edition clip-art paths mapped to pictures of the catalog.
#include "media/QXMCImage.h"
#include "media/QXMCStorage.h"
#include "model/QXMediaLibraryGlue.h"

#include <algorithm>
#include <cctype>
#include <deque>

namespace {

// Cuts text at each separator, keeping empty parts, so the result has at least one part. An empty
// separator returns the text whole, since find would otherwise match at the same place forever.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (separator.empty())
        return {text};
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + separator.size();
    }
    return parts;
}

std::string lowercased(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The catalog-relative path a clip-art path names; nothing when it names none.
std::optional<std::string> relativePathForWindowsPath(const std::string& path, const std::string& separator) {
    // Walks from the last component towards the first and leaves out component 0, such as a drive.
    // With a backslash separator, C:\Art\01.Clipart\02.Animals\lion.png gives lion.png, Animals
    // and Clipart, stops at Art, and yields Animals/lion.png.
    auto components = split(path, separator);
    if (components.size() < 2)
        return std::nullopt;
    std::deque<std::string> names;
    for (size_t i = components.size() - 1; i >= 1; --i) {
        auto parts = split(components[i], ".");
        if (parts.size() != 2) {
            // A component without exactly one dot ends the walk. It is accepted only once two
            // names are collected, as a file name with its folder.
            if (names.size() < 2)
                return std::nullopt;
            break;
        }
        // A png name keeps its extension and goes to the back. Other components lose the part
        // before the dot and go to the front, because the walk runs backwards.
        if (lowercased(parts[1]) == "png")
            names.push_back(components[i]);
        else
            names.push_front(parts[1]);
    }
    if (!names.empty() && names.front() == "Clipart")
        names.pop_front();
    std::string relative;
    for (const auto& name : names)
        relative += (relative.empty() ? "" : "/") + name;
    return relative;
}

} // namespace

std::shared_ptr<QXMCItem> QXMCStorage::mmcImageItemWithPath(const ItemList& items, const std::string& relativePath) {
    const std::string needle = lowercased(relativePath);
    for (const auto& item : items) {
        auto path = item->filePath();
        // The needle may sit anywhere in the file path and case is ignored, so the folder the
        // catalog is installed in does not matter. The first match in the order of items wins.
        if (path && item->isImage() && lowercased(*path).find(needle) != std::string::npos)
            return item;
    }
    return nullptr;
}

std::shared_ptr<QXMCItem> QXMCStorage::imageItemForWindowsPath(const std::string& path,
                                                               const std::optional<std::string>& separator) {
    // The separator is a backslash unless the caller gives one. An empty one leaves the path in
    // one piece, which names no picture.
    auto relative = relativePathForWindowsPath(path, separator.value_or("\\"));
    if (!relative)
        return nullptr;
    return mmcImageItemWithPath(allItems(), *relative);
}

std::optional<std::string> QXMCStorage::systemPathFromWindowsPath(const std::string& path,
                                                                  const std::optional<std::string>& separator) {
    auto item = imageItemForWindowsPath(path, separator);
    return item ? item->filePath() : std::nullopt;
}

std::optional<std::string> QXMCStorage::mmcPathFromWindowsPath(const std::string& path,
                                                               const std::optional<std::string>& separator) {
    auto item = imageItemForWindowsPath(path, separator);
    if (!item)
        return std::nullopt;
    return "mmc:" + item->uniqueId();
}

namespace {

// Lets the model reach the catalog by identifier. It holds no state and asks the shared storage
// anew on each call.
class StorageGlue final : public QXMediaLibraryGlue {
public:
    std::optional<Item> itemForId(const std::string& identifier) const override {
        auto item = QXMCStorage::sharedInstance().itemForId(identifier);
        if (!item)
            return std::nullopt;
        return Item{item->uniqueId(),
                    item->name(),
                    item->filePath().value_or(""),
                    item->stringAttribute("MediaFileType"),
                    item->isImage(),
                    item->isExternalItem()};
    }
    void addToRecent(const std::string& identifier) override {
        auto& storage = QXMCStorage::sharedInstance();
        // An unknown identifier gives a null item, which changeMembership ignores.
        storage.addToRecent(storage.itemForId(identifier));
    }
    std::optional<std::string> mmcPathFromWindowsPath(const std::string& path,
                                                      const std::string& separator) const override {
        return QXMCStorage::sharedInstance().mmcPathFromWindowsPath(path, separator);
    }
    std::optional<std::string> systemPathFromWindowsPath(const std::string& path,
                                                         const std::string& separator) const override {
        return QXMCStorage::sharedInstance().systemPathFromWindowsPath(path, separator);
    }
};

} // namespace

void QXMCStorage::installGlue() {
    QXMediaLibraryGlue::install(std::make_shared<StorageGlue>());
}
