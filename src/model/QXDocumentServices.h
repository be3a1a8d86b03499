#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QXNode;

// What branches and references ask of their document that other parts of the application provide: package
// entries and resource folders, the project, the media library and the icon storage. Every
// operation has a neutral body (nothing stored, nothing found, nothing lost); the document node hands out
// the installed services, or a neutral instance while none is installed.
class QXDocumentServices {
public:
    virtual ~QXDocumentServices() = default;

    // Package entries by name.
    virtual std::optional<platform::Data> dataNamed(const std::string& /*name*/) const { return std::nullopt; }
    // Whether a non-empty entry exists, without reading it.
    virtual bool hasDataNamed(const std::string& name) const { return dataNamed(name).has_value(); }
    // A value that stays the same while no entry is taken out or emptied, and that no other package has: a
    // non-empty entry found while it had a value is still there while it has it. 0 when unknown (ask every time).
    virtual uint64_t keptEntriesStamp() const { return 0; }
    virtual void setDataNamed(const platform::Data& /*data*/, const std::string& /*name*/) {}
    virtual void removeDataNamed(const std::string& /*name*/) {}

    // Folders that the document keeps access to, registered per reference identifier. The add operation
    // answers the path to use for the file.
    virtual std::string addAdditionalFolderForFilePathRefId(const std::string& path, const std::string& /*refId*/) {
        return path;
    }
    virtual void removeAdditionalFolderForReferenceId(const std::string& /*refId*/) {}

    // Project lookups: "resource:", "calendar:", "task:" and "relation:" targets.
    virtual std::shared_ptr<QXNode> projectNodeForTarget(int32_t /*location*/,
                                                         const std::string& /*identifier*/) const {
        return nullptr;
    }
    // Whether a task-resource reference of a branch may stay; true keeps every reference.
    virtual bool hasTaskResourceForId(const std::string& /*identifier*/) const { return true; }
    // Whether branches write their tasks (project documents); true keeps what was read.
    virtual bool writesTasks() const { return true; }

    // The file of a media-library item.
    virtual std::optional<std::string> mediaItemFilePath(const std::string& /*identifier*/) const {
        return std::nullopt;
    }

    // The icon storage's synonym for an icon name that it does not know.
    virtual std::optional<std::string> iconSynonymForName(const std::string& /*name*/) const { return std::nullopt; }
};
