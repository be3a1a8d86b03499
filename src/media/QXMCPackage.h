#pragma once

#include "platform/foundation/PropertyValue.h"

#include <optional>
#include <string>

// A catalog package: a folder whose name ends in "qxmc", holding "content.plist", a localized "attributes.plist"
// ("<language>.lproj/attributes.plist", else one at the top) and the files its items name. Names read from its
// property lists are outside input: a resource is found only inside the package folder.
class QXMCPackage {
public:
    explicit QXMCPackage(std::string path);

    const std::string& path() const { return m_path; }
    // The file named by a relative path inside the package; nothing when it does not exist or would lie outside.
    std::optional<std::string> pathForResource(const std::string& relativePath) const;
    // "content.plist": item id to item entry; empty when missing or unreadable.
    platform::PropertyValue::Dictionary content() const;
    // The overrides of the first preferred localization that has "attributes.plist".
    platform::PropertyValue::Dictionary localizedAttributes() const;

    // A resolved path is kept only when it stays inside the folder (no "..", no absolute name, no link out).
    static std::optional<std::string> pathInsideFolder(const std::string& folder, const std::string& relativePath);

private:
    std::string m_path;
};
