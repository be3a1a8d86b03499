#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HSOfficePackage;

// One relationship of an Office package: from the package ("/") or a part to a target path or URI.
class HSOfficePackageRelationship {
public:
    enum TargetMode : int32_t { Internal = 0, External = 1 };

    HSOfficePackageRelationship(HSOfficePackage* package, std::string source, std::string target, int32_t targetMode,
                                std::string type, std::string relationshipID);
    static std::shared_ptr<HSOfficePackageRelationship>
    relationshipForPackage(HSOfficePackage* package, const std::string& source, const std::string& target,
                           int32_t targetMode, const std::string& type, const std::string& relationshipID);

    const std::string& relationshipID() const { return m_relationshipID; }
    HSOfficePackage* package() const { return m_package; }
    const std::string& type() const { return m_type; }
    const std::string& sourcePath() const { return m_sourcePath; }
    const std::string& targetPath() const { return m_targetPath; }
    int32_t targetMode() const { return m_targetMode; }

    using List = std::vector<std::shared_ptr<HSOfficePackageRelationship>>;
    // "rId" and one more than the largest number after "rId" among the ids (rId1 for none).
    static std::string generateNewIDForRelationships(const List& relationships);
    static std::shared_ptr<HSOfficePackageRelationship> relationshipByID(const std::string& relationshipID,
                                                                        const List& relationships);
    static List relationshipsByType(const std::string& type, const List& relationships);
    static List relationshipsByTargetPath(const std::string& target, const List& relationships);

private:
    std::string m_relationshipID;
    HSOfficePackage* m_package; // not owned
    std::string m_type;
    std::string m_sourcePath;
    std::string m_targetPath;
    int32_t m_targetMode;
};
