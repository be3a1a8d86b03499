/*
 * Turns a zip archive, or a folder packed into one, into a package of parts and relationships that
 * callers can search and change, and produces the zip bytes again. Both public factories end in
 * withArchive, which refuses empty or damaged archives before it loads the package relationships
 * and the parts. The parts come from the content-types stream, and their order in m_parts matters:
 * a lookup by path takes the first match, while some callers of the content type search take the
 * last. Saving goes through getZipData, which has the parts update the archive in three passes
 * before the bytes are taken.
 */
#include "officexml/HSOfficePackage.h"

#include "officexml/OfficePackageConstants.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XMLElement.h"
#include "utilities/HSZipArchive.h"

#include <algorithm>
#include <filesystem>
#include <regex.h>

using platform::Data;
using platform::Error;
using platform::InternalInconsistencyException;
using platform::XMLDocument;
using platform::XMLDocumentTidyXML;
using platform::XMLElement;
using platform::format;
using platform::log;
using platform::setError;

namespace {

// Cuts to the last path component first, so a dot in a folder name is not taken for an extension:
// "a.b/file" gives an empty string, "_rels/document.xml.rels" gives "rels".
std::string extensionOf(const std::string& name) {
    size_t slash = name.rfind('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

// The size test comes first because std::equal reads as many characters of b as a has. The casts
// matter because std::tolower is undefined for negative char values other than EOF.
bool equalsFoldingASCII(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

XMLElement newPackageElement(const char* name, const char* URI,
                             std::initializer_list<std::pair<const char*, std::string>> attributes) {
    XMLElement element(name, URI);
    for (const auto& [attribute, value] : attributes)
        element.setAttribute(attribute, value);
    return element;
}

// The archive of a package kept unpacked in a folder: its regular files, links not followed.
std::shared_ptr<HSZipArchive> archiveWithFolder(const std::string& folder, Error* error) {
    auto archive = std::make_shared<HSZipArchive>();
    std::error_code code;
    namespace fs = std::filesystem;
    // The error_code overloads report failures without throwing. A failed step ends the loop
    // through !code, and the test after the loop tells that from a normal end.
    for (auto it = fs::recursive_directory_iterator(folder, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
        if (it->is_symlink(code) || !it->is_regular_file(code))
            continue;
        // Zip entry names are relative to the package root and use forward slashes, which
        // generic_string supplies on each platform.
        std::string relative = fs::relative(it->path(), folder, code).generic_string();
        Data data;
        if (code || !Data::readFile(it->path().string(), data, false, error))
            return nullptr;
        archive->setDataForFilePath(data, relative);
    }
    if (code) {
        setError(error, Error("NSCocoaErrorDomain", 260, "The package folder cannot be read: " + code.message()));
        return nullptr;
    }
    // The collected files are packed and read back, so the rest of the loading works on an archive
    // made from bytes, just as it does for officePackageWithData.
    Data bytes = archive->getZipData().take();
    return HSZipArchive::withData(bytes);
}

} // namespace

HSOfficePackageRelationship::List readRelationshipsData(HSOfficePackage* package, const Data& data,
                                                        const std::string& sourcePath) {
    HSOfficePackageRelationship::List result;
    XMLDocument document = XMLDocument::withData(data, XMLDocumentTidyXML);
    XMLElement root = document ? document.rootElement() : XMLElement();
    if (!root || root.name() != kRelationshipsTagName)
        return result;
    for (const XMLElement& child : root.childElements()) {
        if (child.name() != kRelationshipTagName)
            continue;
        auto id = child.attributeValue(kRelationshipIDPropertyName);
        auto type = child.attributeValue(kRelationshipTypePropertyName);
        auto target = child.attributeValue(kRelationshipTargetPropertyName);
        // A relationship lacking its id, type or target is skipped on its own; the remaining ones
        // are still read.
        if (!id || !type || !target)
            continue;
        auto mode = child.attributeValue(kRelationshipTargetModePropertyName);
        // A missing mode means internal, the default of the packaging standard. Any value other
        // than the internal one counts as external.
        int32_t targetMode = mode && *mode != kRelationshipTargetModeInternal ? HSOfficePackageRelationship::External
                                                                              : HSOfficePackageRelationship::Internal;
        result.push_back(HSOfficePackageRelationship::relationshipForPackage(package, sourcePath, *target, targetMode,
                                                                             *type, *id));
    }
    return result;
}

HSOfficePackage::HSOfficePackage(std::shared_ptr<HSZipArchive> archive) : m_zipArchive(std::move(archive)) {}

HSOfficePackage::~HSOfficePackage() = default;

// Checks the ends, then the characters, then each component. Bytes are compared as unsigned, so
// UTF-8 bytes above 0x7F pass instead of looking like negative control characters.
bool HSOfficePackage::isValidPartName(const std::string& name) {
    if (name.size() < 2 || name[0] != '/' || name.back() == '/')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '\\' || c == 0x7F)
            return false;
    size_t start = 1;
    // Walks from slash to slash: "/word/document.xml" yields "word" and "document.xml", while
    // "/word//a.xml" yields an empty component and fails. After the last component, start becomes
    // size + 1, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string_view component(name.data() + start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<HSOfficePackage> HSOfficePackage::withArchive(std::shared_ptr<HSZipArchive> archive, Error* error) {
    if (!archive || archive->archiveItems().empty()) {
        setError(error, Error("NSCocoaErrorDomain", 259, "The file is not an Office package: it is no zip archive."));
        return nullptr;
    }
    // Damage is refused before any part is read, with the archive's messages joined into one error
    // text.
    if (!archive->damage().empty()) {
        std::string reason = "The Office package is damaged:";
        for (const auto& line : archive->damage())
            reason += " " + line;
        setError(error, Error("NSCocoaErrorDomain", 259, reason));
        return nullptr;
    }
    // Uses new because the constructor is private, which std::make_shared cannot reach. Loading
    // follows construction since both load methods read from m_zipArchive.
    std::shared_ptr<HSOfficePackage> package(new HSOfficePackage(std::move(archive)));
    package->loadRelationships();
    package->loadParts();
    return package;
}

std::shared_ptr<HSOfficePackage> HSOfficePackage::officePackageWithFilePath(const std::string& path, Error* error) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        auto archive = archiveWithFolder(path, error);
        return archive ? withArchive(archive, error) : nullptr;
    }
    // The size is checked before the archive is opened, so an oversized file is turned away
    // without being read.
    auto size = std::filesystem::file_size(path, code);
    if (code) {
        setError(error, Error("NSCocoaErrorDomain", 260, "The file \"" + path + "\" cannot be read: " + code.message()));
        return nullptr;
    }
    if (size > kMaximumPackageSize) {
        setError(error, Error("NSCocoaErrorDomain", 259, "The Office package is too large to open."));
        return nullptr;
    }
    return withArchive(HSZipArchive::withFilePath(path), error);
}

std::shared_ptr<HSOfficePackage> HSOfficePackage::officePackageWithData(const Data& data, Error* error) {
    if (data.length() > kMaximumPackageSize) {
        setError(error, Error("NSCocoaErrorDomain", 259, "The Office package is too large to open."));
        return nullptr;
    }
    // Empty data is passed on as a null archive, so it ends in the same "no zip archive" error as
    // an archive without entries.
    return withArchive(data.empty() ? nullptr : HSZipArchive::withData(data), error);
}

void HSOfficePackage::loadRelationships() {
    m_relationships.clear();
    if (auto data = m_zipArchive->dataByPath("_rels/.rels"))
        m_relationships = readRelationshipsData(this, *data, "/");
}

// Builds the part list from the content-types stream: an Override names one part, a Default covers
// the archive entries with its extension. Without a readable stream the package has no parts.
void HSOfficePackage::loadParts() {
    m_parts.clear();
    auto data = m_zipArchive->dataByPath("[Content_Types].xml");
    if (!data)
        return;
    XMLDocument document = XMLDocument::withData(*data, XMLDocumentTidyXML);
    XMLElement root = document ? document.rootElement() : XMLElement();
    if (!root)
        return;
    // Main parts typed as templates are retyped as ordinary documents before the parts are built,
    // so lookups such as wordMainDocumentPart find them when a template is opened.
    const std::pair<const char*, const char*> templates[] = {
        {"/word/document.xml", kContentType_Openxmlformats_Wordprocessingml_TemplateMain},
        {"/ppt/presentation.xml", kContentType_Openxmlformats_Presentationml_TemplateMain}};
    const char* documentTypes[] = {kContentType_Openxmlformats_Wordprocessingml_DocumentMain,
                                   kContentType_Openxmlformats_Presentationml_PresentationMain};
    for (size_t i = 0; i < 2; ++i) {
        // The last Override for the name is the one that counts, matching the loop below, where a
        // later Override replaces an earlier one.
        XMLElement last;
        for (const XMLElement& child : root.childElements())
            if (child.name() == "Override" && child.attributeValue("PartName") == templates[i].first)
                last = child;
        if (last && last.attributeValue("ContentType") == templates[i].second)
            last.setAttribute("ContentType", documentTypes[i]);
    }
    if (root.name() != "Types")
        return;
    for (const XMLElement& child : root.childElements()) {
        if (child.name() == "Override") {
            auto name = child.attributeValue("PartName");
            auto type = child.attributeValue("ContentType");
            // An Override beats whatever was recorded for the name before. If an xml Default came
            // first and already made /word/document.xml a plain part, that part is dropped here
            // and made again with the specific type.
            if (name)
                std::erase_if(m_parts, [&](const auto& part) { return part->partPath() == *name; });
            if (!name || !type)
                continue;
            if (!isValidPartName(*name)) {
                log("Office package: part name \"" + *name + "\" refused");
                continue;
            }
            m_parts.push_back(std::make_shared<HSOfficePackagePart>(this, *name, *type));
        } else if (child.name() == "Default") {
            auto extension = child.attributeValue("Extension");
            auto type = child.attributeValue("ContentType");
            if (!extension || !type)
                continue;
            // Extensions are compared without regard to case, so a Default for "png" also covers
            // "image1.PNG". Folder entries, which end in a slash, are no parts.
            for (const auto& item : m_zipArchive->archiveItems()) {
                const std::string& entry = item->name();
                if (entry.empty() || entry.back() == '/' || !equalsFoldingASCII(extensionOf(entry), *extension))
                    continue;
                // Archive entries have no leading slash but part names need one.
                std::string name = "/" + entry;
                if (!isValidPartName(name)) {
                    log("Office package: entry \"" + entry + "\" refused as a part name");
                    continue;
                }
                // A name that already has a part keeps it. Together with the removal above, this
                // lets an Override win whichever of the two elements comes first in the stream.
                if (!_findPartByPath(name))
                    m_parts.push_back(std::make_shared<HSOfficePackagePart>(this, name, *type));
            }
        }
    }
}

// Compares whole names, case included, and returns the first match. Since creation appends, a
// second part of the same name stays hidden behind the first until that one is deleted.
std::shared_ptr<HSOfficePackagePart> HSOfficePackage::_findPartByPath(const std::string& path) const {
    for (const auto& part : m_parts)
        if (part->partPath() == path)
            return part;
    return nullptr;
}

std::shared_ptr<HSOfficePackagePart> HSOfficePackage::partForPath(const std::string& path) const {
    return _findPartByPath(path);
}

HSOfficePackage::PartList HSOfficePackage::partsForName(const std::string& pattern) const {
    regex_t expression;
    // REG_NOSUB suffices because only match or no match is asked for, not positions.
    int status = regcomp(&expression, pattern.c_str(), REG_EXTENDED | REG_NOSUB);
    if (status != 0)
        throw InternalInconsistencyException(format("HSOfficePackage: regex compile error %d", status));
    PartList result;
    for (const auto& part : m_parts) {
        int match = regexec(&expression, part->partPath().c_str(), 0, nullptr, 0);
        if (match == 0) {
            result.push_back(part);
        } else if (match != REG_NOMATCH) {
            // regex_t has no destructor, so the compiled expression is freed by hand before the
            // throw as well as on the normal way out.
            regfree(&expression);
            throw InternalInconsistencyException(format("HSOfficePackage: regex execute error %d", match));
        }
    }
    regfree(&expression);
    return result;
}

// Keeps the order of m_parts. Callers that take the last element, such as wordMainDocumentPart,
// rely on this.
HSOfficePackage::PartList HSOfficePackage::partsForContentType(const std::string& contentType) const {
    PartList result;
    for (const auto& part : m_parts)
        if (part->contentType() == contentType)
            result.push_back(part);
    return result;
}

std::shared_ptr<HSOfficePackagePart> HSOfficePackage::createPartWithPath(const std::string& path,
                                                                         const std::string& contentType) {
    if (!isValidPartName(path)) {
        log("Office package: cannot create the part \"" + path + "\"");
        return nullptr;
    }
    m_parts.push_back(std::make_shared<HSOfficePackagePart>(this, path, contentType));
    return m_parts.back();
}

std::shared_ptr<HSOfficePackagePart>
HSOfficePackage::createPartWithPathContentTypePartData(const std::string& path, const std::string& contentType,
                                                       const Data& data) {
    // The name is checked before anything is built, so a refused name leaves the part list
    // untouched and callers get null.
    if (!isValidPartName(path)) {
        log("Office package: cannot create the part \"" + path + "\"");
        return nullptr;
    }
    m_parts.push_back(std::make_shared<HSOfficePackagePart>(this, path, contentType, data));
    return m_parts.back();
}

void HSOfficePackage::deletePart(const std::shared_ptr<HSOfficePackagePart>& part) {
    // Removes by pointer identity, so another part with the same name stays in the list. A pointer
    // that is not in the list changes nothing.
    std::erase(m_parts, part);
}

void HSOfficePackage::deletePartWithPath(const std::string& path) {
    if (auto part = _findPartByPath(path))
        deletePart(part);
}

std::shared_ptr<HSOfficePackageRelationship> HSOfficePackage::relationshipForID(const std::string& id) const {
    return HSOfficePackageRelationship::relationshipByID(id, m_relationships);
}

HSOfficePackageRelationship::List HSOfficePackage::relationshipsForType(const std::string& type) const {
    return HSOfficePackageRelationship::relationshipsByType(type, m_relationships);
}

std::shared_ptr<HSOfficePackageRelationship>
HSOfficePackage::createRelationshipForTargetTargetModeRelationshipType(const std::string& target, int32_t targetMode,
                                                                       const std::string& type) {
    // The id is generated from the current list, so the new relationship must be appended before
    // the next one is created for its id to be taken into account.
    auto relationship = HSOfficePackageRelationship::relationshipForPackage(
        this, "/", target, targetMode, type, HSOfficePackageRelationship::generateNewIDForRelationships(m_relationships));
    m_relationships.push_back(relationship);
    return relationship;
}

void HSOfficePackage::deleteRelationshipWithID(const std::string& relationshipID) {
    std::erase_if(m_relationships, [&](const auto& relationship) { return relationship->relationshipID() == relationshipID; });
}

void HSOfficePackage::registerContentTypeForPartName(const std::string& contentType, const std::string& partName) {
    // The content-types stream is reached through the part list rather than the archive, so
    // nothing is recorded when no part stands for it or the part has no data.
    auto typesPart = _findPartByPath(kContentTypesPartName);
    if (!typesPart || !typesPart->data())
        return;
    XMLDocument document = XMLDocument::withData(*typesPart->data(), XMLDocumentTidyXML);
    XMLElement root = document ? document.rootElement() : XMLElement();
    if (!root)
        return;
    std::string extension = extensionOf(partName);
    bool hasDefault = false;
    // A Default that already gives this extension the wanted type makes a new entry needless: with
    // png registered as image/png, a further PNG image of that type changes nothing. A Default
    // with another type is remembered, because it must stay for the other parts that use it.
    for (const XMLElement& child : root.childElements()) {
        if (child.name() == "Default" && child.attributeValue("Extension") == extension) {
            if (child.attributeValue("ContentType") == contentType)
                return;
            hasDefault = true;
        }
    }
    for (const XMLElement& child : root.childElements()) {
        if (child.name() != "Override" || child.attributeValue("PartName") != partName)
            continue;
        if (child.attributeValue("ContentType") == contentType)
            return;
        // The outdated Override is taken out so that the name does not end up with two. The break
        // follows at once, so the loop does not go on over a changed child list.
        root.removeChild(child);
        break;
    }
    // An extension whose Default has another type needs an Override for this single part. An
    // extension seen for the first time gets a Default, which then covers later parts with the
    // same extension and type.
    if (hasDefault)
        root.addChild(newPackageElement("Override", kContentTypesNamespace,
                                        {{"PartName", partName}, {"ContentType", contentType}}));
    else
        root.addChild(newPackageElement("Default", kContentTypesNamespace,
                                        {{"Extension", extension}, {"ContentType", contentType}}));
    typesPart->setData(document.XMLData());
}

Data HSOfficePackage::getZipData() {
    // Each pass runs over a copy of the list, so its iterators stay valid if a part's update adds
    // or removes parts. Copying afresh lets parts added in one pass take part in the next.
    PartList snapshot = m_parts;
    for (const auto& part : snapshot)
        part->updateZipArchive_ContentType();
    snapshot = m_parts;
    for (const auto& part : snapshot)
        part->updateZipArchive_Relationships();
    snapshot = m_parts;
    // Data goes last, so changes that the content type and relationship passes make to part data
    // can still reach the archive.
    for (const auto& part : snapshot)
        part->updateZipArchive_Data();
    return m_zipArchive->getZipData().take();
}
