/*
 * Carries out one export of a document: perform takes a request, dispatches on its type and
 * gathers success, cancellation, error, warnings and the written path in one result. Word,
 * PowerPoint, RTF and XML go to their own exporters, while pictures and web sites are assembled by
 * the helpers here. A site is built in memory, written to a staging folder, moved into the target,
 * and then joined by the document's additional folders. Helpers report failure by storing an error
 * in the shared result and returning false, and a checkpoint callback that answers false cancels
 * the run.
 */
#include "exporting/QXExportRun.h"

#include "exporting/QXMapPreview.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLExportViewController.h"
#include "htmlexport/QXPageDefinitionGenerator.h"
#include "importexport/QXAdditionalFoldersCopier.h"
#include "importexport/QXExportRuns.h"
#include "importexport/QXExportTypes.h"
#include "importexport/QXOfficeExport.h"
#include "importexport/QXRTFExport.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/graphics/Image.h"
#include "utilities/QuennixErrors.h"
#include "views/QXWindowControlling.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Replaces whatever error the result held. It returns false so that a caller can store the reason
// and leave in one statement.
bool fail(QXExportRun::Result& result, const std::string& reason) {
    result.error = errorWithFailureReason(reason);
    return false;
}

// A destination that could not be written: with the system's reason where the write gave one.
void failWriting(QXExportRun::Result& result) {
    std::string reason = platform::localizedString("Destination file cannot be written.");
    // The old error has to be read here, before the call to fail below overwrites it. With
    // "Permission denied" from the system, the English text becomes "Destination file cannot be
    // written: Permission denied."; an error of another domain adds nothing.
    if (result.error.domain == "NSPOSIXErrorDomain" && !result.error.failureReason.empty()) {
        if (reason.ends_with('.'))
            reason.pop_back();
        reason += ": " + result.error.failureReason + ".";
    }
    fail(result, reason);
}

// Moves what `from` holds into `to`: files (and links) replace what stands there by rename, which replaces a
// link instead of writing through it; folders merge into real folders of the same name.
bool moveInto(const fs::path& from, const fs::path& to, QXExportRun::Result& result) {
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(from, code)) {
        const fs::path target = to / entry.path().filename();
        // The status is that of the entry itself, not of what a link points to, so a link to a
        // folder is not taken for a real folder and nothing is merged through it.
        const auto status = fs::symlink_status(target, code);
        // Only the contents of a merged folder move, so its emptied source stays behind in the
        // staging folder, which the caller removes.
        if (entry.is_directory() && !entry.is_symlink() && fs::is_directory(status) && !fs::is_symlink(status)) {
            if (!moveInto(entry.path(), target, result))
                return false;
            continue;
        }
        // Folders meeting real folders were handled above, so this entry is a file or a link.
        // Rename cannot put it over a folder, and the folder's contents are not deleted to make
        // room.
        if (fs::is_directory(status) && !fs::is_symlink(status))
            return fail(result, "'" + target.string() + "' is a folder in the way of a file of the site");
        // Rename replaces a file with a file but refuses to put a folder over one, so the file or
        // link in the way has to go first.
        if (entry.is_directory() && fs::exists(status))
            fs::remove(target, code);
        // Rename works only within one file system, which holds because writeSite keeps its
        // staging folder inside the target. The call also clears the code when it succeeds, so the
        // test below reports this move alone and not an earlier lookup.
        fs::rename(entry.path(), target, code);
        if (code)
            return fail(result, "cannot write '" + target.string() + "': " + code.message());
    }
    return true;
}

// A "… %@ not found." message for the path.
std::string notFoundMessage(const char* format, const std::string& path) {
    std::string text = platform::localizedString(format);
    // Only the first placeholder is filled, and a translation without one is returned unchanged.
    // "Folder %@ not found." with "/a/b" gives "Folder /a/b not found."
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

// Answers the additional-folder copy of an HTML run without asking: a missing folder is named and skipped.
class SiteFoldersDelegate : public QXAdditionalFoldersCopier::Delegate {
public:
    SiteFoldersDelegate(const QXExportRun::Request& request, QXExportRun::Result& result)
        : m_request(request), m_result(result) {}
    bool willCopy(const std::string& path) override {
        // The refusal is remembered as well as returned, because writeSite asks the delegate after
        // the copy whether it was cancelled. Without a checkpoint the copy goes ahead.
        if (m_request.checkpoint && !m_request.checkpoint(platform::localizedString("Copying ") + path)) {
            m_cancelled = true;
            return false;
        }
        return true;
    }
    bool isCancelled() const override { return m_cancelled; }
    QXAdditionalFoldersCopier::Answer folderNotFound(const std::string& path) override {
        // An interactive run takes the base class's answer and notes whether it was Cancel. Any
        // other run records a warning and continues.
        if (m_request.interactive) {
            auto answer = QXAdditionalFoldersCopier::Delegate::folderNotFound(path);
            m_cancelled = answer == QXAdditionalFoldersCopier::Answer::Cancel;
            return answer;
        }
        m_result.warnings.push_back(notFoundMessage("Folder %@ not found.", path));
        return QXAdditionalFoldersCopier::Answer::Continue;
    }
    // A missing file inside a folder is passed over in both modes and, unlike a missing folder,
    // leaves no warning here.
    QXAdditionalFoldersCopier::Answer fileNotFound(const std::string&, bool) override {
        return QXAdditionalFoldersCopier::Answer::Continue;
    }
    bool cancelled() const { return m_cancelled; }

private:
    // Both are references to the caller's objects, so the delegate must not outlive the request
    // and the result.
    const QXExportRun::Request& m_request;
    QXExportRun::Result& m_result;
    bool m_cancelled = false;
};

// The document's additional folders with only the selected ones listed.
platform::PropertyValue::Dictionary selectedAdditionalFolders(QXDocumentNode& document) {
    platform::PropertyValue::Dictionary folders = document.additionalFolders();
    // Without a proper list the result is an empty dictionary, which gives the copier no folders
    // at all.
    auto list = folders.find(QXDocumentNode::QXAdditionalFoldersListKey);
    if (list == folders.end() || !list->second.isArray())
        return {};
    platform::PropertyValue::Array selected;
    // A name is kept, in its original order, only if the same dictionary holds an entry under that
    // name whose "selected" is a true number. With the list A, B and a "selected" of 1 for A and 0
    // for B, the new list is just A.
    for (const auto& name : list->second.arrayValue()) {
        if (!name.isString())
            continue;
        auto info = folders.find(name.stringValue());
        if (info == folders.end() || !info->second.isDictionary())
            continue;
        const auto* flag = info->second.find("selected");
        if (flag && flag->isNumber() && flag->boolValue())
            selected.push_back(name);
    }
    // Only the list is narrowed; the entries describing unselected folders remain in the
    // dictionary.
    list->second = selected;
    return folders;
}

// Accepts an id only when it names a branch of level 0. An empty or unknown id, or that of a
// deeper branch, silently falls back to the first root branch, so null means that the document has
// no root branches.
std::shared_ptr<QXBranchNode> exportBranch(QXDocumentNode& document, const std::string& id) {
    if (!id.empty())
        if (auto branch = document.branchForId(id); branch && branch->level() == 0)
            return branch;
    return document.rootBranches().empty() ? nullptr : document.rootBranches().front();
}

} // namespace

// Each option adds its own bit to a base of 1. Floating pictures and floating comments together
// give 1 + 2 + 64 = 67; no option sets bit 32.
int32_t QXExportRun::drawMaskForOptions(const ExportOptions& options) {
    int32_t mask = 1;
    if (pictureExportOption_IncludeFloatingPictures(options))
        mask |= 2;
    if (pictureExportOption_IncludeBranchConnections(options))
        mask |= 4;
    if (pictureExportOption_IncludeObjectIndicator(options))
        mask |= 8;
    if (pictureExportOption_IncludeCommentIndicator(options))
        mask |= 16;
    if (pictureExportOption_IncludeFloatingComments(options))
        mask |= 64;
    return mask;
}

// Returns the encoded picture, or nothing when the format is unknown or no data came out. The
// drawing code may put a message in the warning in either case, so the caller has to look at both.
std::optional<platform::Data> QXExportRun::pictureForExportOptions(QXDocumentNode& document, int layout,
                                                                   const ExportOptions& options, platform::Size maximum,
                                                                   std::string* warning, QXWindowControlling* window) {
    const int64_t shown = layout < 0 ? document.documentLayout() : layout;
    const std::string layoutName = QXMapPreview::pictureLayoutName(shown);
    const int32_t mask = drawMaskForOptions(options);
    const std::string root = pictureExportOption_RootBranch(options);
    const int32_t format = pictureExportOption_Format(options);
    // The formats are 0 for TIFF, 1 for JPEG, 2 for PNG and 3 for PDF; any other number ends here
    // before anything is drawn.
    if (format < 0 || format > 3)
        return std::nullopt;
    // One negative side is enough to drop the whole limit: {-1, 400} becomes an empty size, as
    // does any limit for a PDF. The {-1, -1} that perform passes takes this path.
    const platform::Size limit = maximum.width < 0 || maximum.height < 0 || format == 3 ? platform::Size{} : maximum;
    std::optional<platform::Image> picture;
    // These layouts are drawn without the mask and the root branch, so those options have no
    // effect on them. The window is used only while it shows the requested layout; otherwise the
    // picture is made from the document.
    if (QXMapPreview::isPrintPictureLayout(shown)) {
        picture = window && window->documentLayout() == shown
                      ? QXMapPreview::printPicture(*window, limit, warning)
                      : QXMapPreview::printPicture(document, shown, limit, warning);
    } else if (format == 3) {
        platform::Data pdf = QXMapPreview::pdfPicture(document, layoutName, mask, root);
        return pdf.empty() ? std::nullopt : std::optional(pdf);
    } else {
        // Drawn a band of rows at a time: no bitmap of the whole picture.
        const auto type = format == 0   ? platform::Image::FileType::TIFF
                          : format == 1 ? platform::Image::FileType::JPEG
                                        : platform::Image::FileType::PNG;
        // Quality is a percentage brought into the range 0 to 1: 85 gives 0.85 and 150 gives 1.0.
        // The value is computed for every bitmap type.
        platform::Data data =
            QXMapPreview::bandedPicture(document, layoutName, mask, limit, type,
                                        std::clamp(pictureExportOption_Quality(options) * 0.01, 0.0, 1.0), root,
                                        warning);
        return data.empty() ? std::nullopt : std::optional(data);
    }
    // Only the print layouts get this far, since both other branches have returned.
    if (!picture)
        return std::nullopt;
    platform::Data data;
    if (format == 0)
        data = picture->tiffRepresentation();
    else if (format == 1)
        data = picture->jpegRepresentation(std::clamp(pictureExportOption_Quality(options) * 0.01, 0.0, 1.0));
    else if (format == 2)
        data = picture->pngRepresentation();
    else
        data = QXMapPreview::pdfOfPicture(*picture);
    // An encoder that yields no bytes counts as a failure, so callers never receive empty data.
    return data.empty() ? std::nullopt : std::optional(data);
}

// Drops the last extension only, so that a file name can stand for a folder: "/out/site.htm" gives
// "/out/site", and "/out/site" stays as it is.
std::string QXExportRun::siteFolderForPath(const std::string& path) {
    fs::path folder(path);
    return folder.has_extension() ? folder.replace_extension().string() : path;
}

std::vector<std::string> QXExportRun::siteTemplateNames() {
    std::vector<std::string> names;
    // The bundled Standard template serves to locate the template folder; if it is absent the list
    // is empty. Templates in the user's folder are not listed.
    const std::string standard = platform::Bundle::main().pathForResource("Standard", "tdf", "Html/Templates");
    std::error_code code;
    if (!standard.empty())
        for (const auto& entry : fs::directory_iterator(fs::path(standard).parent_path(), code))
            if (entry.path().extension() == ".tdf")
                names.push_back(entry.path().stem().string());
    // Directory iteration has no defined order, so the names are sorted to give a stable list.
    std::sort(names.begin(), names.end());
    return names;
}

// Looks for the name first as an existing file, then as a user template, then among the bundled
// ones. A file called "Plain" in the current folder therefore wins over a user template
// "Plain.tdf", and a name with a slash is never looked up in the user's folder.
std::shared_ptr<QXPageDefinitionGenerator> QXExportRun::loadSiteTemplate(const std::string& name,
                                                                         platform::Error* error) {
    std::string path = name;
    std::error_code code;
    // A user template of the export pane by its name.
    if (const fs::path user = fs::path(QXHTMLExportViewController::templatesFolder()) / (name + ".tdf");
        !name.empty() && name.find('/') == std::string::npos && !fs::is_regular_file(name, code) &&
        fs::is_regular_file(user, code))
        path = user.string();
    else if (name.empty() || !fs::is_regular_file(name, code)) {
        // An empty name means the Standard template, which is how writeSite asks for its default.
        const std::string bundled =
            platform::Bundle::main().pathForResource(name.empty() ? "Standard" : name, "tdf", "Html/Templates");
        if (bundled.empty()) {
            if (error)
                *error = errorWithFailureReason("no template '" + name +
                                                "' (give a .tdf file or the name of a bundled template)");
            return nullptr;
        }
        path = bundled;
    }
    auto generator = QXPageDefinitionGenerator::templateWithContentsOfFile(path, error);
    // A reason given by the loader is kept; the general message only fills an empty one.
    if (!generator && error && error->failureReason.empty())
        *error = errorWithFailureReason("'" + path + "' is not a site template");
    return generator;
}

// Returns the document's own entry, not a copy, and fills it with the defaults when it is empty.
// writeSite calls it for that effect alone, as the site exporter is handed no options.
ExportOptions& QXExportRun::htmlExportOptionsOfDocument(QXDocumentNode& document) {
    auto& options = document.optionsForName("export.html");
    if (options.empty())
        options = QXHTMLExport::defaultExportOptions();
    return options;
}

bool QXExportRun::writeSite(QXDocumentNode& document, const Request& request, Result& result) {
    auto generator = request.pageGenerator;
    if (!generator)
        generator = loadSiteTemplate("", &result.error);
    if (!generator)
        return false;
    auto branch = exportBranch(document, request.branchId);
    htmlExportOptionsOfDocument(document);
    const fs::path target = fs::absolute(siteFolderForPath(request.path));
    std::error_code code;
    // Looking at the link itself also catches a link whose target is gone, which then fails the
    // folder test. A link to an existing folder passes.
    if (fs::exists(fs::symlink_status(target, code)) && !fs::is_directory(target))
        return fail(result, "'" + target.string() + "' is not a folder");
    QXHTMLExport site;
    site.setPageGenerator(generator);
    site.setOutputReosourcesFolder(request.resourcesPath.empty() ? (target / "zvfiles").string()
                                                                 : request.resourcesPath);
    // A failed export leaves nothing behind: the folders it makes go again (a folder that was there stays). Taken
    // before the pages are made, which already copy the attached files into the resources folder.
    fs::path made = target;
    // Climbs to the topmost folder that does not exist yet. If only "/out" exists and the target
    // is "/out/a/b", this ends at "/out/a", so a failure removes both new levels. The comparison
    // with the parent stops the climb at the root.
    while (made.has_parent_path() && made.parent_path() != made && !fs::exists(made.parent_path(), code))
        made = made.parent_path();
    // Has to be asked before the export runs, since by then the target may have been created for
    // the resources and would look like a folder of the user's.
    const bool existed = fs::exists(target, code);
    auto failed = [&](bool cancelled, const std::string& reason) {
        if (!existed)
            fs::remove_all(made, code);
        result.cancelled = cancelled;
        return fail(result, reason);
    };
    auto wrapper = platform::FileWrapper::directory();
    // The document must be owned by a shared pointer; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    auto shared = std::static_pointer_cast<QXDocumentNode>(document.shared_from_this());
    site.exportToHTMLForDocument(shared, branch.get(), *wrapper, false);
    // Missing attachments become warnings and do not stop the export.
    for (const auto& missing : site.missingFiles())
        result.warnings.push_back(notFoundMessage("File %@ not found.", missing));
    // The pages exist only in memory at this point, so a cancel here comes before any of them
    // reaches the target.
    if (request.checkpoint && !request.checkpoint(platform::localizedString("Exporting to HTML")))
        return failed(true, platform::localizedString("Cancelled by user"));
    fs::create_directories(target, code);
    if (code)
        return failed(false, "Could not create resulting folder: " + code.message());
    // Written beside, then moved in: an unfinished site never mixes with what the folder held.
    const fs::path staging = target / (".site-" + std::to_string(::getpid()));
    // The process id keeps two running processes apart, but ids are reused, so leftovers of an
    // interrupted run under the same name are cleared first.
    fs::remove_all(staging, code);
    if (!wrapper->writeToPath(staging.string(), &result.error)) {
        fs::remove_all(staging, code);
        // The text is taken now because failed replaces the error it comes from.
        const std::string reason = result.error.localizedDescription();
        return failed(false, "Could not create resulting folder" + (reason.empty() ? "" : ": " + reason));
    }
    const bool moved = moveInto(staging, target, result);
    // Needed after success too, as the folders that were merged are still here, emptied.
    fs::remove_all(staging, code);
    if (!moved)
        return failed(false, result.error.failureReason);
    SiteFoldersDelegate delegate(request, result);
    QXAdditionalFoldersCopier copier(target.string(), delegate, false);
    const std::string reason = copier.copyFolders(selectedAdditionalFolders(document));
    // Cancellation is tested before the copier's reason, so a cancelled copy is reported as
    // cancelled whatever text came back.
    if (delegate.cancelled())
        return failed(true, platform::localizedString("Cancelled by user"));
    if (!reason.empty())
        return failed(false, reason);
    // Replaces the requested path that perform had entered, so the caller gets the start page and
    // not the folder.
    result.writtenPath = (target / "index.htm").string();
    return true;
}

QXExportRun::Result QXExportRun::perform(QXDocumentNode& document, const Request& request) {
    Result result;
    // Checked for every type, so a document without branches is refused even by the formats that
    // do not use the branch.
    auto branch = exportBranch(document, request.branchId);
    if (!branch) {
        fail(result, platform::localizedString("The document has no branches."));
        return result;
    }
    result.writtenPath = request.path;
    // A copy, because the Word and PowerPoint cases write the root branch into it while the
    // request stays unchanged.
    ExportOptions options = request.options;
    try {
        switch (request.type) {
        case QXExportTypes::Word:
        case QXExportTypes::PowerPoint:
            // Only here does the request's branch override the option. The picture case uses the
            // root branch already in the options and ignores the request's branch id.
            options[kExport_RootBranch] = branch->uniqueId();
            if (request.checkpoint &&
                !request.checkpoint(platform::localizedString(
                    request.type == QXExportTypes::Word ? "Exporting to Word" : "Exporting to PowerPoint"))) {
                result.cancelled = true;
                fail(result, platform::localizedString("Cancelled by user"));
                return result;
            }
            // Word's map picture after the root heading is the package's preview: drawn now, so that it shows the
            // map as it is, also for a document that was never saved.
            if (request.type == QXExportTypes::Word && wordExportOption_ExportMapView(options))
                QXMapPreview::storePreviewImages(document);
            // An interactive run passes no list, so the warnings are collected in the result only
            // for runs without a user.
            if (request.type == QXExportTypes::Word)
                QXOfficeExport::saveAsDOCXFile(document, request.path, request.resourcesPath, options,
                                               request.interactive ? nullptr : &result.warnings);
            else
                QXOfficeExport::saveAsPPTXFile(document, request.path, request.resourcesPath, options,
                                               request.interactive ? nullptr : &result.warnings);
            // The exporters' calls give nothing to test, so getting here counts as success; a
            // failure has to arrive as an exception, caught below.
            result.succeeded = true;
            break;
        case QXExportTypes::RTF: {
            platform::Data map;
            // Without this option the map stays empty and is passed on as empty data.
            if (rtfExportOption_ExportMapView(options))
                map = QXMapPreview::jpegPreview(
                    document,
                    QXMapPreview::pictureLayoutName(request.layout < 0 ? document.documentLayout() : request.layout));
            auto text = QXRTFExport::attributedStringForBranch(*branch, options, request.resourcesPath, map);
            result.succeeded = QXRTFExport::writeToPath(text, exportOptionInt(options, RTFExportOutputFormatKey),
                                                        request.path, &result.error);
            if (!result.succeeded)
                failWriting(result);
            break;
        }
        case QXExportTypes::Picture: {
            // A map's PDF goes to the file as it is made.
            const int64_t shown = request.layout < 0 ? document.documentLayout() : request.layout;
            // Without tasks a Gantt chart is only its time scale.
            if (shown == 7 && document.allTasks().empty()) {
                fail(result, platform::localizedString("The project has no tasks: there is no Gantt chart to export."));
                break;
            }
            // Only the PDF of a print layout goes on to pictureForExportOptions from here, so the
            // PDF branch for maps in that method serves its other callers.
            if (pictureExportOption_Format(options) == 3 && !QXMapPreview::isPrintPictureLayout(shown)) {
                result.succeeded = QXMapPreview::writePDFPicture(
                    document, QXMapPreview::pictureLayoutName(shown), drawMaskForOptions(options),
                    pictureExportOption_RootBranch(options), request.path, &result.error);
                // A picture refused for its size says why; other failures are the destination's.
                if (!result.succeeded && result.error.code != QXMapPreview::PictureTooLargeError)
                    failWriting(result);
                break;
            }
            std::string warning;
            auto data = pictureForExportOptions(document, request.layout, options, {-1, -1}, &warning, request.window);
            // Without a picture the warning is the reason it was refused.
            if (!data && !warning.empty()) {
                fail(result, warning);
                break;
            }
            // A picture that was made in spite of a warning is still written, and the message goes
            // along with the result.
            if (!warning.empty())
                result.warnings.push_back(warning);
            result.succeeded = data && data->writeToFile(request.path, true, &result.error);
            if (!result.succeeded)
                failWriting(result);
            break;
        }
        case QXExportTypes::HTML:
            // writeSite has already stored its error and cancellation in the result, so nothing is
            // added here.
            result.succeeded = writeSite(document, request, result);
            break;
        case QXExportTypes::ProjectXML:
        case QXExportTypes::IntermediateXML:
        case QXExportTypes::OPML:
            result.succeeded = QXExportRuns::performExportToPath(document, request.type, request.path, &result.error);
            break;
        default:
            fail(result, "Unknown export type " + std::to_string(request.type));
            break;
        }
    } catch (const platform::Exception& exception) {
        // The exception's reason replaces any earlier error, while warnings gathered so far are
        // kept. Other exception types, such as those of the filesystem library, are not caught and
        // reach the caller.
        result.succeeded = false;
        fail(result, exception.reason());
    }
    return result;
}
