#pragma once

#include <memory>
#include <optional>
#include <string>

// What the model and the views ask of the media library, which is built after them. Until the library installs
// its own, the neutral glue finds no item, so "mmc:" references resolve to nothing.
class QXMediaLibraryGlue {
public:
    struct Item {
        std::string uniqueId;
        std::string name;
        std::string filePath; // empty when the item has no file
        std::string mediaFileType;
        bool isImage = false;
        // Outside the library's packages (user files, connected folders); links answer for their target.
        bool isExternal = false;
    };

    virtual ~QXMediaLibraryGlue() = default;

    // The installed glue, or the neutral one.
    static QXMediaLibraryGlue& installed();
    // Null installs the neutral glue.
    static void install(std::shared_ptr<QXMediaLibraryGlue> glue);

    virtual std::optional<Item> itemForId(const std::string& /*identifier*/) const { return std::nullopt; }
    // Records the item as recently used.
    virtual void addToRecent(const std::string& /*identifier*/) {}
    // "mmc:<id>" of the library picture that a Windows-edition clip-art path names.
    virtual std::optional<std::string> mmcPathFromWindowsPath(const std::string& /*path*/,
                                                              const std::string& /*separator*/) const {
        return std::nullopt;
    }
    // The file of that picture.
    virtual std::optional<std::string> systemPathFromWindowsPath(const std::string& /*path*/,
                                                                 const std::string& /*separator*/) const {
        return std::nullopt;
    }
};
