// The native package: a zip archive of named parts kept for the document's whole life. Opening reads only
// "contents.xml" (and the bibliography and citation parts); every other part is read by its owner on first
// use. Saving changes the archive that was read and serialises it again, so entries no owner rewrites are
// saved unchanged. Parts are always found by their full path, never by their last path component, so a
// packed "Resources/legend.xml" is never taken for the legend part. The part of a list that became empty
// (legend, citations, bibliography) is taken out of the archive on save, and an empty entry counts as a missing
// part.
//
// Seam to node classes of other files: contentClasses() holds the readers and writers of the content kinds
// of "contents.xml" (root branches, floating pictures and comments, icon items, task resources, the project
// node), the style sheet's document and the validation of nodes. The model's own kinds are filled in by
// defaultContentClasses(); the project model fills the task-resource and project slots. A kind whose slot is
// empty is neither read nor written.
#include "model/QXDocumentNode.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXFilterSetNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/text/TextUtilities.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLStreamReader.h"
#include "platform/xml/XMLTextWriter.h"
#include "platform/xml/XMLTreeWriter.h"
#include "plexmora/Version.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/HSDateTime.h"
#include "utilities/HSZipArchive.h"
#include "utilities/XMLTextRepair.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/QXImportLimit.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* SchemaLocationAttribute = "xsi:noNamespaceSchemaLocation";
constexpr const char* BundleIdentifier = "org.plexmora.Plexmora";
constexpr const char* ResourcesFolder = "Resources/";
constexpr const char* LocalScheme = "local:";

constexpr const char* TimeScaleNames[] = {"standard",   "daily",          "weekly",           "historic",
                                          "geological", "taskmanagement", "projectmanagement"};
constexpr int32_t ProjectTimeScale = 6;

bool hasError(const platform::Error* error) {
    return error && !error->domain.empty();
}

// The schema file in the bundle that a bare schema name names; empty for anything else (a location with a
// scheme or a folder is never followed).
std::string bundleSchemaPath(const std::string& location) {
    if (location.empty() || location.find(':') != std::string::npos || location.find('/') != std::string::npos)
        return {};
    const std::filesystem::path file(location);
    const std::string extension = file.extension().string();
    if (extension.size() < 2)
        return {};
    return platform::Bundle::main().pathForResource(file.stem().string(), extension.substr(1), "XMLSchema");
}

// "modified": an unreadable text gives no date.
std::optional<platform::Date> modificationDateFromText(const std::string& text, std::string& problem) {
    try {
        auto date = HSDateTime::dateWithXMLDateTimeString(text);
        if (auto instant = date ? date->date() : std::nullopt)
            return platform::Date::fromTimeIntervalSince1970(static_cast<double>(instant->time_since_epoch().count()));
        problem = "no date";
    } catch (const platform::Exception& exception) {
        problem = exception.reason();
    }
    return std::nullopt;
}

// Parser errors that refuse a part instead of repairing it, with the reason to give: what a repair would read
// is not what was written. None for the others.
// Whether the file is a zip archive holding "contents.xml", as a native package does.
bool isNativePackageFile(const std::string& path) {
    char head[4] = {};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(head, sizeof head) || std::memcmp(head, "PK\x03\x04", 4) != 0)
        return false;
    auto archive = HSZipArchive::withFilePath(path);
    return archive && archive->hasItemByFilePath("contents.xml");
}

std::optional<std::string> hostileXMLReason(const platform::Error& error) {
    constexpr int64_t EntityLoop = 89; // libxml2's XML_ERR_ENTITY_LOOP, also given for runaway expansion
    const std::string& reason = error.failureReason;
    if (error.code == platform::XMLDocumentTooDeepError)
        return platform::format("its elements are nested more than %zu levels deep", platform::XMLDocumentMaximumDepth);
    if (error.code == EntityLoop || reason.find("entity reference loop") != std::string::npos ||
        reason.find("amplification") != std::string::npos)
        return "its XML entities refer to themselves or expand beyond bounds";
    return std::nullopt;
}

// Entry paths as the archive compares them: without leading and trailing "/", case folded.
std::string lowercasedEntryPath(const std::string& name) {
    const size_t first = name.find_first_not_of('/');
    std::string path = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('/') + 1 - first);
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

} // namespace

QXDocumentNode::ContentClasses& QXDocumentNode::contentClasses() {
    static ContentClasses classes = defaultContentClasses();
    return classes;
}

// ---- Opening and saving ----

std::shared_ptr<QXDocumentNode> QXDocumentNode::withZipData(const platform::Data& data, platform::Error* error) {
    auto archive = HSZipArchive::withData(data);
    if (!archive || archive->archiveItems().empty()) {
        platform::setError(error, errorWithFailureReason("failed to load document file"));
        return nullptr;
    }
    return withZipArchive(archive, true, error);
}

std::shared_ptr<QXDocumentNode> QXDocumentNode::withZipArchive(const std::shared_ptr<HSZipArchive>& archive,
                                                               bool streamed, platform::Error* error) {
    auto document = std::make_shared<QXDocumentNode>();
    document->m_zipArchive = archive;
    // Most entries are the parts of nodes, each counted as its node is read.
    document->m_packageEntryReferences.reserve(archive->archiveItems().size());
    if (const HSZipArchiveItem* item = archive->itemByFilePath("contents.xml"))
        document->m_contentsSize = item->fileHeader()->DataDescriptor.UncompressedSize;
    // The loading state belongs to the importers: a native reading keeps undo off (readFromXMLElement) and leaves
    // it alone. Deliveries are held back all the same while the tree is built: nothing outside listens yet, and
    // every node that attaches would otherwise be announced to every reference node read before it, which
    // observes the whole document, a cost that grows with the square of the document.
    HSBroadcaster* broadcaster = document->observers();
    if (broadcaster)
        broadcaster->setDisabled(true);
    // Root branches are read while the text is parsed, each freed once read (and what each branch read is freed
    // for the branches after it), so that a large document is never held as one tree. The document's attributes
    // and time scale are read at the first root branch: a time scale after it needs the whole tree.
    bool handOver = true;
    bool inOrder = true;
    bool headRead = false;
    // Where the warnings of the reading begin: those of the text and the archive go before them.
    std::optional<size_t> readingWarnings;
    platform::Error failure;
    auto readChild = [&](const platform::XMLElement& child) {
        if (!handOver)
            return false;
        const std::string name = child.name();
        if (name != "branch") {
            if (headRead && name == "timescale")
                handOver = inOrder = false;
            return false;
        }
        if (!headRead) {
            // Not a document: refused once the text is read.
            const platform::XMLElement root = child.parent().asElement();
            if (root.name() != "document") {
                handOver = false;
                return false;
            }
            readingWarnings = document->warnings().size();
            document->readDocumentHead(root);
            headRead = true;
        }
        QXBranchNode::ConsumingReads consuming;
        document->readRootBranch(child, failure);
        return true;
    };
    platform::Error xmlError;
    platform::XMLDocument contents =
        document->xmlNamed("contents", &xmlError, streamed ? readChild : platform::XMLDocument::ChildRead());
    if (!inOrder)
        return withZipArchive(archive, false, error);
    if (!contents) {
        platform::setError(error,
                           hasError(&xmlError) ? xmlError : errorWithFailureReason("failed to load contents.xml"));
        return nullptr;
    }
    const platform::XMLElement root = contents.rootElement();
    if (root.name() != "document") {
        platform::setError(error, errorWithFailureReason("not a document"));
        return nullptr;
    }
    const size_t readWarnings = document->warnings().size();
    if (hasError(&xmlError)) {
        platform::logf("%s", xmlError.localizedDescription().c_str());
        if (xmlError.description == "The XML text was repaired.")
            document->warningInfo("Document: contents.xml is damaged and was repaired; what could not be read is "
                                  "lost (" +
                                  xmlError.failureReason + ").");
    }
    // What the archive lost, and the entries that no longer read, each named.
    for (const auto& problem : archive->damage())
        document->warningInfo("Document: " + problem);
    for (const auto& problem : archive->damagedItems())
        document->warningInfo("Document: " + problem);
    if (readingWarnings) {
        auto& warnings = document->extras().warnings;
        std::rotate(warnings.begin() + static_cast<ptrdiff_t>(*readingWarnings),
                    warnings.begin() + static_cast<ptrdiff_t>(readWarnings), warnings.end());
    }
    bool read = false;
    {
        QXBranchNode::ConsumingReads consuming;
        if (!headRead)
            document->readDocumentHead(root);
        read = document->readDocumentBody(root, error, failure);
    }
    if (broadcaster)
        broadcaster->setDisabled(false);
    if (read && !archive->damage().empty())
        document->warnLostNoteBodies();
    return read ? document : nullptr;
}

// In an archive that lost entries, each note whose body is not there is named.
void QXDocumentNode::warnLostNoteBodies() {
    for (const auto& branch : allBranches())
        for (const auto& note : branch->textnotes())
            if (const std::string name = note->RTFRepresentationName(); !name.empty() && !hasDataNamed(name))
                warningInfo(
                    platform::format("Document: The body of a note of the branch \"%s\" (entry \"%s\") is lost.",
                                     branch->title().c_str(), name.c_str()));
}

std::shared_ptr<QXDocumentNode> QXDocumentNode::withFilePath(const std::string& path, platform::Error* error) {
    platform::Data data;
    if (!readDocumentFile(path, data, error))
        return nullptr;
    auto document = withZipData(data, error);
    if (document && path != "-")
        document->setWorkingPath(path);
    return document;
}

bool QXDocumentNode::readDocumentFile(const std::string& path, platform::Data& data, platform::Error* error) {
    if (path == "-")
        return readStandardInput(data, error);
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            platform::setError(error, platform::posixError(errno, "Cannot open", path));
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            platform::setError(
                error, errorWithFailureReason(S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file"));
            return false;
        }
        if (static_cast<uint64_t>(info.st_size) > largestPackage) {
            platform::setError(error, errorWithFailureReason("it is larger than 4 GiB"));
            return false;
        }
        // Only a native package may be larger than a file to import: told from the archive's directory, mapped.
        if (static_cast<uint64_t>(info.st_size) > QXLargestImportedFile && !isNativePackageFile(path)) {
            platform::setError(error, errorWithFailureReason(QXImportTooLargeReason()));
            return false;
        }
        // Read, not mapped: the archive keeps its bytes for the document's life, and a file that another
        // program shortens under a map would end the process.
        return platform::Data::readFile(path, data, false, error);
    }
}

bool QXDocumentNode::readStandardInput(platform::Data& data, platform::Error* error) {
    platform::MutableData bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            platform::setError(error, platform::posixError(errno, "Cannot read", "-"));
            return false;
        }
        if (n == 0)
            break;
        if (bytes.length() + static_cast<size_t>(n) > largestPackage) {
            platform::setError(error, errorWithFailureReason("it is larger than 4 GiB"));
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    data = bytes.take();
    return true;
}

std::optional<platform::Data> QXDocumentNode::zipData(platform::Error* error,
                                                      const std::function<void()>& afterContents) {
    platform::Error slot;
    // Parts written after "contents.xml" (the legend) refer to the document by its identifier.
    uniqueId();
    // Written straight to text: a tree of a large document would cost several times the writing.
    if (platform::Data contents = contentsData(); contents.empty()) {
        slot = errorWithFailureReason("failed to create document XML");
    } else {
        // Compressed on another thread while the other parts are written.
        if (!m_zipArchive)
            m_zipArchive = std::make_shared<HSZipArchive>();
        m_zipArchive->setDataForFilePathConcurrently(contents, "contents.xml");
        if (afterContents) {
            contents = {};
            m_zipArchive->settle();
            afterContents();
        }
    }

    for (const auto& [name, options] : m_plists)
        if (options.isDictionary())
            setPlistNamed(options.dictionaryValue(), name, &slot);

    auto& classes = contentClasses();
    if (m_styleSheet && classes.styleSheetDocument)
        setXmlNamed(classes.styleSheetDocument(*m_styleSheet), "document.styles", &slot);
    for (const auto& [name, sheet] : m_sharedStyleSheets)
        if (sheet && classes.styleSheetDocument)
            setXmlNamed(classes.styleSheetDocument(*sheet), name + ".styles", &slot);
    if (m_filters)
        setXmlNamed(m_filters->XMLDocument(), "document.filters", &slot);

    // A list that is empty removes its part: a missing part means an empty list.
    auto storeList = [this, &slot](bool empty, const platform::XMLDocument& xml, const std::string& name) {
        if (xml)
            return setXmlNamed(xml, name, &slot);
        if (empty && !hasError(&slot))
            removeDataNamed(name + ".xml");
        return false;
    };
    // Citations are written only with their sources; an emptied citation list is removed in any case.
    if (storeList(bibliographyItems().empty(), bibliographySourcesXML(), "bibliographysources") ||
        citationItems().empty())
        storeList(citationItems().empty(), citationsXML(), "citations");
    storeList(legendItems().empty(), legendXML(), "legend");

    // Listeners skip their work once the slot holds an error.
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfDocumentNodeSaveError, this, &slot);

    if (hasError(&slot)) {
        platform::setError(error, slot);
        return std::nullopt;
    }
    std::vector<std::string> unreferenced;
    if (m_unreferencedEntries > 0)
        for (const auto& [name, count] : m_packageEntryReferences)
            if (count <= 0)
                unreferenced.push_back(name);
    return m_zipArchive->getZipData(unreferenced).take();
}

// ---- Raw entries ----

std::optional<platform::Data> QXDocumentNode::dataNamed(const std::string& name) const {
    PLATFORM_PARAMETER_ASSERT(!name.empty());
    if (!m_zipArchive)
        return std::nullopt;
    auto data = m_zipArchive->dataByPath(name);
    if (!data || data->empty())
        return std::nullopt;
    return data;
}

bool QXDocumentNode::hasDataNamed(const std::string& name) const {
    PLATFORM_PARAMETER_ASSERT(!name.empty());
    if (!m_zipArchive)
        return false;
    const HSZipArchiveItem* item = m_zipArchive->itemByFilePath(name);
    return item && item->fileHeader()->DataDescriptor.UncompressedSize > 0;
}

uint64_t QXDocumentNode::keptEntriesStamp() const {
    return m_zipArchive ? m_zipArchive->keptEntriesStamp() : 0;
}

bool QXDocumentNode::setDataNamed(const platform::Data& data, const std::string& name) {
    PLATFORM_PARAMETER_ASSERT(!name.empty());
    if (!m_zipArchive)
        m_zipArchive = std::make_shared<HSZipArchive>();
    m_zipArchive->setDataForFilePath(data, name);
    return true;
}

void QXDocumentNode::retainPackageEntry(const std::string& name) {
    auto [found, added] = m_packageEntryReferences.try_emplace(lowercasedEntryPath(name), 0);
    if (++found->second == 1 && !added)
        --m_unreferencedEntries;
}

void QXDocumentNode::releasePackageEntry(const std::string& name) {
    // A document being freed saves nothing more.
    if (m_deallocating)
        return;
    auto [found, added] = m_packageEntryReferences.try_emplace(lowercasedEntryPath(name), 0);
    if (--found->second == 0 || added)
        ++m_unreferencedEntries;
}

bool QXDocumentNode::removeDataNamed(const std::string& name) {
    PLATFORM_PARAMETER_ASSERT(!name.empty());
    // Every entry of that path goes: a later duplicate would otherwise be read in its place.
    while (m_zipArchive && m_zipArchive->removeItemByFilePath(name)) {
    }
    return true;
}

// ---- XML and property-list parts ----

platform::XMLDocument QXDocumentNode::xmlNamed(const std::string& name, platform::Error* error,
                                              const platform::XMLDocument::ChildRead& childRead) {
    // A part read by a reader of children is inflated in parts, dropped as they are parsed.
    constexpr size_t PartSize = 1 << 20;
    std::vector<platform::Data> parts;
    if (!childRead) {
        auto data = dataNamed(name + ".xml");
        if (!data)
            return {};
        parts.push_back(std::move(*data));
    } else if (auto inflated = m_zipArchive ? m_zipArchive->textPartsByPath(name + ".xml", PartSize) : std::nullopt) {
        parts = std::move(*inflated);
    }
    if (std::all_of(parts.begin(), parts.end(), [](const platform::Data& part) { return part.empty(); }))
        return {};
    // Bytes that are not UTF-8 would stop the parser, or be written back as text no parser reads.
    size_t repairs = 0;
    repairUTF8Parts(parts, repairs);
    if (repairs > 0)
        warningInfo(platform::format("Document: %s.xml holds %zu bytes that are not UTF-8; each was replaced by "
                                     "\xEF\xBF\xBD.",
                                     name.c_str(), repairs));
    return loadXMLParts(parts, error, childRead);
}

bool QXDocumentNode::setXmlNamed(const platform::XMLDocument& xml, const std::string& name, platform::Error* error) {
    if (hasError(error))
        return false;
    platform::Data data = xml ? xml.XMLData() : platform::Data();
    if (data.empty()) {
        platform::setError(error, errorWithFailureReason("failed to produce XML text"));
        return false;
    }
    return setDataNamed(data, name + ".xml");
}

platform::XMLDocument QXDocumentNode::loadXML(const platform::Data& data, platform::Error* error,
                                             const platform::XMLDocument::ChildRead& childRead) {
    if (data.empty())
        platform::assertionFailure("Invalid parameter not satisfying: xmldata && [xmldata length] > 0");
    std::vector<platform::Data> parts{data};
    return loadXMLParts(parts, error, childRead);
}

namespace {

// The value of the schema location attribute of the text's root element; no value when the root's start tag does
// not read from the first part.
std::optional<std::optional<std::string>> rootSchemaLocation(const platform::Data& head) {
    platform::XMLStreamReader reader(head);
    if (reader.next() != platform::XMLStreamReader::Event::StartElement)
        return std::nullopt;
    for (const auto& [name, value] : reader.attributes())
        if (name == SchemaLocationAttribute)
            return std::optional<std::string>(value);
    return std::optional<std::string>();
}

} // namespace

platform::XMLDocument QXDocumentNode::loadXMLParts(std::vector<platform::Data>& parts, platform::Error* error,
                                                  const platform::XMLDocument::ChildRead& childRead) {
    platform::Error parseError;
    bool dropped = false;
    // A text whose children are handed over is dropped as it is parsed once its root's start tag is read: the
    // schema that the root names is then checked on it first, for the answer after the parse.
    bool consume = false;
    std::optional<bool> valid;
    platform::Error validationError;
    if (childRead && !parts.empty()) {
        if (auto location = rootSchemaLocation(parts.front())) {
            consume = true;
            if (const std::string schema = *location ? bundleSchemaPath(**location) : std::string(); !schema.empty())
                valid = platform::XMLDocument::validateParts(parts, schema, &validationError);
        }
    }
    platform::XMLDocument xml =
        childRead ? platform::XMLDocument::withParts(parts, consume, platform::XMLDocumentTidyXML, &parseError,
                                                     [&](const platform::XMLElement& child) {
                                                         const bool drop = childRead(child);
                                                         dropped = dropped || drop;
                                                         return drop;
                                                     })
                  : platform::XMLDocument::withData(parts.front(), platform::XMLDocumentTidyXML, &parseError);
    if (!xml) {
        auto hostile = hostileXMLReason(parseError);
        platform::setError(error, hostile                 ? errorWithFailureReason(*hostile)
                                  : hasError(&parseError) ? parseError
                                                          : errorWithFailureReason("failed to load XML"));
        return {};
    }
    if (hasError(&parseError)) {
        if (auto hostile = hostileXMLReason(parseError)) {
            platform::setError(error, errorWithFailureReason(*hostile));
            return {};
        }
        platform::setError(error, parseError);
        return xml;
    }
    // No part of ours declares or uses entities, which are never expanded: such a part is not read.
    if (xml.usesEntities()) {
        platform::setError(error, errorWithFailureReason("it uses XML entities, which are not read"));
        return {};
    }
    auto location = xml.rootElement().attributeValue(SchemaLocationAttribute);
    if (!location)
        return xml;
    std::string schema = bundleSchemaPath(*location);
    if (schema.empty()) {
        platform::logf("The schema \"%s\" is not one of the application's; the part is not validated.",
                       location->c_str());
        return xml;
    }
    // A tree that children left is validated from its text, which holds them.
    if (!(consume  ? valid.value_or(true)
          : dropped ? platform::XMLDocument::validateParts(parts, schema, &validationError)
                    : xml.validate(schema, &validationError)))
        platform::setError(error, hasError(&validationError) ? validationError
                                                             : errorWithFailureReason("invalid XML content"));
    return xml;
}

std::optional<platform::PropertyValue::Dictionary> QXDocumentNode::plistNamed(const std::string& name,
                                                                              platform::Error* error) {
    auto data = dataNamed(name + ".plist");
    if (!data)
        return std::nullopt;
    platform::PropertyValue value;
    platform::Error parseError;
    if (!platform::PropertyValue::fromXMLPropertyList(*data, value, &parseError) || !value.isDictionary()) {
        platform::setError(error,
                           !parseError.description.empty() ? parseError : errorWithFailureReason("invalid content"));
        return std::nullopt;
    }
    return value.dictionaryValue();
}

bool QXDocumentNode::setPlistNamed(const platform::PropertyValue::Dictionary& plist, const std::string& name,
                                   platform::Error* error) {
    if (hasError(error))
        return false;
    platform::Data data;
    platform::Error writeError;
    if (!platform::PropertyValue(plist).toXMLPropertyList(data, &writeError) || data.empty()) {
        platform::setError(error, !writeError.description.empty() ? errorWithFailureReason(writeError.description)
                                                                  : errorWithFailureReason("failed to generate plist"));
        return false;
    }
    return setDataNamed(data, name + ".plist");
}

platform::PropertyValue::Dictionary& QXDocumentNode::optionsForName(const std::string& name) {
    auto found = m_plists.find(name);
    if (found == m_plists.end()) {
        platform::PropertyValue::Dictionary options;
        if (auto stored = plistNamed(name, nullptr))
            options = std::move(*stored);
        found = m_plists.emplace(name, std::move(options)).first;
    }
    return found->second.mutableDictionary();
}

// ---- Images and spelling ----

std::optional<platform::Image> QXDocumentNode::preview() const {
    auto data = dataNamed("preview");
    if (!data)
        data = dataNamed("preview.jpg");
    return data ? platform::Image::withData(*data) : std::nullopt;
}

std::optional<platform::Image> QXDocumentNode::thumbnail() const {
    auto data = dataNamed("thumbnail");
    if (!data)
        data = dataNamed("thumbnail.png");
    return data ? platform::Image::withData(*data) : std::nullopt;
}

const std::optional<std::vector<std::string>>& QXDocumentNode::ignoredWords() {
    if (!m_ignoredWords)
        if (auto plist = plistNamed("spellchecker", nullptr))
            if (auto found = plist->find("ignoredwords"); found != plist->end() && found->second.isArray()) {
                std::vector<std::string> words;
                for (const auto& word : found->second.arrayValue())
                    if (word.isString())
                        words.push_back(word.stringValue());
                m_ignoredWords = std::move(words);
            }
    return m_ignoredWords;
}

void QXDocumentNode::saveIgnoredWords() {
    if (!m_ignoredWords)
        return;
    platform::PropertyValue::Array words(m_ignoredWords->begin(), m_ignoredWords->end());
    platform::Error ignored;
    setPlistNamed({{"ignoredwords", words}}, "spellchecker", &ignored);
}

// ---- Packed resources ----

std::string QXDocumentNode::addInternalResourcePreferedName(const platform::Data& data, const std::string& name) {
    if (name.empty())
        platform::assertionFailure("Invalid parameter not satisfying: name");
    std::string path = ResourcesFolder + name;
    if (m_zipArchive && m_zipArchive->hasItemByFilePath(path)) {
        const std::filesystem::path preferred(name);
        const std::string stem = preferred.stem().string();
        const std::string extension = preferred.extension().string();
        for (uint64_t counter = 1;; ++counter) {
            path = platform::format("%s%s_%03llu%s", ResourcesFolder, stem.c_str(),
                                    static_cast<unsigned long long>(counter), extension.c_str());
            if (!m_zipArchive->hasItemByFilePath(path))
                break;
        }
    }
    setDataNamed(data, path);
    return LocalScheme + path;
}

bool QXDocumentNode::setInternalResourceForName(const platform::Data& data, const std::string& name) {
    if (name.empty())
        platform::assertionFailure("Invalid parameter not satisfying: name");
    return setDataNamed(data, ResourcesFolder + name);
}

std::optional<platform::Data> QXDocumentNode::internalResourceForName(const std::string& name) const {
    if (name.empty())
        platform::assertionFailure("Invalid parameter not satisfying: name");
    return m_zipArchive ? m_zipArchive->dataByPath(ResourcesFolder + name) : std::nullopt;
}

bool QXDocumentNode::isInternalResource(const std::string& reference) {
    return reference.starts_with(std::string(LocalScheme) + ResourcesFolder);
}

// ---- Document element ----

bool QXDocumentNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (parent)
        platform::assertionFailure("Invalid parameter not satisfying: parent == nil && outError");
    readDocumentHead(element);
    platform::Error failure;
    return readDocumentBody(element, error, failure);
}

void QXDocumentNode::readDocumentHead(const platform::XMLElement& element) {
    QXNode::readFromXMLElement(nullptr, element, nullptr);
    disableUndo();

    m_timeScaleType = 0;
    if (auto scales = element.elementsForName("timescale"); !scales.empty()) {
        std::string type = scales.back().attributeValue("type").value_or(std::string());
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(TimeScaleNames)); ++i)
            if (type == TimeScaleNames[i])
                m_timeScaleType = i;
    }
    constexpr std::pair<Property, const char*> attributes[] = {
        {UserName, "author"}, {Title, "title"},       {Subject, "subject"},   {Company, "company"},
        {Manager, "manager"}, {Category, "category"}, {Keywords, "keywords"}, {Comments, "comments"}};
    for (const auto& [property, name] : attributes)
        if (auto value = element.attributeValue(name))
            m_properties[property] = *value;
    m_packed = boolValueForAttributeValue(element, "packed", false);
    std::string templateKind = element.attributeValue("template").value_or(std::string());
    m_isBaseTemplate = templateKind == "base";
    m_isStyleTemplate = !m_isBaseTemplate && templateKind == "style";
    if (std::string modified = element.attributeValue("modified").value_or(std::string()); !modified.empty()) {
        std::string problem;
        if (auto date = modificationDateFromText(modified, problem))
            m_modificationDate = date;
        else
            warningInfo(platform::format("Document: The modification date \"%s\" cannot be read (%s).",
                                         modified.c_str(), problem.c_str()));
    }
}

void QXDocumentNode::readRootBranch(const platform::XMLElement& element, platform::Error& failure) {
    const auto& reader = contentClasses().readBranch;
    if (!reader || hasError(&failure))
        return;
    auto node = reader(this, element, &failure);
    if (!hasError(&failure) && node)
        m_branches.push_back(node);
}

bool QXDocumentNode::readDocumentBody(const platform::XMLElement& element, platform::Error* error,
                                      platform::Error& failure) {
    // Each kind in turn, element by element, until the first node that reports an error.
    auto readKind = [&](const char* name, const auto& reader, auto& list) {
        if (!reader || hasError(&failure))
            return;
        for (const auto& child : element.elementsForName(name)) {
            auto node = reader(this, child, &failure);
            if (hasError(&failure))
                return;
            if (node)
                list.push_back(node);
        }
    };
    const auto& classes = contentClasses();
    readKind("branch", classes.readBranch, m_branches);
    m_allBranches.reset();
    readKind("picture", classes.readPicture, m_pictures);
    readKind("comment", classes.readComment, m_comments);
    readKind("iconitem", classes.readIconItem, m_iconItems);
    readKind("taskresource", classes.readTaskResource, m_taskResources);
    bibliographyItems();
    citationItems();
    if (m_timeScaleType == ProjectTimeScale && classes.readProject && !hasError(&failure))
        if (auto project = element.firstElementForName("projectmanagement"))
            m_project = classes.readProject(this, project, &failure);

    enableUndo();
    if (hasError(&failure)) {
        platform::setError(error, failure);
        return false;
    }
    return true;
}

void QXDocumentNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    writeDocumentElement(writer, name, false);
}

void QXDocumentNode::writeDocumentElement(platform::XMLWriter& writer, const std::string& name, bool withSchema) const {
    writer.startElement(name.empty() ? "document" : name);
    writeIdentifier(writer);
    setIntValueForAttribute(writer, 1, "version");
    setIntValueForAttribute(writer, 1, "revision");
    setBoolValueForAttribute(writer, m_packed, "packed");
    setStringValueForAttribute(writer, HSDateTime::currentDate().XMLDateTimeString(), "modified");
    setStringValueForAttribute(writer, userName(), "author");
    setStringValueForAttribute(writer, documentTitle(), "title");
    setStringValueForAttribute(writer, documentSubject(), "subject");
    setStringValueForAttribute(writer, documentCompany(), "company");
    setStringValueForAttribute(writer, documentManager(), "manager");
    setStringValueForAttribute(writer, documentCategory(), "category");
    setStringValueForAttribute(writer, documentKeywords(), "keywords");
    setStringValueForAttribute(writer, documentComments(), "comments");
    setStringValueForAttribute(writer, BundleIdentifier, "generator");
    setStringValueForAttribute(writer, PLEXMORA_VERSION, "build");
    if (withSchema) {
        writer.addNamespace("xsi", SchemaInstanceNamespace);
        setStringValueURIForAttribute(writer, "contents.xsd", SchemaInstanceNamespace, SchemaLocationAttribute);
    }

    writer.startElement("timescale");
    const bool known = m_timeScaleType >= 0 && m_timeScaleType < static_cast<int32_t>(std::size(TimeScaleNames));
    setStringValueForAttribute(writer, TimeScaleNames[known ? m_timeScaleType : 0], "type");
    writer.endElement();

    auto writeAll = [&writer](const auto& list, const auto& write) {
        if (write)
            for (const auto& node : list)
                if (node)
                    write(*node, writer);
    };
    auto& classes = contentClasses();
    writeAll(m_branches, classes.writeBranch);
    writeAll(m_pictures, classes.writePicture);
    writeAll(m_comments, classes.writeComment);
    if (classes.writeUsedIconItems)
        classes.writeUsedIconItems(const_cast<QXDocumentNode&>(*this), writer);
    writeAll(m_taskResources, classes.writeTaskResource);
    if (m_timeScaleType == ProjectTimeScale && m_project && classes.writeProject)
        classes.writeProject(*m_project, writer);
    writer.endElement();
}

platform::XMLDocument QXDocumentNode::XMLDocument() const {
    platform::XMLTreeWriter writer;
    writeDocumentElement(writer, {}, true);
    return platform::XMLDocument(writer.element());
}

platform::Data QXDocumentNode::contentsData() const {
    platform::XMLTextWriter writer;
    // Growing a large buffer costs more than writing it: start from half again the size of the text read or
    // written last, since laying a map out gives each branch without an identifier one (a third more text for short
    // titles). Only the pages written are taken.
    writer.reserve(m_contentsSize + m_contentsSize / 2);
    writeDocumentElement(writer, {}, true);
    platform::Data data = writer.data();
    m_contentsSize = data.length();
    return data;
}

void QXDocumentNode::validateContent() {
    // Only a document that has the information: asking for it would make it.
    if (!m_plists.contains("additional_folders") && !dataNamed("additional_folders.plist"))
        return validateNodes();
    auto& info = additionalFolders();
    if (auto found = info.find(QXAdditionalFoldersListKey); found != info.end() && found->second.isArray())
        std::erase_if(found->second.mutableArray(), [&info](const platform::PropertyValue& key) {
            return !key.isString() || !info.contains(key.stringValue());
        });
    validateNodes();
}

void QXDocumentNode::validateNodes() {
    if (auto& validate = contentClasses().validateNodes)
        validate(*this);
}
