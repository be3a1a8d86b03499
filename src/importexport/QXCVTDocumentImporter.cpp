/*
 * Turns a zip-based source file into a document node by way of a conversion job that works on
 * files. The bytes are checked for the format's required entry, written to a private temporary
 * folder, converted through QXConversionHost, and the resulting package is read back as the node.
 * A subclass supplies the format and extra job properties. Everything the node needs from the
 * folder must be taken before generateDocumentNode() returns, because the folder is deleted on
 * each way out.
 */
#include "importexport/QXCVTDocumentImporter.h"

#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "importexport/QXConversionHost.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/Application.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QuennixErrors.h"

#include <filesystem>

namespace {

// Removes the work folder with the copies of the user's file when the import ends.
struct WorkFolder {
    // Holds the root of the work folder, so the attachments folder inside it goes too. A failed
    // removal is only noted in the error code and does not throw from the destructor.
    std::string path;
    ~WorkFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

// The user's file name for the copy the converter reads, so that its messages name the user's file; the
// fallback where the name is empty or not a plain name.
std::string inputName(const std::string& sourceName, const std::string& fallback, const std::string& extension) {
    // "report" with extension "docx" gives "report.docx", while "a/b" takes the fallback, as a
    // separator would point into another folder. A NUL would cut the path short when it is handed
    // to the job as a C string.
    if (sourceName.empty() || sourceName == "." || sourceName == ".." || sourceName.size() > 200 ||
        sourceName.find_first_of("/\\") != std::string::npos || sourceName.find('\0') != std::string::npos)
        return fallback + "." + extension;
    return sourceName + "." + extension;
}

// Files the converter extracted into the private folder become packed files of the document: the folder is
// removed when the import ends.
void packExtractedFiles(QXDocumentNode& node, const std::string& folder) {
    // The closing slash keeps a sibling such as "attachments2" from matching "attachments".
    const std::string prefix = folder + "/";
    for (auto& reference : node.externalResources()) {
        if (reference->targetLocation() != QXTargetFile)
            continue;
        const std::string target = reference->targetRef();
        // Drops everything up to the first colon. Without a colon, find() gives npos, and npos + 1
        // wraps to 0, so the whole target is used.
        const std::string path = reference->locateFileWithPath(target.substr(target.find(':') + 1));
        if (path.starts_with(prefix))
            reference->packResource();
    }
}

} // namespace

bool QXCVTDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    // The archive pointer doubles as the verdict: it is cleared again when the required entry is
    // absent, and stays set for subclasses after success. Data without the leading "PK" is not
    // opened at all.
    m_zipDoc = data.view().starts_with("PK") ? HSZipArchive::withData(data) : nullptr;
    platform::Error reason;
    if (!m_zipDoc) {
        reason = errorWithFailureReason("Unsupported format or broken document content");
    } else if (!m_zipDoc->hasItemByFilePath(format().requiredEntry)) {
        m_zipDoc = nullptr;
        reason = errorWithFailureReason("Unsupported format");
    }
    if (error && !m_zipDoc)
        *error = reason;
    return m_zipDoc != nullptr;
}

int64_t QXCVTDocumentImporter::convert(QXCvtContext* context) {
    QXConversionHost host(QXConversionHost::Caller::Importer);
    host.setDocumentNode(documentNode().get());
    host.setProgressHandler([this](double progress) { setProgress(progress); });
    // Where nobody can be asked for a folder, attached files go to a private one and are packed afterwards.
    const auto& application = platform::Application::shared();
    if (application.backend().isHeadless() && !application.hasModalResponder())
        host.setResourcesFolder(m_extractionFolder);
    // The job's message is kept before the host releases the context.
    m_jobMessage.clear();
    m_jobWarnings.clear();
    // The host calls the second function in place of the plain release, which is the last moment
    // the error and warnings can be read. They are copied into members because
    // generateDocumentNode() needs them after the context is gone.
    host.setJobFunctions(&QXCvtRun, [this](QXCvtContext* job) {
        if (const char* text = QXCvtGetPropertyStr(job, qxcvt::Error, nullptr))
            m_jobMessage = text;
        m_jobWarnings = QXConversionHost::jobWarnings(job);
        return QXCvtContextRelease(job);
    });
    return host.convert(context);
}

std::shared_ptr<QXDocumentNode> QXCVTDocumentImporter::generateDocumentNode() {
    const Format files = format();
    auto folder = QXConversionHost::makeWorkFolder("plexmora-import-");
    if (!folder)
        return failGeneration("Failed to create temporary folder");
    WorkFolder work{*folder};
    const std::string stem = work.path + "/" + files.stem;
    const std::string input = work.path + "/" + inputName(sourceName(), std::string(files.stem) + "_input", files.extension),
                      output = stem + "_output.zvd", log = stem + "_log.txt";
    m_extractionFolder = work.path + "/attachments";
    platform::Error error;
    // The log file starts out holding its own path as text. Missing source data ends in the same
    // failure as a failed write.
    if (!sourceData() || !platform::Data(log).writeToFile(log, false, &error) ||
        !sourceData()->writeToFile(input, false, &error))
        return failGeneration("Failed to write the temporary input file");

    // From here to convert() there must be no early return: the host releases the context at the
    // end of the conversion, and nothing else here does.
    QXCvtContext* context = QXCvtContextCreate();
    if (!context)
        return failGeneration("Internal error");
    QXConversionHost::setResourceProperties(context);
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, files.inputFormat);
    if (files.defaultTitle && !sourceName().empty())
        QXCvtSetPropertyStr(context, "import-default_title", sourceName().c_str());
    QXCvtSetPropertyStr(context, qxcvt::InputFilePath, input.c_str());
    QXCvtSetPropertyStr(context, qxcvt::OutputFileFormat, "application/plexmoramac");
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, output.c_str());
    QXCvtSetPropertyStr(context, "DebugOutputFolderPath", work.path.c_str());
    setJobProperties(context);
    if (convert(context) != QXCVT_RESULT_SUCCESS)
        return failGeneration(m_jobMessage.empty() ? "The document could not be converted."
                                                   : QXConversionHost::readableJobError(m_jobMessage));

    platform::Data package;
    // A job that reports success may still have left no output or an empty file, so both are
    // checked before parsing.
    if (!platform::Data::readFile(output, package, false, nullptr) || package.empty())
        return failGeneration("Broken format");
    auto node = QXDocumentNode::withZipData(package, &error);
    if (!node) {
        setLastError(error);
        setStatus(-1);
        return nullptr;
    }
    // Must run while the work folder still exists. Files extracted to a folder the user chose do
    // not match the prefix and stay external.
    packExtractedFiles(*node, m_extractionFolder);
    for (const auto& warning : m_jobWarnings)
        node->warningInfo(warning);
    setDocumentNode(node);
    setProgress(1);
    return node;
}
