/*
 * Builds package relationships as shared objects and searches lists of them by id, type or target.
 * The list helpers are static and change nothing, so whoever owns the list appends a new
 * relationship itself. A caller generates an id from the current list, creates the relationship
 * with it and appends that before generating another; otherwise the same id comes out twice.
 */
#include "officexml/HSOfficePackageRelationship.h"

#include <algorithm>

HSOfficePackageRelationship::HSOfficePackageRelationship(HSOfficePackage* package, std::string source,
                                                         std::string target, int32_t targetMode, std::string type,
                                                         std::string relationshipID)
    : m_relationshipID(std::move(relationshipID)), m_package(package), m_type(std::move(type)),
      m_sourcePath(std::move(source)), m_targetPath(std::move(target)), m_targetMode(targetMode) {}

std::shared_ptr<HSOfficePackageRelationship>
HSOfficePackageRelationship::relationshipForPackage(HSOfficePackage* package, const std::string& source,
                                                    const std::string& target, int32_t targetMode,
                                                    const std::string& type, const std::string& relationshipID) {
    return std::make_shared<HSOfficePackageRelationship>(package, source, target, targetMode, type, relationshipID);
}

// Gaps are not reused: rId2 and rId7 give rId8. Ids without the exact, case-sensitive prefix, such
// as "rid9", are skipped.
std::string HSOfficePackageRelationship::generateNewIDForRelationships(const List& relationships) {
    uint64_t largest = 0;
    for (const auto& relationship : relationships) {
        const std::string& id = relationship->relationshipID();
        if (id.size() < 3 || id.compare(0, 3, "rId") != 0)
            continue;
        uint64_t value = 0;
        // Reading stops at the first non-digit, so "rId12a" counts as 12 and a bare "rId" as 0.
        // The bound is tested before each multiplication, so neither value nor the later largest +
        // 1 can wrap round.
        for (size_t i = 3; i < id.size() && id[i] >= '0' && id[i] <= '9' && value < UINT64_MAX / 10 - 10; ++i)
            value = value * 10 + uint64_t(id[i] - '0');
        largest = std::max(largest, value);
    }
    return "rId" + std::to_string(largest + 1);
}

std::shared_ptr<HSOfficePackageRelationship>
HSOfficePackageRelationship::relationshipByID(const std::string& relationshipID, const List& relationships) {
    for (const auto& relationship : relationships)
        if (relationship->relationshipID() == relationshipID)
            return relationship;
    return nullptr;
}

HSOfficePackageRelationship::List HSOfficePackageRelationship::relationshipsByType(const std::string& type,
                                                                                   const List& relationships) {
    List result;
    std::copy_if(relationships.begin(), relationships.end(), std::back_inserter(result),
                 [&](const auto& relationship) { return relationship->type() == type; });
    return result;
}

// Compares the stored target text exactly: "media/a.png" and "/word/media/a.png" do not match,
// even where both name the same part.
HSOfficePackageRelationship::List HSOfficePackageRelationship::relationshipsByTargetPath(const std::string& target,
                                                                                         const List& relationships) {
    List result;
    std::copy_if(relationships.begin(), relationships.end(), std::back_inserter(result),
                 [&](const auto& relationship) { return relationship->targetPath() == target; });
    return result;
}
