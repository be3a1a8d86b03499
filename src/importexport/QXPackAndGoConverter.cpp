/*
 * Builds a package zip in stages inside a private work folder: the native document is written
 * there, a converter job makes the cross-platform document from it, and the folder's regular files
 * are zipped to the destination. The packaging methods leave their stages by break, so cleanup
 * happens in one place before an exception is raised. A failing stage usually leaves its text in
 * m_reason, a cancelled one leaves it empty, and stopReason() turns either into the exception's
 * reason. The plain exports share the converter job but not the work folder, and report failure by
 * returning false.
 */
#include "importexport/QXPackAndGoConverter.h"

#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/UUID.h"
#include "utilities/HSZipArchive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

constexpr const char WorkFolderName[] = "_plexmora_pack_and_go_temp_folder";

// The error_code overload reports a missing temporary folder without throwing; "/tmp" then takes
// its place.
std::string temporaryFolder() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

std::string converterResources() {
    return platform::Bundle::main().resourcePath() + "/converter";
}

std::string lowercased(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char can hold, as in UTF-8 bytes.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The destination's file name without its extension: the name of both documents in the zip.
std::string baseName(const std::string& destination) {
    // Only the last extension goes: "/out/Trip.v2.zip" gives "Trip.v2", and so "Trip.v2.zvd" and
    // "Trip.v2.zvdx".
    return fs::path(destination).stem().string();
}

// A document copy whose linked files are packed inside, or none.
std::optional<platform::Data> packedData(QXDocumentNode& node) {
    // A document that is already packed is returned as it is. Otherwise the packed flag is set on
    // a copy rebuilt from the data, so the caller's document keeps its own state.
    auto data = node.zipData();
    if (!data || node.isDocumentPacked())
        return data;
    auto copy = QXDocumentNode::withZipData(*data, nullptr);
    if (!copy)
        return std::nullopt;
    // The copy is made from the data alone, so it gets the node's working path before its second
    // zipData() packs the linked files.
    copy->setWorkingPath(node.workingPath());
    copy->setDocumentPacked(true);
    return copy->zipData();
}

} // namespace

// The answer is the checkpoint's, which makes the announcement of a copy a point where the
// packaging can be stopped.
bool QXPackAndGoConverter::Progress::willCopy(const std::string& path) {
    setLabel(platform::localizedString("Copying ") + path);
    return checkpoint();
}

// Without a progress object m_progress refers to the converter's own m_silent, so the steps need
// no null checks. The node and a given progress are held by reference and must outlive the
// converter.
QXPackAndGoConverter::QXPackAndGoConverter(QXDocumentNode& node, Progress* progress)
    : m_node(node), m_progress(progress ? *progress : m_silent) {}

// The label is set before the checkpoint, so the session runs with the text of the step about to
// start. False means the step must not begin.
bool QXPackAndGoConverter::stepLabel(const char* label) {
    m_progress.setLabel(platform::localizedString(label));
    return m_progress.checkpoint();
}

// A private folder of its own: a fixed shared name would let two packagings, or another user of the
// temporary folder, meddle with each other's files.
void QXPackAndGoConverter::makeWorkFolder() {
    // mkdtemp replaces the six X characters in place, so afterwards the pattern holds the path of
    // the folder it created, open to its owner alone.
    std::string pattern = (fs::path(temporaryFolder()) / (std::string(WorkFolderName) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        m_workFolder.clear();
        m_reason = "Failed to create temporary folder";
        return;
    }
    m_workFolder = pattern;
}

void QXPackAndGoConverter::removeWorkFolder() {
    // An empty m_workFolder means there is no folder, and nothing must then be deleted. Clearing
    // the path afterwards makes a second call harmless, and a failed removal does not hide the
    // packaging's own result.
    if (m_workFolder.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_workFolder, ignored);
    m_workFolder.clear();
}

std::string QXPackAndGoConverter::stopReason() const {
    // A recorded failure wins over a cancellation that came as well. "Internal error" remains for
    // a checkpoint that stopped the work without the progress counting as cancelled.
    if (!m_reason.empty())
        return m_reason;
    return m_progress.isCancelled() ? "Cancelled by user" : "Internal error";
}

// Every regular file below the work folder under its relative path; links are never followed. The old
// destination is replaced only once the whole zip is written.
bool QXPackAndGoConverter::writeZip(const std::string& destination) {
    HSZipArchive archive;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_workFolder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code itemError;
        // is_regular_file looks through a link at its target, so links need the second test to be
        // left out.
        if (!it->is_regular_file(itemError) || it->is_symlink(itemError))
            continue;
        // Entry names use forward slashes: a file "Photos/a.png" below the work folder becomes the
        // entry "Photos/a.png". Folders get no entry of their own.
        const std::string relative = it->path().lexically_relative(m_workFolder).generic_string();
        platform::Data data;
        // Entry names are matched without regard to case: two files that differ only in case would become one.
        if (itemError || relative.empty() || archive.hasItemByFilePath(relative) ||
            !platform::Data::readFile(it->path().string(), data, true))
            return false;
        archive.setDataForFilePath(data, relative);
    }
    // An iteration error ends the loop early; without this check a partial listing would be
    // written as if it were the whole package.
    if (error)
        return false;
    // The archive is put together in memory before the destination is touched, so a large package
    // needs memory for its contents.
    platform::MutableData zip = archive.getZipData();
    return platform::Data(zip.bytes(), zip.length()).writeToFile(destination, true);
}

// False can also be returned when the folder already exists, namely when the cancel arrives just
// after its creation. Callers must therefore run removeWorkFolder() on failure too.
bool QXPackAndGoConverter::prepareWorkFolder() {
    if (!stepLabel("Preparing temporary folder"))
        return false;
    makeWorkFolder();
    return !m_workFolder.empty() && !m_progress.isCancelled();
}

// The native document in the work folder; empty with the reason when there is no data or it cannot be written.
std::string QXPackAndGoConverter::writeNative(const std::optional<platform::Data>& data, const std::string& name) {
    // Empty data counts as no data, so a zero-length document is not written. An empty result
    // tells the caller to stop with the reason already set.
    if (!data || data->empty()) {
        m_reason = "Failed to create zvd file";
        return {};
    }
    const std::string path = (fs::path(m_workFolder) / (name + ".zvd")).string();
    if (!data->writeToFile(path, true)) {
        m_reason = "Failed to write zvd file";
        return {};
    }
    return path;
}

// The copy in the work folder of a file the document links, or empty when it was not copied.
std::string QXPackAndGoConverter::copiedPath(const std::string& file, const PropertyValue::Dictionary& folders) const {
    // The dictionary has two levels: the list entry holds an array of keys, and each key names
    // another entry that describes one folder. A missing or wrongly typed list is treated as
    // empty.
    const auto* list = folders.contains(QXDocumentNode::QXAdditionalFoldersListKey)
                           ? &folders.at(QXDocumentNode::QXAdditionalFoldersListKey)
                           : nullptr;
    for (const PropertyValue& key : list && list->isArray() ? list->arrayValue() : PropertyValue::Array()) {
        auto found = key.isString() ? folders.find(key.stringValue()) : folders.end();
        // The key becomes a folder name below the work folder, so one refused by isSafeFolderKey()
        // is passed over before a path is built from it.
        if (found == folders.end() || !found->second.isDictionary() ||
            !QXAdditionalFoldersCopier::isSafeFolderKey(key.stringValue()))
            continue;
        const fs::path folder = fs::path(m_workFolder) / key.stringValue();
        const auto& info = found->second.dictionaryValue();
        const PropertyValue* selected = info.contains("selected") ? &info.at("selected") : nullptr;
        const PropertyValue* path = info.contains("path") ? &info.at("path") : nullptr;
        std::string candidate;
        // A selected folder keeps its inner structure: with path "/maps/a", the file
        // "/maps/a/img/x.png" is looked for as "img/x.png" in the key's folder. The added slash
        // keeps "/maps/ab/x.png" from matching. A file outside it, or in a folder not selected,
        // must be in "files" and is looked for by its bare name.
        if (selected && selected->isNumber() && selected->boolValue() && path && path->isString() &&
            file.starts_with(path->stringValue() + "/"))
            candidate = (folder / file.substr(path->stringValue().size() + 1)).string();
        else if (const PropertyValue* files = info.contains("files") ? &info.at("files") : nullptr;
                 files && files->isArray() &&
                 std::find(files->arrayValue().begin(), files->arrayValue().end(), PropertyValue(file)) !=
                     files->arrayValue().end())
            candidate = (folder / fs::path(file).filename()).string();
        // The candidate is only where the copy should be; it counts once a regular file is really
        // there. symlink_status does not follow links, in step with writeZip(), which leaves them
        // out of the zip. Otherwise the next key is tried.
        std::error_code error;
        if (!candidate.empty() && fs::is_regular_file(fs::symlink_status(candidate, error)))
            return candidate;
    }
    return {};
}

// The native document whose file links lead to their copies in the work folder, written beside the copies
// for the conversion (and removed before zipping): the cross-platform copy's relative links then name the
// folders of the zip. The document itself keeps its own links. Empty when it cannot be made.
std::string QXPackAndGoConverter::linkedToCopies(const platform::Data& data, const PropertyValue::Dictionary& folders,
                                                 const std::string& name) {
    auto copy = QXDocumentNode::withZipData(data, nullptr);
    if (!copy)
        return {};
    copy->setWorkingPath(m_node.workingPath());
    for (const auto& branch : copy->allBranches()) {
        std::vector<std::shared_ptr<QXReferenceNode>> references(branch->attachments());
        // The picture is optional and kept apart from the attachments; joining them lets one loop
        // redirect both.
        if (branch->picture())
            references.push_back(branch->picture());
        for (const auto& reference : references) {
            if (reference->targetLocation() != QXTargetFile)
                continue;
            std::string file = reference->targetRef().substr(reference->targetRef().find(':') + 1);
            if (file.starts_with("//"))
                file.erase(0, 2);
            // A file that was not copied keeps its original link.
            if (std::string copied = copiedPath(file, folders); !copied.empty())
                reference->setTargetRef("file:" + copied);
        }
    }
    auto linked = copy->zipData();
    // The name differs from the native document's, so that one is not overwritten. The path is
    // stored before writing, which lets writeCopy() remove the file even when the write fails.
    m_linkedPath = (fs::path(m_workFolder) / ("." + name + ".links.zvd")).string();
    return linked && linked->writeToFile(m_linkedPath, true) ? m_linkedPath : std::string();
}

// An empty native path skips the conversion but still reaches the removal below. That removal must
// happen on success and failure alike, because writeZip() would otherwise pack the helper document
// with the rest.
bool QXPackAndGoConverter::writeCopy(const std::string& nativePath, const std::string& name) {
    const bool written =
        !nativePath.empty() && exportZVDToZVDX(nativePath, (fs::path(m_workFolder) / (name + ".zvdx")).string());
    if (!m_linkedPath.empty()) {
        std::error_code ignored;
        fs::remove(m_linkedPath, ignored);
        m_linkedPath.clear();
    }
    if (written)
        return true;
    m_reason = "Failed to write zvdx file";
    return false;
}

void QXPackAndGoConverter::savePackAndGoFile(const std::string& destination) {
    m_reason.clear();
    const std::string name = baseName(destination);
    bool done = false;
    // The loop runs once; break is the way out to the shared cleanup, with done still false.
    do {
        if (!prepareWorkFolder())
            break;
        if (!stepLabel("Creating Plexmora Mac document file"))
            break;
        // Media-catalogue attachments become file references in additional folders while saving.
        const auto remembered = m_node.copyAdditionalFolders();
        // The option applies to this one save and is reset right after. The folders are read again
        // after zipData() because saving may add to them; that extended list drives the copying,
        // while the remembered list goes back into the document.
        m_node.setSaveOptions(QXDocumentNode::SavePackLinkedFiles);
        auto data = m_node.zipData();
        const auto folders = m_node.copyAdditionalFolders();
        m_node.setSaveOptions(0);
        m_node.validateContent();
        m_node.setAdditionalFolders(remembered);
        const std::string nativePath = writeNative(data, name);
        if (nativePath.empty())
            break;
        if (m_progress.isCancelled())
            break;
        // Copying must come before linkedToCopies(), since copiedPath() accepts only files that
        // are already in the work folder. The reason is kept rather than acted on here, so a
        // cancellation or a failed conversion is reported first.
        const std::string copyReason = QXAdditionalFoldersCopier(m_workFolder, m_progress, false).copyFolders(folders);
        if (!stepLabel("Creating Plexmora for Windows document file"))
            break;
        // data holds a value at this point, as writeNative() would have returned an empty path
        // without one.
        if (!writeCopy(linkedToCopies(*data, folders, name), name))
            break;
        if (m_progress.isCancelled())
            break;
        if (!copyReason.empty()) {
            m_reason = copyReason;
            break;
        }
        if (!m_progress.checkpoint() || m_progress.isCancelled())
            break;
        if (!stepLabel("Compress Pack & Go file"))
            break;
        if (!writeZip(destination)) {
            m_reason = "Failed to create ZIP archive";
            break;
        }
        done = true;
    } while (false);
    // The label is set without a checkpoint: from here on a cancel changes nothing, and a finished
    // zip stays.
    m_progress.setLabel(platform::localizedString("Removing temporary file"));
    removeWorkFolder();
    if (!done)
        throw QXPackAndGoExportException(stopReason());
}

bool QXPackAndGoConverter::saveWindowsPackageToFile(const std::string& destination) {
    if (lowercased(fs::path(destination).extension().string()) != ".zip")
        return false;
    m_reason.clear();
    const std::string name = baseName(destination);
    bool result = false;
    // Every early break means an exception unless stopped is cleared first. Reaching writeZip()
    // clears it, so a zip that cannot be written gives false here, where savePackAndGoFile()
    // raises.
    bool stopped = true;
    do {
        if (!prepareWorkFolder())
            break;
        if (!stepLabel("Saving Plexmora Mac document file"))
            break;
        auto data = m_node.zipData();
        auto copy = data ? QXDocumentNode::withZipData(*data, nullptr) : nullptr;
        if (!copy) {
            // No copy of the document: the call fails without an exception.
            stopped = false;
            break;
        }
        // Packing is switched on for the copy, leaving m_node unchanged. The linked files travel
        // inside the native document, which is why no folders are copied in this method.
        copy->setWorkingPath(m_node.workingPath());
        copy->setDocumentPacked(true);
        auto packed = copy->zipData();
        const std::string nativePath = writeNative(packed, name);
        if (nativePath.empty())
            break;
        if (m_progress.isCancelled() || !stepLabel("Creating Plexmora for Windows document..."))
            break;
        if (!writeCopy(nativePath, name))
            break;
        // Cancellation is asked again after the checkpoint, the last chance to stop before the
        // destination is replaced.
        if (m_progress.isCancelled() || !stepLabel("Compressing package ...") || m_progress.isCancelled())
            break;
        result = writeZip(destination);
        stopped = false;
    } while (false);
    m_progress.setLabel(platform::localizedString("Removing temporary file"));
    removeWorkFolder();
    if (stopped)
        throw QXPackAndGoExportException(stopReason());
    return result;
}

bool QXPackAndGoConverter::exportToZVD(const std::string& path) {
    auto data = packedData(m_node);
    return data && data->writeToFile(path, true);
}

bool QXPackAndGoConverter::exportToZVDX(const std::string& path) {
    // A fresh UUID keeps simultaneous exports from sharing the temporary file. It is removed
    // whatever the outcome, and the removal's error is ignored because the file may not have been
    // written.
    const std::string native = (fs::path(temporaryFolder()) / (platform::UUID().string() + ".zvd")).string();
    bool done = exportToZVD(native) && exportZVDToZVDX(native, path);
    std::error_code ignored;
    fs::remove(native, ignored);
    return done;
}

bool QXPackAndGoConverter::exportZVDToZVDX(const std::string& nativePath, const std::string& destination) {
    QXCvtContext* context = QXCvtContextCreate();
    if (!context)
        return false;
    const std::string resources = converterResources();
    const std::string strings = resources + "/Localizable.strings";
    std::error_code error;
    // The strings file is optional and is named to the job only when it exists.
    if (fs::is_regular_file(strings, error))
        QXCvtSetPropertyStr(context, qxcvt::LocalizableStringsFilePath, strings.c_str());
    // Absolute paths make the job independent of the current directory: from "/work",
    // "out/../Trip.zvd" becomes "/work/Trip.zvd".
    auto absolute = [](const std::string& path) { return fs::absolute(path).lexically_normal().string(); };
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, "application/plexmoramac");
    QXCvtSetPropertyStr(context, qxcvt::InputFilePath, absolute(nativePath).c_str());
    QXCvtSetPropertyStr(context, qxcvt::OutputFileFormat, "application/plexmora");
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, absolute(destination).c_str());
    QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath, (resources + "/zvdx/template.zvdx").c_str());
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, resources.c_str());
    const int64_t result = convert(context);
    QXCvtContextRelease(context);
    return result == QXCVT_RESULT_SUCCESS;
}

// The file of a picture the job cannot find; the map preview is not answered.
void QXPackAndGoConverter::answerImage(QXCvtContext* context) {
    // One property carries both the question and the answer: the job's URI is read from it and the
    // file path is written back over it. When nothing is written, convert() still lets the job go
    // on.
    const char* uri = QXCvtGetPropertyStr(context, qxcvt::MissingImageURI, nullptr);
    if (!uri || std::string(uri).starts_with("qxcvt://MindMapPreview/"))
        return;
    // A resource the document cannot resolve is answered with the bundled "notfound" picture.
    std::string path = m_node.pathForResourceContext(uri, QXDocumentNode::ResourceContext()).value_or("");
    if (path.empty())
        path = platform::Bundle::main().pathForResource("notfound", "png");
    if (!path.empty())
        QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, path.c_str());
}

// The Result property is the channel between host and job. The loop polls it while the job runs; a
// missing property reads as failed, so the polling ends instead of going on forever.
int64_t QXPackAndGoConverter::convert(QXCvtContext* context) {
    QXCvtRun(context);
    int64_t result = QXCvtGetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_FAILED);
    while (result == QXCVT_RESULT_RUNNING) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        result = QXCvtGetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_FAILED);
        // A picture request is answered and a reserved code needs no answer; both then resume the
        // job. Any other code goes back to the loop condition, which polls on for running and
        // leaves for the rest.
        if (result == QXCVT_REQUEST_MISSING_IMAGE)
            answerImage(context);
        else if (result != QXCVT_RESULT_RESERVED)
            continue;
        // Setting the property back to running hands control to the job, so the answer has to be
        // in place before. The local value is set too, or the loop would end on the request code.
        QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
        result = QXCVT_RESULT_RUNNING;
    }
    // Error and warning texts go to stderr for information; the returned code alone decides
    // success.
    if (const char* text = QXCvtGetPropertyStr(context, qxcvt::Error, nullptr))
        std::fprintf(stderr, "ERROR: %s\n", text);
    const int64_t warnings = QXCvtGetPropertyCount(context, qxcvt::Warnings);
    for (int64_t i = 0; i < warnings; ++i)
        if (const char* text = QXCvtGetPropertyStrWithIndex(context, qxcvt::Warnings, i, nullptr))
            std::fprintf(stderr, "WARNING: %s\n", text);
    return result;
}
