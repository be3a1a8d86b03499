/*
 * Chooses an importer for a file and holds the state that importers share. Two process-wide tables
 * drive the choice: one maps a type to an ordered list of class names, the other a class name to
 * its factory and icon, so a lookup goes from type to names to class. importerWithDocumentData
 * offers the data to the listed classes in turn until one accepts it. The tables have no lock, so
 * registration has to be over before other threads look anything up. The last error, the finished
 * node and the source name are guarded by m_lock, because a worker may generate while another
 * thread reads them.
 */
#include "importexport/QXDocumentImporter.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Exception.h"
#include "utilities/QXImportLimit.h"
#include "utilities/QuennixErrors.h"

#include <map>

namespace {

struct ImporterClass {
    QXDocumentImporter::Factory factory;
    std::string iconName;
};

// Filled once at start-up, then only read.
std::map<std::string, ImporterClass>& classes() {
    // A function-local static is built on first use, so registrations made during static
    // initialisation elsewhere find the table ready.
    static std::map<std::string, ImporterClass> table;
    return table;
}

std::map<std::string, std::vector<std::string>>& s_importTypes() {
    static std::map<std::string, std::vector<std::string>> table;
    return table;
}

// Null stands for an unknown name and for an empty factory alike, so callers may invoke the
// factory without testing it.
const ImporterClass* classNamed(const std::string& name) {
    auto found = classes().find(name);
    return found == classes().end() || !found->second.factory ? nullptr : &found->second;
}

} // namespace

void QXDocumentImporter::registerClass(const std::string& className, Factory factory, const std::string& iconName) {
    // Registering a name again replaces its factory and icon; the type lists hold names only and
    // so pick up the new class.
    classes()[className] = ImporterClass{std::move(factory), iconName};
}

void QXDocumentImporter::registerForType(const std::string& className, const std::string& type) {
    PLATFORM_PARAMETER_ASSERT(!type.empty());
    auto& list = s_importTypes()[type];
    if (list.empty())
        list.reserve(5);
    // Registration order is the order of trial, and the first name also decides the type's icon.
    list.push_back(className);
}

std::vector<std::string> QXDocumentImporter::supportedTypes() {
    std::vector<std::string> types;
    for (const auto& [type, list] : s_importTypes())
        types.push_back(type);
    return types;
}

std::vector<std::string> QXDocumentImporter::classNamesForType(const std::string& type) {
    auto found = s_importTypes().find(type);
    return found == s_importTypes().end() ? std::vector<std::string>{} : found->second;
}

std::optional<std::string> QXDocumentImporter::iconNameForType(const std::string& type) {
    auto names = classNamesForType(type);
    if (names.empty())
        return std::nullopt;
    // Only the first name counts: if its class is unknown there is no icon, even when a later
    // class has one.
    const auto* importerClass = classNamed(names.front());
    if (!importerClass || importerClass->iconName.empty())
        return std::nullopt;
    return importerClass->iconName;
}

namespace {
// refusedFormat recognises a refusal by this wording alone, so importers have to build theirs with
// wrongFormatError to be counted as refusing the format.
const std::string WrongFormatReason = "The document's content does not correspond to the format of ";
} // namespace

platform::Error QXDocumentImporter::wrongFormatError(const std::string& type) {
    return errorWithFailureReason(WrongFormatReason + type + ".");
}

std::optional<std::string> QXDocumentImporter::refusedFormat(const platform::Error& error) {
    const auto& reason = error.failureReason;
    if (error.domain != QXErrorDomain || !reason.starts_with(WrongFormatReason) || !reason.ends_with("."))
        return std::nullopt;
    // The prefix ends in a space, so a reason that also ends in "." is longer than it and the
    // length cannot wrap. A reason ending in "the format of OPML Document." gives "OPML Document".
    return reason.substr(WrongFormatReason.size(), reason.size() - WrongFormatReason.size() - 1);
}

std::unique_ptr<QXDocumentImporter> QXDocumentImporter::importerWithDocumentData(const platform::Data& data,
                                                                                 const std::string& type,
                                                                                 platform::Error* error) {
    PLATFORM_PARAMETER_ASSERT(!type.empty());
    platform::Error local;
    // The loop reads the error to tell refusals from other failures, so it needs a slot even when
    // the caller passes none.
    platform::Error& slot = error ? *error : local;
    slot = {};
    if (data.length() > QXLargestImportedFile) {
        slot = errorWithFailureReason(QXImportTooLargeReason());
        return nullptr;
    }
    // The formats that refused the content as not theirs, named in the error when every candidate did.
    std::vector<std::string> refusedFormats;
    bool onlyWrongFormats = true;
    // The first error that is not a refusal of the format: the reason of the importer whose format it is.
    platform::Error contentError;
    for (const auto& name : classNamesForType(type)) {
        const auto* importerClass = classNamed(name);
        if (!importerClass)
            continue;
        // Cleared for each candidate, so that an error left by the previous one is not taken for
        // this one's.
        slot = {};
        auto importer = importerClass->factory();
        if (importer && importer->setSourceData(data, &slot)) {
            // An importer that accepts the data but leaves an error ends the search: later classes
            // are not tried and the caller gets that error.
            if (!slot.domain.empty())
                return nullptr;
            return importer;
        }
        // If the first class refuses the format, the second reports broken content and the third
        // refuses again, the second's error is kept and returned.
        if (auto format = refusedFormat(slot))
            refusedFormats.push_back(*format);
        else if (onlyWrongFormats)
            onlyWrongFormats = false, contentError = slot;
    }
    if (!onlyWrongFormats)
        slot = contentError;
    // A single refusal already names its format in the slot; from two on they are joined, as in
    // "A, B".
    if (onlyWrongFormats && refusedFormats.size() > 1) {
        std::string formats;
        for (const auto& format : refusedFormats)
            formats += (formats.empty() ? "" : ", ") + format;
        slot = errorWithFailureReason("The document's content does not correspond to any of the formats tried: " +
                                      formats + ".");
    }
    return nullptr;
}

std::unique_ptr<QXDocumentImporter> QXDocumentImporter::importerWithType(const std::string& type,
                                                                         platform::Error* error) {
    PLATFORM_PARAMETER_ASSERT(!type.empty());
    if (error)
        *error = {};
    // The search ends at the first known class, whatever its factory returns. For a type without
    // one the result is null and the error stays empty.
    for (const auto& name : classNamesForType(type))
        if (const auto* importerClass = classNamed(name))
            return importerClass->factory();
    return nullptr;
}

bool QXDocumentImporter::setSourceData(const platform::Data& data, platform::Error* error) {
    platform::Error local;
    platform::Error& slot = error ? *error : local;
    if (!isValidSourceData(data, &slot)) {
        // An error set by the check itself is kept. The test relies on the slot arriving empty, as
        // importerWithDocumentData makes sure.
        if (slot.domain.empty())
            slot = errorWithFailureReason("Data is invalid");
        return false;
    }
    m_sourceData = data;
    return true;
}

bool QXDocumentImporter::isValidSourceData(const platform::Data&, platform::Error* error) {
    if (error)
        *error = errorWithFailureReason("Should be implemented in superclass");
    return false;
}

std::shared_ptr<QXDocumentNode> QXDocumentImporter::generateDocumentNode() {
    setProgress(0);
    return failGeneration("Should be implemented in superclass");
}

platform::Error QXDocumentImporter::lastError() const {
    std::lock_guard guard(m_lock);
    return m_lastError;
}

void QXDocumentImporter::setLastError(const platform::Error& error) {
    std::lock_guard guard(m_lock);
    m_lastError = error;
}

std::shared_ptr<QXDocumentNode> QXDocumentImporter::documentNode() const {
    std::lock_guard guard(m_lock);
    return m_documentNode;
}

void QXDocumentImporter::setDocumentNode(std::shared_ptr<QXDocumentNode> node) {
    std::lock_guard guard(m_lock);
    m_documentNode = std::move(node);
}

std::shared_ptr<QXDocumentNode> QXDocumentImporter::failGeneration(const std::string& reason) {
    // The error is stored before the status, so a thread that sees -1 already finds the reason.
    // setLastError takes m_lock, which is not recursive, so this must not be called with it held.
    setLastError(errorWithFailureReason(reason));
    setStatus(-1);
    return nullptr;
}

std::string QXDocumentImporter::sourceName() const {
    std::lock_guard guard(m_lock);
    return m_sourceName;
}

void QXDocumentImporter::setSourceName(const std::string& name) {
    std::lock_guard guard(m_lock);
    m_sourceName = name;
}
