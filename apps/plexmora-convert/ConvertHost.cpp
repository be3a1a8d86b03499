/*
 * Vets an input file before conversion, then drives a running job by polling its Result property.
 * checkInput matches the format claimed for the file against the entry actually found in its zip
 * package, and opens native documents to collect their repairs. run reads Result until it is
 * final; any other value but running is a request, which it passes to answer. The context's
 * properties are the only channel between job and host: answer reads a request's payload from its
 * property, puts a reply back under the same key, and then sets Result to running again.
 */
#include "ConvertHost.h"

#include "converter/CVTUtilities.h"
#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "core/CLException.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/cl_exception.h"
#include "importexport/QXConversionHost.h"
#include "model/QXDocumentNode.h"
#include "model/QXWarning.h"
#include "platform/foundation/Data.h"
#include "utilities/QXFileRecognition.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace {

// An unset property and an empty one both come back as "", so callers need only test empty(). The
// null default has to be caught here, since a std::string cannot be built from a null pointer.
std::string property(QXCvtContext* context, const char* key) {
    const char* value = QXCvtGetPropertyStr(context, key, nullptr);
    return value ? std::string(value) : std::string();
}

platform::Data propertyData(QXCvtContext* context, const char* key) {
    const void* bytes = nullptr;
    uint32_t length = 0;
    // A failed read and a null pointer both give empty data.
    if (QXCvtGetPropertyData(context, key, &bytes, &length) != QXCVT_OK || !bytes)
        return {};
    return platform::Data(static_cast<const uint8_t*>(bytes), length);
}

// Passes the length explicitly, so text holding zero bytes is handed over in full instead of
// ending at the first one.
void setText(QXCvtContext* context, const char* key, const std::string& text) {
    QXCvtSetPropertyData(context, key, text.data(), static_cast<uint32_t>(text.size()));
}

// The package formats told apart by an entry only they hold.
struct PackageFamily {
    // Worded to fit after "is not a" and "is a" in checkInput's refusals.
    const char* description;
    // Path inside the zip package whose presence marks the family.
    const char* entry;
    // Must be in upper case, because checkInput compares them with the upper-cased format name.
    std::vector<std::string> formats;
};

// The native family has to stay first: checkInput compares its find with front() to decide whether
// to open the document. The table is static, so pointers to its entries stay valid and can be
// compared with each other.
const std::vector<PackageFamily>& packageFamilies() {
    static const std::vector<PackageFamily> families = {
        {"native Plexmora document", "contents.xml", {"APPLICATION/PLEXMORAMAC", "QXD", "ZVD"}},
        {"cross-platform document (.zvdx)", "PlexmoraData", {"APPLICATION/PLEXMORA", "QXP", "ZV3", "ZVDX"}},
        {"Word document", "word/document.xml", {"APPLICATION/MSWORD-DOCX", "DOCX", "DOTX", "DOTM"}},
        {"PowerPoint presentation", "ppt/presentation.xml", {"APPLICATION/MSPOWERPOINT-PPTX", "PPTX", "POTX", "PPSX"}},
    };
    return families;
}

// Why the zip reader refused a package: one that would inflate beyond bounds is named a zip bomb, one whose
// entries are unreadable or missing damaged or cut short, any other refusal by the reader's reason.
std::string refusedPackageReason(const cl_exception& exception) {
    CLException* refusal = exception.exception();
    const std::string reason = refusal && refusal->reason() ? refusal->reason()->cString() : "";
    // Only a CLZipFileException that carries a text is quoted to the user. Any other exception, or
    // one without a name or reason, is reported as a damaged package.
    if (!refusal || !refusal->name() || !refusal->name()->isEqualToString(CLZipFileException) || reason.empty())
        return QXConversionHost::damagedPackageReason();
    // Searched anywhere in the text and tested first, so a reason that also begins with "invalid "
    // is still reported as a bomb.
    if (reason.find("would inflate") != std::string::npos)
        return "it is refused as a zip bomb: " + reason;
    // A reason such as "invalid header" ends here as damage, while "unknown method" would fall
    // through and be quoted after "the zip package is refused: ".
    if (reason == "invalid zip file" || reason == "central catalog could not be found" ||
        reason == "file data is truncated" || reason.starts_with("invalid "))
        return QXConversionHost::damagedPackageReason();
    return "the zip package is refused: " + reason;
}

} // namespace

// The first check that fails gives the refusal: reading the file, recognising its content, knowing
// the format, the zip signature, the family's entry, and last the opening of a native document. A
// folder skips them all, whatever format is named.
ConvertHost::InputCheck ConvertHost::checkInput(const std::string& path, const std::string& format) {
    // Upper-cases a copy, so that the refusals can quote the format as it was given.
    std::string upper = format;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Stays null for a format no family lists. That is judged only after the file has been read,
    // so a missing file is reported as such even when its format is unknown too.
    const PackageFamily* claimed = nullptr;
    for (const auto& family : packageFamilies())
        for (const auto& name : family.formats)
            if (name == upper)
                claimed = &family;
    // A folder is a package the converter reads as it is.
    std::error_code error;
    // With an error code a missing path gives false instead of throwing, and readDocumentFile then
    // reports it.
    if (std::filesystem::is_directory(path, error))
        return {};
    const std::string cannotOpen = "cannot open '" + path + "': ";
    auto reasonOf = [](const platform::Error& failure) {
        return failure.failureReason.empty() ? failure.localizedDescription() : failure.failureReason;
    };
    // Read and told apart as the application reads and tells them, with its limits and its words.
    platform::Data data;
    platform::Error failure;
    if (!QXDocumentNode::readDocumentFile(path, data, &failure))
        return {cannotOpen + reasonOf(failure), {}};
    const auto recognition = QXFileRecognition::ofData(data);
    if (!recognition.refusal.empty())
        return {cannotOpen + recognition.refusal, {}};
    if (!claimed)
        return {cannotOpen +
                    "the converter reads Plexmora documents (.zvd, .zvdx), Word (.docx) and PowerPoint (.pptx) files, "
                    "not " + format,
                {}};
    // Zip files begin with the bytes "PK". A plain text file renamed to a.docx stops here with "is
    // not a Word document (it is no zip package)".
    if (!data.view().starts_with("PK"))
        return {"'" + path + "' is not a " + claimed->description + " (it is no zip package)", {}};
    const PackageFamily* found = nullptr;
    {
        // Frees the autoreleased wrapper at the end of this block. The found pointer outlives it
        // because it points into the static table.
        cvt::PoolScope pool;
        try {
            CLZipFileWrapper* package = CLZipFileWrapper::alloc()->initWithPath(path.c_str())->autorelease();
            for (const auto& family : packageFamilies())
                if (!found && package->lookupFileWrapperAtPath(family.entry))
                    found = &family;
        } catch (const cl_exception& exception) {
            return {cannotOpen + refusedPackageReason(exception), {}};
        } catch (...) {
            // Whatever else the zip reader throws also counts as damage, so no exception from the
            // lookup reaches the caller.
            return {cannotOpen + QXConversionHost::damagedPackageReason(), {}};
        }
    }
    // A file a.docx that holds ppt/presentation.xml is claimed as Word but found as PowerPoint, so
    // the message names what it is and points to --from.
    if (found && found != claimed)
        return {"'" + path + "' is a " + found->description + ", not " + format + "; give --from to name its format",
                {}};
    if (!found)
        return {"'" + path + "' is not a " + claimed->description + " (the package lacks its main part)", {}};
    // For the other families the matching entry is enough; only native documents are opened here.
    if (found != &packageFamilies().front())
        return {};
    // A native document is refused, or opens with repairs, as the application opens it.
    auto document = QXDocumentNode::withZipData(data, &failure);
    if (!document)
        return {cannotOpen + reasonOf(failure), {}};
    InputCheck check;
    for (const auto& warning : document->warnings())
        check.warnings.push_back(warning->title() + ": " + warning->message());
    // The document was opened only for its warnings, so its temporary files go once these are
    // copied.
    document->removeTemporaryFiles();
    return check;
}

std::string ConvertHost::find(const std::string& path) const {
    // Only the file name counts: a reference never leads the search out of the given folders.
    std::string name = path;
    // Both separators count, so a Windows path such as C:\pics\a.png is looked up as a.png.
    if (size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    // A path ending in a separator leaves an empty name, and "." or ".." would name a folder
    // instead of a file.
    if (name.empty() || name == "." || name == "..")
        return {};
    for (const std::string& folder : m_searchFolders) {
        // Keeps a folder that is missing or unreadable from throwing; the search goes on with the
        // next one.
        std::error_code error;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}

void ConvertHost::answer(QXCvtContext* context, int64_t request) {
    switch (request) {
    case QXCVT_REQUEST_MISSING_IMAGE: {
        std::string uri = property(context, qxcvt::MissingImageURI);
        if (!uri.starts_with("qxcvt:")) {
            std::string found = find(uri);
            if (!found.empty())
                QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, found.c_str());
        }
        break;
    }
    case QXCVT_REQUEST_RESOURCES_FOLDER:
        // A folder the job already has is left in place.
        if (!m_resourcesFolder.empty() && property(context, qxcvt::OutputResourcesFilePath).empty())
            QXCvtSetPropertyStr(context, qxcvt::OutputResourcesFilePath, m_resourcesFolder.c_str());
        break;
    case QXCVT_REQUEST_MISSING_FILE: {
        std::string found = find(property(context, qxcvt::MissingFile));
        // When nothing is found the property keeps the name the job asked for.
        if (!found.empty())
            QXCvtSetPropertyStr(context, qxcvt::MissingFile, found.c_str());
        break;
    }
    case QXCVT_REQUEST_HTML2RTF: {
        const std::string rtf = QXConversionHost::rtfFromHTML(property(context, qxcvt::Html2Rtf));
        if (!rtf.empty())
            QXCvtSetPropertyStr(context, qxcvt::Html2Rtf, rtf.c_str());
        break;
    }
    case QXCVT_REQUEST_HTML2WORDML:
    case QXCVT_REQUEST_RTF2WORDML:
    case QXCVT_REQUEST_WORDML2HTML:
        // Word RTF is read with its pictures and citations, as the Word caller reads it.
        QXConversionHost(QXConversionHost::Caller::Word).answer(context, request);
        break;
    case QXCVT_REQUEST_HTML2UTF8:
    case QXCVT_REQUEST_RTF2UTF8: {
        const bool html = request == QXCVT_REQUEST_HTML2UTF8;
        const char* key = html ? qxcvt::HtmlML2UTF8 : qxcvt::Rtf2UTF8;
        // Unlike the RTF answer above, an empty text still counts as an answer here and replaces
        // the payload.
        if (auto text = QXConversionHost::plainTextFromRichText(propertyData(context, key), html))
            setText(context, key, *text);
        break;
    }
    default:
        // No answer: the payload stays as it is.
        break;
    }
    // Has to come last and for every request, answered or not: the reply must be in place before
    // the job goes on, and run would otherwise read the same request again.
    QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
}

int64_t ConvertHost::run(QXCvtContext* context, bool verbose) {
    std::string lastStatus;
    for (;;) {
        const int64_t result = QXCvtGetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
        if (verbose) {
            std::string status = property(context, qxcvt::Status);
            // A line is printed when the status text changes; progress that moves under the same
            // status prints nothing.
            if (!status.empty() && status != lastStatus) {
                std::fprintf(stderr, "%3lld%% %s\n",
                             static_cast<long long>(QXCvtGetPropertyInt(context, qxcvt::Progress, 0)), status.c_str());
                lastStatus = status;
            }
        }
        // Any negative result ends the loop too and is returned as it is.
        if (result == QXCVT_RESULT_SUCCESS || result == QXCVT_RESULT_FAILED || result < 0)
            return result;
        // After an answer the result is read again at once; while the job is running the loop
        // sleeps 100 microseconds between reads.
        if (result != QXCVT_RESULT_RUNNING)
            answer(context, result);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
