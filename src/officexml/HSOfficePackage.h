#pragma once

#include "officexml/HSOfficePackagePart.h"
#include "officexml/HSOfficePackageRelationship.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>
#include <vector>

class HSZipArchive;
class QXDocumentNode;

// An Open Packaging Conventions package (the container of Word and PowerPoint files) in memory: parts with
// names and content types, package-level relationships and the zip archive that holds the bytes. Part data
// and part relationships load on first use; saving writes the dirty parts back into the archive.
//
// Packages are outside input: part names must be absolute, without empty, "." or ".." components and
// without backslashes (others are skipped with a logged line), a damaged archive is refused with an error
// that names the damage, and part data is bounded in size.
class HSOfficePackage {
public:
    using PartList = std::vector<std::shared_ptr<HSOfficePackagePart>>;
    static constexpr uint64_t kMaximumPackageSize = uint64_t(2) << 30;
    static constexpr uint64_t kMaximumPartSize = uint64_t(256) << 20;

    HSOfficePackage(const HSOfficePackage&) = delete;
    HSOfficePackage& operator=(const HSOfficePackage&) = delete;
    ~HSOfficePackage();

    // Null with an error when the file or bytes are no readable zip archive. A folder is read as the
    // unpacked form of a package (its regular files; links are not followed).
    static std::shared_ptr<HSOfficePackage> officePackageWithFilePath(const std::string& path,
                                                                      platform::Error* error = nullptr);
    static std::shared_ptr<HSOfficePackage> officePackageWithData(const platform::Data& data,
                                                                  platform::Error* error = nullptr);

    // Whether the text is an acceptable part name: "/" then components that are not empty, "." or "..",
    // without backslashes or control characters.
    static bool isValidPartName(const std::string& name);

    const PartList& parts() const { return m_parts; }
    std::shared_ptr<HSOfficePackagePart> partForPath(const std::string& path) const;
    // Parts whose names a POSIX extended expression matches anywhere; a pattern that does not compile raises
    // InternalInconsistencyException.
    PartList partsForName(const std::string& pattern) const;
    PartList partsForContentType(const std::string& contentType) const;
    // The part is appended even when one of that name exists. Null (logged) for an invalid name.
    std::shared_ptr<HSOfficePackagePart> createPartWithPath(const std::string& path, const std::string& contentType);
    std::shared_ptr<HSOfficePackagePart> createPartWithPathContentTypePartData(const std::string& path,
                                                                               const std::string& contentType,
                                                                               const platform::Data& data);
    void deletePart(const std::shared_ptr<HSOfficePackagePart>& part);
    void deletePartWithPath(const std::string& path);

    const HSOfficePackageRelationship::List& relationships() const { return m_relationships; }
    std::shared_ptr<HSOfficePackageRelationship> relationshipForID(const std::string& relationshipID) const;
    HSOfficePackageRelationship::List relationshipsForType(const std::string& type) const;
    std::shared_ptr<HSOfficePackageRelationship>
    createRelationshipForTargetTargetModeRelationshipType(const std::string& target, int32_t targetMode,
                                                          const std::string& type);
    void deleteRelationshipWithID(const std::string& relationshipID);

    // Records the content type of a part name in the content-types stream.
    void registerContentTypeForPartName(const std::string& contentType, const std::string& partName);

    // Writes content types, part relationships and dirty parts into the archive and answers its bytes.
    platform::Data getZipData();
    HSZipArchive& zipArchive() const { return *m_zipArchive; }

    // ---- Document properties (HSOfficePackage+OfficeUtility.cpp) ----
    // Writes the document's name and author into "/docProps/app.xml" and "/docProps/core.xml".
    void updateDocPropsWithDocument(QXDocumentNode& document);

    // ---- Presentations (HSOfficePackage+PowerPoint.cpp) ----
    // A slide /ppt/slides/slideN.xml on the layout, listed in the presentation, with its notes slide (and the
    // notes master on first use); null when the presentation's XML cannot be queried.
    std::shared_ptr<HSOfficePackagePart> powerPoint_addSlideWithXMLDocumentLayoutPart(const platform::XMLDocument& slide,
                                                                                     HSOfficePackagePart& layout);
    // A layout /ppt/slideLayouts/slideLayoutN.xml listed in the master.
    std::shared_ptr<HSOfficePackagePart>
    powerPoint_addLayoutWithXMLDocumentToMasterSlide(const platform::XMLDocument& layout, HSOfficePackagePart& master);
    // The presentation main part (the last of that type), or null.
    std::shared_ptr<HSOfficePackagePart> powerPoint_presentationPart() const;

    // ---- Word parts (HSOfficePackage+WordUtility.cpp) ----
    std::shared_ptr<HSOfficePackagePart> wordDocumentPart() const { return partForPath("/word/document.xml"); }
    std::shared_ptr<HSOfficePackagePart> wordStylesPart() const { return partForPath("/word/styles.xml"); }
    // "/word/comments.xml", made from the bundle's "DefaultComments.xml" with a relationship from the document
    // part when missing.
    std::shared_ptr<HSOfficePackagePart> wordCommentsPart();
    // The last part of the Word main document type, or null.
    std::shared_ptr<HSOfficePackagePart> wordMainDocumentPart() const;

private:
    std::shared_ptr<HSOfficePackagePart> _addCommentsPart();
    explicit HSOfficePackage(std::shared_ptr<HSZipArchive> archive);
    static std::shared_ptr<HSOfficePackage> withArchive(std::shared_ptr<HSZipArchive> archive,
                                                        platform::Error* error);
    void loadRelationships();
    void loadParts();
    std::shared_ptr<HSOfficePackagePart> _findPartByPath(const std::string& path) const;

    PartList m_parts;
    HSOfficePackageRelationship::List m_relationships;
    std::shared_ptr<HSZipArchive> m_zipArchive;
};

// Relationships of a stream (a ".rels" part or "_rels/.rels"), read leniently; none when it does not parse or
// its root is not "Relationships".
HSOfficePackageRelationship::List readRelationshipsData(HSOfficePackage* package, const platform::Data& data,
                                                        const std::string& sourcePath);
