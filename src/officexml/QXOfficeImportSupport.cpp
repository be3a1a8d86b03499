#include "officexml/QXOfficeImportSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXWarning.h"
#include "officexml/OfficeXPath.h"
#include "platform/foundation/FileManager.h"
#include "utilities/ExtendedFileCreation.h"

#include <cstdlib>

namespace officexml {

std::string warningText(const std::string& key, const std::string& value) {
    return replacingAll(QXWarningMessage(key), "%@", value);
}

std::string embeddedObjectsFolder(const std::string& kind, const std::string& name) {
    const char* home = std::getenv("HOME");
    std::string documents = std::string(home && *home ? home : "/tmp") + "/Documents";
    return documents + "/Plexmora/" + kind + "/" + officexml::safeFileName(name, "Document");
}

std::optional<std::string> saveEmbeddedObject(const platform::Data& data, const std::string& folder,
                                              const std::string& name) {
    if (!createPathComponentsForPath(platform::FileManager::defaultManager(), folder))
        return std::nullopt;
    std::string path = folder + "/" + officexml::safeFileName(name, "object");
    if (!data.writeToFile(path, true))
        return std::nullopt;
    return path;
}

std::string textAfterScheme(const std::string& target) {
    size_t at = target.find("://");
    if (at == std::string::npos || at + 3 >= target.size())
        return target;
    return target.substr(at + 3);
}

int32_t locationForHyperlinkType(int32_t type) {
    return type == 4 ? 3 : type == 3 ? 2 : 1;
}

void assignUniqueIds(QXDocumentNode& document) {
    std::vector<std::shared_ptr<QXBranchNode>> stack(document.rootBranches().begin(), document.rootBranches().end());
    while (!stack.empty()) {
        auto branch = stack.back();
        stack.pop_back();
        branch->uniqueId();
        for (const auto& reference : branch->allReferences())
            reference->uniqueId();
        if (branch->picture())
            branch->picture()->uniqueId();
        if (branch->comment())
            branch->comment()->uniqueId();
        stack.insert(stack.end(), branch->branches().begin(), branch->branches().end());
    }
    for (const auto& picture : document.pictures())
        picture->uniqueId();
    for (const auto& comment : document.comments())
        comment->uniqueId();
}

} // namespace officexml
