/*
 * Exports a document as docx, pptx or the cross-platform format by running a converter job on a
 * temporary copy. Each saveAs method hands a conversion step to saveThroughConverter, which writes
 * the copy into a work folder, puts the document's additional folders beside it, runs the step and
 * installs the output at the wanted path. The exportZVDTo methods fill a job context from the
 * options, run it through a QXConversionHost and release it. Steps report failure by a false
 * result or a reason text, and saveThroughConverter turns that into one exception at the end.
 */
#include "importexport/QXOfficeExport.h"

#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "importexport/QXConversionHost.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Options = QXOfficeExport::Options;

// None only for a missing key, so a caller's default applies just then. Text that starts with no
// number counts as 0: "12" gives 12, "abc" gives 0 and not the default.
std::optional<int64_t> optionInt(const Options& options, const std::string& key) {
    auto found = options.find(key);
    if (found == options.end())
        return std::nullopt;
    if (found->second.isString())
        return std::strtoll(found->second.stringValue().c_str(), nullptr, 10);
    return found->second.integerValue();
}

// A value that is not a string is treated like a missing one and gives empty text.
std::string optionText(const Options& options, const std::string& key) {
    auto found = options.find(key);
    return found != options.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

// Text is on when it starts with a number other than 0: "1" is on, "0" and "yes" are off. A
// missing key is off.
bool optionOn(const Options& options, const std::string& key) {
    auto found = options.find(key);
    if (found == options.end())
        return false;
    return found->second.isString() ? std::atoi(found->second.stringValue().c_str()) != 0 : found->second.boolValue();
}

// A template named by the options is a plain file name in the resources folder; nothing else is reached.
std::string bundledTemplate(const std::string& folder, const std::string& name, const std::string& fallback) {
    // With the error code, exists answers false instead of throwing when the folder cannot be
    // examined, and the fallback is used. The fallback itself is not checked for existence.
    std::error_code error;
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
        fs::exists(fs::path(folder) / name, error))
        return (fs::path(folder) / name).string();
    return (fs::path(folder) / fallback).string();
}

// The extension without its dot in capitals: "/x/Normal.dotx" gives "DOTX", a name without an
// extension gives empty text.
std::string upperExtension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

// Creates a job with its input, output and resource properties set. The caller owns the context
// and has to release it with QXCvtContextRelease; null means that none could be created. Paths are
// made absolute and freed of "." and ".." parts, so the job does not depend on how the caller
// wrote them.
QXCvtContext* newJob(const std::string& input, const std::string& output, const char* outputFormat) {
    QXCvtContext* context = QXCvtContextCreate();
    if (!context)
        return nullptr;
    QXConversionHost::setResourceProperties(context);
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, "application/plexmoramac");
    QXCvtSetPropertyStr(context, qxcvt::InputFilePath, fs::absolute(input).lexically_normal().c_str());
    QXCvtSetPropertyStr(context, qxcvt::OutputFileFormat, outputFormat);
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, fs::absolute(output).lexically_normal().c_str());
    return context;
}

// The template's format is taken from its file extension, so a template has to carry the right
// one.
void setTemplate(QXCvtContext* context, const std::string& path) {
    QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath, fs::absolute(path).lexically_normal().c_str());
    QXCvtSetPropertyStr(context, qxcvt::TemplateFileFormat, upperExtension(path).c_str());
}

// Without a text value the property is left unset instead of being set to empty text.
void setRootBranch(QXCvtContext* context, const Options& options) {
    auto found = options.find("selectedRootBranch");
    if (found != options.end() && found->second.isString())
        QXCvtSetPropertyStr(context, "RootBranchToExport", found->second.stringValue().c_str());
}

// Removes the work folder when the export ends, whatever the outcome.
struct OfficeWorkFolder {
    // Stays empty when no folder could be made, and then nothing is removed. The error code form
    // of remove_all keeps file errors from being thrown out of the destructor, which also runs
    // while the export's exception is on its way.
    std::string path;
    ~OfficeWorkFolder() {
        std::error_code error;
        if (!path.empty())
            fs::remove_all(path, error);
    }
};

// Asks whether to go on without a missing file or folder; with a list given (an export without a window) the
// message goes on the list and the export goes on.
int64_t askMissing(const std::string& title, bool skipAll, std::vector<std::string>* missing) {
    // The answer 0 stands for "continue", so callers need no separate path for an export without a
    // window.
    if (missing) {
        missing->push_back(title);
        return 0;
    }
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(title);
    alert->setInformativeText(platform::localizedString("Do you want to continue export anyway?"));
    alert->addButtonWithTitle(platform::localizedString("Continue"));
    // Here skipAll says whether the button is offered, not whether it was pressed. The order in
    // which the buttons are added decides the answer's number, so it must agree with the mapping
    // below.
    if (skipAll)
        alert->addButtonWithTitle(platform::localizedString("Skip All Warnings"));
    alert->addButtonWithTitle(platform::localizedString("Cancel"));
    const int64_t answer = alert->runModal() - platform::AlertFirstButtonReturn;
    // 0 continue, 1 skip all, 2 cancel (a panel without the skip button has no 1).
    return !skipAll && answer == 1 ? 2 : answer;
}

// The placeholder is replaced after the translation, so a translated sentence may have it in
// another position. Only the first "%@" is filled: "File %@ not found." with "a.png" gives "File
// a.png not found."
std::string officeFormat(const std::string& pattern, const std::string& value) {
    std::string text = platform::localizedString(pattern);
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// The shared run of the three exports: copy, convert into the work folder, install the result.
template <typename Convert>
void saveThroughConverter(QXDocumentNode& node, const std::string& path, const std::string& resourcesPath,
                          const char* exceptionName, const std::string& conversionFailure,
                          std::vector<std::string>* missing, Convert convert) {
    // Holds the failure and steers the run: the steps below are skipped once it is set, so control
    // still reaches the single throw at the end.
    std::optional<std::string> reason;
    OfficeWorkFolder work;
    if (auto folder = QXConversionHost::makeWorkFolder("plexmora-export-"))
        work.path = *folder;
    else
        reason = "Failed to create temporary folder";
    std::shared_ptr<QXDocumentNode> copy;
    std::optional<platform::Data> package;
    std::error_code ignored;
    if (!reason) {
        // The round trip through zip data gives a separate document, so the save options and paths
        // set below do not change the caller's node.
        auto data = node.zipData();
        copy = data ? QXDocumentNode::withZipData(*data, nullptr) : nullptr;
        if (!copy)
            reason = "Internal error";
    }
    // The copy is named after the target: "/a/Plan.docx" gives "Plan.zvd" in the work folder. A
    // path without a file name gives "export.zvd".
    const std::string stem = fs::path(path).stem().string().empty() ? "export" : fs::path(path).stem().string();
    const std::string zvd = work.path + "/" + stem + ".zvd";
    if (!reason) {
        // Packed files are written out as files for the job into the caller's folder. Without one they stay
        // packed: written into the work folder they would be linked from a file that outlives it.
        if (!resourcesPath.empty()) {
            // These settings have to come before the zipData call below, which saves the copy with
            // them.
            copy->setSaveOptions(QXDocumentNode::SaveWriteOutPackedFiles);
            copy->setPathForExtractingInternalResources(resourcesPath);
            copy->setDocumentPacked(false);
        }
        copy->setWorkingPath(node.workingPath());
        package = copy->zipData();
        // The zvd file has to exist before the conversion, which is given its path and not the
        // copy in memory.
        if (!package || !package->writeToFile(zvd, false))
            reason = "Failed to save the document for the export";
    }
    // Two functions share the name: the document's own lists its additional folders, the static
    // one copies them into the work folder.
    if (!reason)
        reason = QXOfficeExport::copyAdditionalFolders(copy->copyAdditionalFolders(), work.path, missing);
    // Frees the copy before the conversion, which works with the zvd file and the caller's node.
    copy.reset();
    // The output keeps the extension of the wanted path: "Plan.docx" is converted to
    // "output.docx".
    const std::string output = work.path + "/output" + fs::path(path).extension().string();
    if (!reason && !convert(zvd, output))
        reason = conversionFailure;
    if (!reason) {
        // The target is written only from here on, so a failed conversion leaves a file already at
        // that path as it was. An empty or unreadable output counts as a failed conversion even if
        // the step reported success.
        platform::Data written;
        platform::Error error;
        if (!platform::Data::readFile(output, written, false, &error) || written.empty())
            reason = conversionFailure;
        else if (!written.writeToFile(path, true, &error))
            reason = error.failureReason.empty() ? "Failed to write " + path : error.failureReason;
    }
    // The work folder is removed while this exception leaves the function, as it is on a normal
    // return.
    if (reason)
        throw platform::Exception(exceptionName, *reason);
}

} // namespace

QXOfficeExport::Options& QXOfficeExport::powerPointExportOptions(QXDocumentNode& node) {
    Options& options = node.optionsForName("export.powerpoint");
    // Defaults are filled in only while the node has no options for this export, so choices
    // already made are never overwritten. They go into the node's own table through the reference,
    // which is also what the caller gets to change.
    if (options.empty()) {
        platform::PropertyValue defaults;
        const std::string path =
            platform::Bundle::main().pathForResource("default.export.powerpoint", "plist", "exporters");
        // A missing or unreadable list is no error: the table stays empty, and the defaults in
        // powerPointProperties apply.
        if (!path.empty() && platform::PropertyValue::fromXMLPropertyListFile(path, defaults) &&
            defaults.isDictionary())
            for (const auto& [key, value] : defaults.dictionaryValue())
                options.emplace(key, value);
    }
    return options;
}

std::map<std::string, int64_t> QXOfficeExport::wordProperties(const Options& options) {
    // Switches that are on unless the options say otherwise: the option's key on the left, the
    // job's property on the right.
    static const std::pair<const char*, const char*> ones[] = {
        {"WordExport_ExportTextNotes", "msword-branch-textnotes"},
        {"WordExport_ExportBranchPictures", "msword-branch-pictures"},
        {"WordExport_ExportBranchComment", "msword-branch-comments"},
        {"WordExport_ExportBranchFloatingComment", "msword-branch-floatingcomments"},
        {"WordExport_ExportBranchFloatingPicture", "msword-branch-floatingpictures"},
        {"WordExport_ExportBranchConnections", "msword-branch-connections"},
        {"WordExport_ExportAttachedTextDocumentAsHyperlink", "msword-attached-text_as_hypelink"},
        {"WordExport_ExportAttachedButtonAsHyperlink", "msword-attached-button_as_hypelink"},
        {"WordExport_ExportAttachedHyperlink", "msword-attached-hypelink"},
        {"WordExport_ExportAttachedFlashAsHyperlink", "msword-attached-flash_as_hypelink"},
        {"WordExport_ExportAttachedVideoAsHyperlink", "msword-attached-video_as_hypelink"},
        {"WordExport_ExportAttachedSoundAsHyperlink", "msword-attached-sound_as_hypelink"},
        {"WordExport_ExportIcons", "msword-branch-icons"},
        {"WordExport_ExportDates", "msword-branch-dates"},
        {"WordExport_ExportPriority", "msword-branch-priority"},
        {"WordExport_ExportCompletion", "msword-branch-completion"},
        {"WordExport_ExportResources", "msword-branch-resources"},
        {"WordExport_ExportMapView", "msword-mindmap_preview"},
        {"WordExport_ExportTableOfContents", "msword-table_of_contents"},
        {"WordExport_DisplayNameOfObjects", "msword-display_name_of_objects"},
    };
    std::map<std::string, int64_t> properties;
    // A missing option gives 1. A given number is passed on unchanged, so 0 switches the property
    // off.
    for (const auto& [key, property] : ones)
        properties[property] = optionInt(options, key).value_or(1);
    properties["msword-branch-textnotes_altchunks"] = 1;
    // One choice becomes two properties: 1 exports pictures as links, 2 puts them into the
    // document, and 0 or another number sets both to 0. With "2" the link property is 0 and the
    // document property is 1.
    const int64_t picture = optionInt(options, "WordExport_ExportAttachedPictureType").value_or(0);
    properties["msword-attached-image_as_hypelink"] = picture == 1;
    properties["msword-attached-image_in_document"] = picture == 2;
    properties["msword-numbering_until"] = optionInt(options, "WordExport_NumberingUntil").value_or(2);
    // One option sets both the bibliography and the citations, so the two cannot differ.
    const int64_t bibliography = optionInt(options, "WordExport_ExportBibliography").value_or(0);
    properties["msword-bibliography"] = bibliography;
    properties["msword-citations"] = bibliography;
    properties["msword-bibliography_style_enum"] = optionInt(options, "WordExport_ExportBibliographyTheme").value_or(0);
    properties["msword-include_title_page"] = optionInt(options, "WordExport_ExportTitlePage").value_or(0);
    return properties;
}

// Works like wordProperties with the PowerPoint keys: missing switches are on, and each choice of
// a method is split into a link and a document property.
std::map<std::string, int64_t> QXOfficeExport::powerPointProperties(const Options& options) {
    static const std::pair<const char*, const char*> ones[] = {
        {"PowerPointExport_ExportTextNotes", "powerpoint-branch-textnotes"},
        {"PowerPointExport_ExportBranchPictures", "powerpoint-branch-pictures"},
        {"PowerPointExportOption_ExportComments", "powerpoint-branch-comments"},
        {"PowerPointExportOption_ExportFloatingComments", "powerpoint-branch-floatingcomments"},
        {"PowerPointExportOption_ExportFloatingPictures", "powerpoint-branch-floatingpictures"},
        {"PowerPointExportOption_ExportBranchConnectionsAsHyperlink", "powerpoint-branch-connections"},
        {"PowerPointExportOption_IncludeTextFiles", "powerpoint-attached-text_as_hypelink"},
        {"PowerPointExportOption_IncludeHyperlinks", "powerpoint-attached-hypelink"},
        {"PowerPointExportOption_IncludeFlashFiles", "powerpoint-attached-flash_as_hypelink"},
        {"PowerPointExportOption_IncludeSoundFiles", "powerpoint-attached-sound_as_hypelink"},
        {"PowerPointExport_InsertEmptySlides", "powerpoint-empty-slide"},
        {"PowerPointExport_ExportNumbering", "powerpoint-numbering"},
    };
    std::map<std::string, int64_t> properties;
    for (const auto& [key, property] : ones)
        properties[property] = optionInt(options, key).value_or(1);
    // The same split as for pictures below: 1 sets the link property, 2 the document property, and
    // a missing option neither.
    const int64_t video = optionInt(options, "PowerPointExportOption_VideoExportMethod").value_or(0);
    properties["powerpoint-attached-video_as_hypelink"] = video == 1;
    properties["powerpoint-attached-video_in_document"] = video == 2;
    const int64_t picture = optionInt(options, "PowerPointExportOption_PictureExportMethod").value_or(0);
    properties["powerpoint-attached-image_as_hypelink"] = picture == 1;
    properties["powerpoint-attached-image_in_document"] = picture == 2;
    // The map preview is off unless asked for, while the Word export has it on by default.
    properties["powerpoint-mindmap_preview"] = optionInt(options, "PowerPointExport_ExportMapView").value_or(0);
    return properties;
}

// Runs a prepared job with a host that lives just for this call. The context stays the caller's to
// release; the result is to be compared with QXCVT_RESULT_SUCCESS.
int64_t QXOfficeExport::convertToWord(QXDocumentNode& node, QXCvtContext* context) {
    QXConversionHost host(QXConversionHost::Caller::Word);
    host.setDocumentNode(&node);
    return host.convert(context);
}

// The counterpart of convertToWord; the host is told that PowerPoint is the caller.
int64_t QXOfficeExport::convertToPowerPoint(QXDocumentNode& node, QXCvtContext* context) {
    QXConversionHost host(QXConversionHost::Caller::PowerPoint);
    host.setDocumentNode(&node);
    return host.convert(context);
}

bool QXOfficeExport::exportZVDToDOCX(QXDocumentNode& node, const std::string& zvd, const std::string& path,
                                     const Options& options) {
    QXCvtContext* context = newJob(zvd, path, "application/msword-docx");
    if (!context)
        return false;
    const std::string folder = QXConversionHost::resourcesFolder() + "/docx";
    // A custom template is a path used as the options give it. Otherwise the option is only a name
    // looked up in the resources folder, with the default template in its place when that name is
    // empty or not found.
    setTemplate(context, optionOn(options, "WordExport_UseCustomTemplate")
                             ? optionText(options, "WordExport_CustomTemplateFile")
                             : bundledTemplate(folder, optionText(options, "WordExport_TemplateFile"),
                                               defaultWordTemplateFile()));
    setRootBranch(context, options);
    for (const auto& [property, value] : wordProperties(options))
        QXCvtSetPropertyInt(context, property.c_str(), value);
    // Set on its own because wordProperties carries numbers only, and this is a localized text.
    QXCvtSetPropertyStr(context, "msword-bibliography_headingtext", platform::localizedString("Bibliography").c_str());
    const int64_t result = convertToWord(node, context);
    // The result is fetched first, so the context is released whether the conversion succeeded or
    // not.
    QXCvtContextRelease(context);
    return result == QXCVT_RESULT_SUCCESS;
}

bool QXOfficeExport::exportZVDToPPTX(QXDocumentNode& node, const std::string& zvd, const std::string& path,
                                     const Options& options) {
    QXCvtContext* context = newJob(zvd, path, "application/mspowerpoint-pptx");
    if (!context)
        return false;
    const std::string folder = QXConversionHost::resourcesFolder() + "/office/pptx";
    setTemplate(context, optionOn(options, "PowerPointExport_UseCustomTemplate")
                             ? optionText(options, "PowerPointExport_CustomTemplateFile")
                             : bundledTemplate(folder, optionText(options, "PowerPointExport_TemplateFile"),
                                               defaultPowerPointTemplateFile()));
    setRootBranch(context, options);
    // saveAsPPTXFile puts this path into the options. If it is empty, the property stays unset.
    if (auto resources = optionText(options, "PowerPointExport_OutputResourcePath"); !resources.empty())
        QXCvtSetPropertyStr(context, qxcvt::OutputResourcesFilePath,
                            fs::absolute(resources).lexically_normal().c_str());
    for (const auto& [property, value] : powerPointProperties(options))
        QXCvtSetPropertyInt(context, property.c_str(), value);
    const int64_t result = convertToPowerPoint(node, context);
    QXCvtContextRelease(context);
    return result == QXCVT_RESULT_SUCCESS;
}

// This format takes no template and no options, so the job has only what newJob sets.
bool QXOfficeExport::exportZVDToZVDX(QXDocumentNode& node, const std::string& zvd, const std::string& path) {
    QXCvtContext* context = newJob(zvd, path, "application/plexmora");
    if (!context)
        return false;
    QXConversionHost host(QXConversionHost::Caller::PackAndGo);
    host.setDocumentNode(&node);
    const int64_t result = host.convert(context);
    QXCvtContextRelease(context);
    return result == QXCVT_RESULT_SUCCESS;
}

void QXOfficeExport::saveAsDOCXFile(QXDocumentNode& node, const std::string& path, const std::string& resourcesPath,
                                    const Options& options, std::vector<std::string>* missing) {
    // The step gets the output path in the work folder, not the wanted path. It may capture by
    // reference because it runs before saveThroughConverter returns.
    saveThroughConverter(
        node, path, resourcesPath, "QXWordExportException", platform::localizedString("Failed to write docx file"),
        missing, [&](const std::string& zvd, const std::string& output) { return exportZVDToDOCX(node, zvd, output, options); });
}

void QXOfficeExport::saveAsPPTXFile(QXDocumentNode& node, const std::string& path, const std::string& resourcesPath,
                                    const Options& options, std::vector<std::string>* missing) {
    // The caller's options are constant, so the resources path goes into a copy, where it replaces
    // a value already there.
    Options withResources = options;
    withResources["PowerPointExport_OutputResourcePath"] = resourcesPath;
    saveThroughConverter(node, path, resourcesPath, "QXPowerPointException", "Failed to write PowerPoint document",
                         missing, [&](const std::string& zvd, const std::string& output) {
                             return exportZVDToPPTX(node, zvd, output, withResources);
                         });
}

void QXOfficeExport::saveAsZVDXFile(QXDocumentNode& node, const std::string& path, std::vector<std::string>* missing) {
    // The empty resources path keeps packed files inside the document that is converted.
    saveThroughConverter(
        node, path, {}, "QXExportException", "Failed to write the cross-platform document", missing,
        [&](const std::string& zvd, const std::string& output) { return exportZVDToZVDX(node, zvd, output); });
}

// Gives none on success, which includes a document without additional folders, or the text of a
// failure. The table holds a list of names and, under each name, a dictionary that either selects
// a whole folder by "selected" and "path" or lists single "files", some with their contents in
// "datas".
std::optional<std::string> QXOfficeExport::copyAdditionalFolders(const Options& folders, const std::string& workFolder,
                                                                 std::vector<std::string>* missing) {
    std::optional<std::string> reason;
    auto list = folders.find(QXDocumentNode::QXAdditionalFoldersListKey);
    if (list == folders.end() || !list->second.isArray())
        return reason;
    // Declared outside the loop so that "Skip All Warnings" holds for the files of all later
    // folders too. Missing folders still ask, as their question has no such button.
    bool skipAll = false;
    std::error_code error;
    for (const auto& nameValue : list->second.arrayValue()) {
        if (!nameValue.isString())
            continue;
        const std::string& name = nameValue.stringValue();
        auto entry = folders.find(name);
        // Folder names become folders of the work folder only as plain names; the document's own folder ("")
        // is the work folder itself.
        if (entry == folders.end() || !entry->second.isDictionary() || name.find('/') != std::string::npos ||
            name == "." || name == "..")
            continue;
        const Options& info = entry->second.dictionaryValue();
        const fs::path target = fs::path(workFolder) / name;
        if (optionOn(info, "selected")) {
            // The error code is tested and not the return value, which is also false when the
            // folder exists already.
            fs::create_directories(target, error);
            if (error) {
                reason = "Failed to create directory " + name;
                break;
            }
            const std::string source = optionText(info, "path");
            // An empty path is handled like a folder that does not exist and leads to the question
            // below.
            if (!source.empty() && fs::is_directory(source, error)) {
                fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
                if (error) {
                    reason = "Failed to copy files from directory " + source;
                    break;
                }
            } else if (askMissing(officeFormat("Folder %@ not found.", source), false, missing) == 2) {
                reason = platform::localizedString("Cancelled by user");
                break;
            }
            // A selected folder is copied whole, so its "files" list is not looked at.
            continue;
        }
        auto files = info.find("files");
        if (files == info.end() || !files->second.isArray())
            continue;
        auto datas = info.find("datas");
        bool cancelled = false;
        for (const auto& fileValue : files->second.arrayValue()) {
            if (!fileValue.isString() || fileValue.stringValue().starts_with("local:"))
                continue;
            const std::string& file = fileValue.stringValue();
            // Made only when an entry is reached, so a folder without usable entries does not
            // appear in the work folder. For later entries the call finds the folder there and
            // changes nothing.
            fs::create_directories(target, error);
            if (error) {
                reason = "Failed to create directory " + name;
                break;
            }
            // Files land flat in the target by their last path part: "/a/b/c.png" becomes "c.png".
            // Of two files with the same name the later one replaces the earlier.
            const std::string fileName = fs::path(file).filename().string();
            if (fileName.empty() || fileName == "..")
                continue;
            const fs::path destination = target / fileName;
            const platform::PropertyValue* data = nullptr;
            // Contents are looked up under the file's full text from the list, not its bare name,
            // and go before a file on disk.
            if (datas != info.end() && datas->second.isDictionary())
                data = datas->second.find(file);
            if (data && data->isData()) {
                if (!data->dataValue().writeToFile(destination.string(), true)) {
                    reason = "Failed to write file " + file;
                    break;
                }
            } else if (fs::exists(file, error) && !fs::is_directory(file, error)) {
                // A packed file written out for the job may already be where it goes.
                if (fs::exists(destination, error) && fs::equivalent(file, destination, error))
                    continue;
                // The check above is needed because copy_file reports an error when source and
                // destination are the same file.
                if (!fs::copy_file(file, destination, fs::copy_options::overwrite_existing, error)) {
                    reason = "Failed to copy file " + file;
                    break;
                }
            } else if (!skipAll) {
                // With a list given the answer is always 0, so skipAll stays false and each
                // missing file gets its own entry.
                const int64_t answer = askMissing(officeFormat("File %@ not found.", file), true, missing);
                if (answer == 1)
                    skipAll = true;
                if (answer == 2) {
                    reason = platform::localizedString("Cancelled by user");
                    // The break below leaves only the loop over files; this flag carries the
                    // cancel to the loop over folders.
                    cancelled = true;
                    break;
                }
            }
        }
        // A cancel ends the whole export; nothing is converted after it.
        if (cancelled)
            break;
    }
    return reason;
}
