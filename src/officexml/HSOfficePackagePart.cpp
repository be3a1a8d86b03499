/*
 * Holds one part of an office package: its bytes, its parsed XML and its relationships, which are
 * read from the zip archive on first use and then cached. Changes stay in memory until the
 * updateZipArchive methods pass them on. Bytes and XML describe the same content, so replacing the
 * bytes discards the parsed tree, while setXMLPartDocument sets both. Relationship targets are
 * stored relative to the part's folder or from the package root, and are resolved to full part
 * names before the package is asked for them.
 */
#include "officexml/HSOfficePackagePart.h"

#include "officexml/HSOfficePackage.h"
#include "officexml/OfficePackageConstants.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XMLElement.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QXStringPathExtension.h"

using platform::Data;
using platform::Error;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNodeOptionsNone;
using platform::log;

// For a part whose bytes are in the archive; nothing is read until data() is called. The package
// is kept as a plain pointer and must outlive the part.
HSOfficePackagePart::HSOfficePackagePart(HSOfficePackage* package, std::string partPath, std::string contentType)
    : m_contentType(std::move(contentType)), m_partPath(std::move(partPath)), m_package(package) {}

// For a part made from new bytes. It starts out dirty, so it is written even if nobody touches it
// again, and counts as loaded, so the archive is not consulted.
HSOfficePackagePart::HSOfficePackagePart(HSOfficePackage* package, std::string partPath, std::string contentType,
                                         Data data)
    : m_partData(std::move(data)), m_dataLoaded(true), m_contentType(std::move(contentType)),
      m_partPath(std::move(partPath)), m_package(package), m_dataIsDirty(true) {}

void HSOfficePackagePart::_loadData() {
    // Set before the attempt, so a missing or oversized entry is not looked up again on every
    // call; data() simply stays empty.
    m_dataLoaded = true;
    m_dataIsDirty = false;
    m_partData.reset();
    // Part paths begin with a slash and zip entry names do not: "/ppt/slides/slide1.xml" becomes
    // "ppt/slides/slide1.xml".
    const std::string entry = m_partPath.substr(1);
    const HSZipArchiveItem* item = m_package->zipArchive().itemByFilePath(entry);
    if (!item)
        return;
    // The size stated in the entry's header is checked before unpacking, so an oversized part is
    // not expanded into memory first.
    if (item->fileHeader()->DataDescriptor.UncompressedSize > HSOfficePackage::kMaximumPartSize) {
        log("Office package: the part \"" + m_partPath + "\" is too large to read");
        return;
    }
    m_partData = m_package->zipArchive().dataByPath(entry);
}

const std::optional<Data>& HSOfficePackagePart::data() {
    if (!m_dataLoaded)
        _loadData();
    return m_partData;
}

void HSOfficePackagePart::setData(const Data& data) {
    // Setting the very same buffer again is no change. Returning here keeps the parsed XML and
    // avoids marking an unmodified part dirty.
    if (m_dataLoaded && m_partData && m_partData->sharesStorageWith(data) && m_partData->length() == data.length() &&
        m_partData->bytes() == data.bytes())
        return;
    m_partData = data;
    m_dataLoaded = true;
    m_dataIsDirty = true;
    // The old tree no longer matches the bytes; it is parsed again when next asked for.
    m_partXML = XMLDocument();
    m_partXMLParsed = false;
}

void HSOfficePackagePart::setDataWithContentType(const Data& data, const std::string& contentType) {
    setData(data);
    m_contentType = contentType;
}

XMLDocument HSOfficePackagePart::XMLPartDocument() {
    if (m_partXMLParsed)
        return m_partXML;
    const auto& bytes = data();
    Error error;
    m_partXML = XMLDocument::withData(bytes ? *bytes : Data(), XMLNodeOptionsNone, &error);
    if (!m_partXML)
        log("XMLPartDocument error: " + error.description);
    // Set after a failed parse as well, so broken XML is parsed and logged once and callers keep
    // getting an empty document until the bytes are replaced.
    m_partXMLParsed = true;
    return m_partXML;
}

void HSOfficePackagePart::setXMLPartDocument(const XMLDocument& document) {
    // The argument may refer to m_partXML itself, which setData clears, so a handle is taken
    // first.
    XMLDocument keep = document;
    setData(document.XMLData());
    // Puts the tree back after setData dropped it, which saves parsing the bytes just written.
    if (keep) {
        m_partXML = keep;
        m_partXMLParsed = true;
    }
}

std::string HSOfficePackagePart::folderPath() const {
    size_t slash = m_partPath.rfind('/');
    // "/ppt/slides/slide1.xml" gives "/ppt/slides". A part at the top level gives "/" and not an
    // empty string.
    return slash == 0 || slash == std::string::npos ? std::string("/") : m_partPath.substr(0, slash);
}

std::string HSOfficePackagePart::relationshipsPartName() const {
    size_t slash = m_partPath.rfind('/');
    // For a top-level part the folder is empty, so the slash added below is the only one at the
    // front.
    std::string folder = m_partPath.substr(0, slash == std::string::npos ? 0 : slash);
    std::string last = m_partPath.substr(slash == std::string::npos ? 0 : slash + 1);
    return folder + "/" + kPartRelationshipsFolder + "/" + last + "." + kPartRelationshipsFileExtension;
}

HSOfficePackageRelationship::List& HSOfficePackagePart::_relationships() {
    if (!m_relationshipsArray) {
        // The list must exist before loading, because the loader assigns through it. It also marks
        // the loading as done when the archive has no relationships for this part.
        m_relationshipsArray.emplace();
        _loadPartRelationships();
    }
    return *m_relationshipsArray;
}

void HSOfficePackagePart::_loadPartRelationships() {
    std::string entry = relationshipsPartName().substr(1);
    if (auto bytes = m_package->zipArchive().dataByPath(entry))
        *m_relationshipsArray = readRelationshipsData(m_package, *bytes, m_partPath);
}

const HSOfficePackageRelationship::List& HSOfficePackagePart::relationships() {
    return _relationships();
}

std::shared_ptr<HSOfficePackageRelationship> HSOfficePackagePart::relationshipForID(const std::string& relationshipID) {
    return HSOfficePackageRelationship::relationshipByID(relationshipID, _relationships());
}

HSOfficePackageRelationship::List HSOfficePackagePart::relationshipsForType(const std::string& type) {
    return HSOfficePackageRelationship::relationshipsByType(type, _relationships());
}

std::shared_ptr<HSOfficePackageRelationship>
HSOfficePackagePart::createRelationshipForTargetTargetModeRelationshipType(const std::string& target, int32_t targetMode,
                                                                           const std::string& type) {
    // Loads the stored relationships first, so the new ID is generated with the existing ones in
    // view.
    auto& list = _relationships();
    auto relationship = HSOfficePackageRelationship::relationshipForPackage(
        m_package, m_partPath, target, targetMode, type, HSOfficePackageRelationship::generateNewIDForRelationships(list));
    list.push_back(relationship);
    return relationship;
}

std::shared_ptr<HSOfficePackageRelationship>
HSOfficePackagePart::createRelationshipForPartTargetModeRelationshipType(const HSOfficePackagePart& part,
                                                                         int32_t targetMode, const std::string& type) {
    // The target is made relative to this part's folder, the form that partNameForTarget resolves
    // again.
    return createRelationshipForTargetTargetModeRelationshipType(
        stringByGeneratingRelativePathForBasePath(part.partPath(), folderPath()), targetMode, type);
}

void HSOfficePackagePart::deleteRelationshipWithID(const std::string& relationshipID) {
    // An unknown ID leaves the list unchanged.
    std::erase_if(_relationships(), [&](const auto& relationship) { return relationship->relationshipID() == relationshipID; });
}

std::string HSOfficePackagePart::partNameForTarget(const std::string& target) const {
    // A leading slash means the package root; anything else starts from this part's folder.
    if (!target.empty() && target[0] == '/')
        return stringByStandardizingPathForBasePath(target.substr(1), "/");
    return stringByStandardizingPathForBasePath(target, folderPath());
}

std::shared_ptr<HSOfficePackagePart> HSOfficePackagePart::partForRelationshipID(const std::string& relationshipID) {
    auto relationship = relationshipForID(relationshipID);
    // An external target names something outside the package and so has no part.
    if (!relationship || relationship->targetMode() != HSOfficePackageRelationship::Internal)
        return nullptr;
    return m_package->partForPath(partNameForTarget(relationship->targetPath()));
}

void HSOfficePackagePart::updateZipArchive_ContentType() {
    m_package->registerContentTypeForPartName(m_contentType, m_partPath);
}

void HSOfficePackagePart::updateZipArchive_Relationships() {
    // A list that was not loaded cannot have changed, and an empty one needs no relationships
    // part.
    if (!m_relationshipsArray || m_relationshipsArray->empty())
        return;
    XMLDocument document = XMLDocument::withXMLString(kRelationshipsDocumentTemlate);
    XMLElement root = document.rootElement();
    for (const auto& relationship : *m_relationshipsArray) {
        XMLElement element(kRelationshipTagName, kPackageRelationshipsNamespace);
        element.setAttribute(kRelationshipIDPropertyName, relationship->relationshipID());
        element.setAttribute(kRelationshipTypePropertyName, relationship->type());
        element.setAttribute(kRelationshipTargetPropertyName, relationship->targetPath());
        element.setAttribute(kRelationshipTargetModePropertyName,
                             relationship->targetMode() == HSOfficePackageRelationship::External
                                 ? kRelationshipTargetModeExternal
                                 : kRelationshipTargetModeInternal);
        root.addChild(element);
    }
    Data bytes = document.XMLData();
    std::string name = relationshipsPartName();
    // The XML goes into a part of its own, not straight into the archive. That part writes its
    // bytes through its own updateZipArchive_Data, which therefore has to run after this.
    if (auto part = m_package->partForPath(name))
        part->setData(bytes);
    else
        m_package->createPartWithPathContentTypePartData(name, kContentType_Openxmlformats_PackageRelationships, bytes);
}

void HSOfficePackagePart::updateZipArchive_Data() {
    // Parts that were only read, or not touched at all, keep their archive entry as it is.
    if (!m_dataIsDirty)
        return;
    m_package->zipArchive().setDataForFilePath(m_partData ? *m_partData : Data(), m_partPath.substr(1));
}
