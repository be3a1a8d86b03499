/*
 * Runs one command line: it opens a document and prints, exports, packs or saves it, or hands the
 * files to windows when a display exists and no work was asked for. Apart from help, version and
 * capture, which are answered at once, options are first recorded and then checked against each
 * other before the document is read. The later steps share that document in a fixed order: text
 * output, print, export, style and pack options, save. A step that fails ends the run with status
 * 1, and losses at opening turn success into status 3.
 */
#include "Desktop.h"
#include "DocumentOptions.h"
#include "DocumentOutline.h"
#include "ImportExportOptions.h"
#include "LargePageHeap.h"
#include "LayoutJSON.h"
#include "PictureExport.h"
#include "Print.h"
#include "Schedule.h"
#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "exporting/QXMapPreview.h"
#include "importexport/QXExportTypes.h"
#include "media/QXMCStorage.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXWarning.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "plexmora/Version.h"
#include "project/QXProjectModelGlue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Exit statuses.
constexpr int Success = 0;
constexpr int Failure = 1;
constexpr int UsageFailure = 2;
// The work asked for was done, but the document lost something when it was opened, so a script can
// tell this from both 0 and 1.
constexpr int OpenedWithLosses = 3;

// The stream is a parameter because help that was asked for is output, while the same text after a
// wrong option belongs to the error stream. The exit statuses at its end have to agree with the
// constants above.
void printUsage(FILE* out) {
    std::fprintf(out, "Usage: plexmora [FILE...]             open the files in windows (where a display exists)\n"
                      "       plexmora --capture TEXT|FILE | --capture-clipboard\n"
                      "       plexmora [--help] [--version] [--outline] [--save-as OUT [--force]] [--export OUT [--type T]]\n"
                      "                [--option KEY=VALUE]... [--template T]\n"
                      "                [--layout-json] [--layout NAME] [--scale S] [--schedule]\n"
                      "                [--apply-style F] [--apply-colors F] [--pack OUT] [--unpack DIR]\n"
                      "                [--pack-and-go OUT.zip] [--print OUT.pdf [--logo PICTURE]] [--] FILE\n"
                      "\n"
                      "  FILE           with a display and no other option: open the document in a window; else\n"
                      "                 print the branch outline of a document (\"-\" reads standard input): a native\n"
                      "                 document, or a FreeMind, OPML, Project XML, MindManager, Visual Mind or\n"
                      "                 intermediate XML file, or a document of the Windows edition (.qxp), known by\n"
                      "                 its content\n"
                      "  --capture TEXT|FILE  hand text, or a picture, text or rich-text file, to the capture\n"
                      "                 editor of the running application (started when none runs)\n"
                      "  --capture-clipboard  the same with what the clipboard holds\n"
                      "  --outline      print the branch outline, also where a display exists\n"
                      "  --save-as OUT  write the document to OUT\n"
                      "  --force        save or export even a document that opened with losses over its own file\n"
                      "  --export OUT   export to OUT: Word for .docx, PowerPoint for .pptx, RTF for .rtf (.rtfd a\n"
                      "                 package), a picture of the map for .png, .jpg, .tiff, .pdf or .svg, OPML for\n"
                      "                 .opml, a web site for .html (written into OUT without its extension), the\n"
                      "                 cross-platform package for .zvdx, the Windows edition's document for .qxp,\n"
                      "                 else the intermediate XML\n"
                      "  --type T       export as T: word, powerpoint, rtf, picture, html (a web site written\n"
                      "                 into the folder OUT), opml, project (Project XML), xml or qxp (the\n"
                      "                 Windows edition's document)\n"
                      "  --option KEY=VALUE  an export option, over the document's own (repeatable): for rtf\n"
                      "                 depth, map, notes, pictures, connections, comments, format (1 rtf, 0 rtfd);\n"
                      "                 for word depth, toc, map, notes, template, custom-template, ...; for\n"
                      "                 pictures format (0 tiff, 1 jpg, 2 png, 3 pdf), quality, connections, ...;\n"
                      "                 a full key of the option set (RTFExport_NumberingUntil) also works; for\n"
                      "                 html notes, comments, pictures, sounds, ... (what the pages include) and\n"
                      "                 html.NAME=VALUE for an option of the site template, NAME without its\n"
                      "                 \"HTMLTemplateOption_\" (html.TopBarBackgroundColor=#336699,\n"
                      "                 html.SiteMetadataKeywords=text, html.TopBarTitleFont=\"Sans 18\")\n"
                      "  --template T   the site template of an html export: a .tdf file or a bundled name\n"
                      "                 (default Standard)\n"
                      "  --layout-json  print each branch's laid-out cell frame as JSON instead of the outline\n"
                      "  --layout NAME  lay out as mindmap, topdown, topdownright, leftright, rightleft or timeline,\n"
                      "                 or draw a project's Gantt chart with gantt (a picture only)\n"
                      "                 (with --layout-json or a picture)\n"
                      "  --scale S      picture pixels or points per map unit (default 1)\n"
                      "  --schedule     plan a project document and print each task's dates, slack and warnings\n"
                      "  --apply-style F   apply the style file F (.qxstyle) before --save-as\n"
                      "  --apply-colors F  apply the colour scheme F to the whole map before --save-as\n"
                      "  --pack OUT     save a packed copy holding the linked files of the document's folder\n"
                      "  --unpack DIR   write the document's packed files into DIR\n"
                      "  --pack-and-go OUT.zip  write one zip with the document, its cross-platform copy\n"
                      "                 (.zvdx) and the folders of the files it links\n"
                      "  --print OUT.pdf  write the print layout's pages (page spread, scale, alignment) as a PDF;\n"
                      "                 --layout also takes outline here; the document's focused branch limits\n"
                      "                 a map to that branch\n"
                      "  --logo PICTURE the logo of --print, printed where and when the layout's print settings\n"
                      "                 place one (\"print.logo.show\", \"print.logo.align\", \"print.logo.scale\")\n"
                      "  --             end of the options: what follows is the file name\n"
                      "  --help         show this help\n"
                      "  --version      show the version\n"
                      "\n"
                      "Exit status: 0 done, 1 a file could not be opened or saved, 2 wrong usage,\n"
                      "3 the document opened with losses (each is printed as a warning).\n");
}

// Answers the exit status, so a check in `run` can report and leave in one return statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "plexmora: %s\n", message.c_str());
    printUsage(stderr);
    return UsageFailure;
}

// Status 1 and no usage text, since the command line itself was right.
int noWindowSystem() {
    std::fprintf(stderr, "plexmora: no window system could be opened\n");
    return Failure;
}

// `what` stands in the sentence "cannot ... 'path'", so callers pass a bare verb such as "open".
// The general description is used only when the error carries no reason of its own.
int failure(const char* what, const std::string& path, const platform::Error& error) {
    const std::string& reason = error.failureReason.empty() ? error.localizedDescription() : error.failureReason;
    std::fprintf(stderr, "plexmora: cannot %s '%s': %s\n", what, path.c_str(), reason.c_str());
    return Failure;
}

// Whether both paths name one existing file (links followed).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // Device and inode are compared, not the texts, so "map.opml", "./map.opml" and a hard link to
    // it count as one file. A path that does not exist yet fails its stat and gives false, so a
    // save under a new name is not held back.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Held until the process ends and never taken apart: a one-shot run's map, whose cells and branches would take a
// tenth of the run to free one by one just before the process's exit returns their memory whole.
void keepUntilExit(std::shared_ptr<void> object) {
    // The vector is made with new and not deleted, so no destructor runs for it at exit; a plain
    // static vector would free all it holds just then.
    static auto* kept = new std::vector<std::shared_ptr<void>>;
    // An empty pointer may be kept like any other, so callers need not test for one.
    kept->push_back(std::move(object));
}

// The identifiers a layout of the map makes as it lays out (branches, their connections, floating pictures and
// comments), made where missing.
void giveShownNodesIdentifiers(QXDocumentNode& document) {
    // Each uniqueId() call is made for its effect, so the unused answers are no reason to drop the
    // loops.
    for (const auto& branch : document.allBranches()) {
        branch->uniqueId();
        for (const auto& connection : branch->connections())
            connection->uniqueId();
    }
    for (const auto& picture : document.pictures())
        picture->uniqueId();
    for (const auto& comment : document.comments())
        comment->uniqueId();
}

// Returns the process's exit status. Steps leave at the first failure, so their order decides
// which error is shown and what has already been written by then.
int run(int argc, char** argv) {
    std::string file, saveAs, exportPath, exportType, scale, siteTemplate, printPath, logoPath;
    std::vector<std::string> files, exportSettings;
    DocumentOptions documentOptions;
    // `options` turns false at "--". From then on each argument is a file name, even one that
    // starts with a dash, which is why the option tests below begin with it.
    bool haveFile = false, force = false, options = true, printLayout = false, schedule = false, outline = false;
    // Any option but --force asks for work on the command line, which never opens a window.
    bool commandLine = false;
    // Unset when no --layout was given; the layout, picture and print steps then take the
    // document's own.
    std::optional<std::string> layoutName;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // "--" does not set `commandLine`, so "plexmora -- map.opml" still opens a window where a
        // display exists.
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // Answered as soon as it is met: a wrong option before it is still an error, while what
        // follows it is not looked at.
        if (options && (argument == "--help" || argument == "-h")) {
            printUsage(stdout);
            return Success;
        }
        if (options && argument == "--version") {
            std::printf("%s %s\n", PLEXMORA_NAME, PLEXMORA_VERSION);
            return Success;
        }
        // A capture has to be the whole command line: the program, the option and, for --capture,
        // one value, so argc is 3 or 2. The test of `i` refuses "map.opml --capture", which has
        // three arguments as well.
        if (options && (argument == "--capture" || argument == "--capture-clipboard")) {
            // Handed to the running instance's capture editor (or to a new one): never a command-line job.
            if (argc != (argument == "--capture" ? 3 : 2) || i != 1)
                return usageError(argument == "--capture" ? "--capture takes one text or file and nothing else"
                                                          : "--capture-clipboard takes nothing else");
            if (!hasDisplay()) {
                std::fprintf(stderr, "plexmora: %s needs a display\n", argument.c_str());
                return Failure;
            }
            CaptureRequest request;
            if (argument == "--capture-clipboard") {
                request.kind = CaptureRequest::Kind::Clipboard;
            } else {
                request.argument = argv[2];
                struct stat info {};
                if (request.argument.empty())
                    return usageError("--capture needs a text or a file");
                // What exists on disk decides: "notes.txt" goes over as a file when something of
                // that name is found, and as plain text otherwise.
                request.kind = ::stat(argv[2], &info) == 0 ? CaptureRequest::Kind::File : CaptureRequest::Kind::Text;
            }
            // A value is the status to leave with; an empty answer means the desktop did not
            // start.
            if (auto status = runDesktop({}, request))
                return *status;
            return noWindowSystem();
        }
        // A lone "-" means standard input and is looked for separately before windows are opened.
        // An unknown option sets the flag too, but is refused further down.
        if (options && argument.starts_with("-") && argument != "-" && argument != "--force")
            commandLine = true;
        if (options && argument == "--force") {
            force = true;
        } else if (options && argument == "--outline") {
            outline = true;
        } else if (options && argument == "--save-as") {
            // The increment steps onto the value, so the loop does not read it again as an
            // argument. The value is taken as it stands: "--save-as --force" names a file
            // "--force".
            if (++i == argc)
                return usageError("--save-as needs a file name");
            saveAs = argv[i];
            if (saveAs.empty())
                return usageError("--save-as needs a file name");
            // Standard output already carries the outline, the JSON or the schedule.
            if (saveAs == "-")
                return usageError("--save-as cannot write to standard output; give a file name");
        } else if (options && argument == "--schedule") {
            schedule = true;
        } else if (options && argument == "--layout-json") {
            printLayout = true;
        } else if (options && argument == "--layout") {
            if (++i == argc)
                return usageError("--layout needs a layout name");
            // Only the name is checked here. Whether it fits the other options has to wait until
            // all of them are read.
            if (!isMapLayoutName(argv[i]) && std::string(argv[i]) != QXLayoutGanttName &&
                std::string(argv[i]) != QXLayoutOutlineName)
                return usageError("unknown layout '" + std::string(argv[i]) + "'");
            layoutName = argv[i];
        } else if (options && argument == "--print") {
            // The end is tested before the first character, because argv[argc] is a null pointer.
            if (++i == argc || !*argv[i])
                return usageError("--print needs a file name");
            printPath = argv[i];
            if (printPath == "-")
                return usageError("--print cannot write to standard output; give a file name");
        } else if (options && argument == "--logo") {
            if (++i == argc || !*argv[i])
                return usageError("--logo needs a picture file");
            logoPath = argv[i];
        } else if (options && argument == "--scale") {
            if (++i == argc || !*argv[i])
                return usageError("--scale needs a value");
            scale = argv[i];
        } else if (options && (argument == "--export" || argument == "--type" || argument == "--template")) {
            // One test serves the three options, and the choice below picks the string that gets
            // the value. An option added to this condition needs its own case there, or its value
            // lands in `siteTemplate`.
            if (++i == argc || !*argv[i])
                return usageError(argument + " needs a value");
            (argument == "--export" ? exportPath : argument == "--type" ? exportType : siteTemplate) = argv[i];
        } else if (options && argument == "--option") {
            // Settings are kept in the order given, repeats included; their KEY=VALUE form is not
            // checked here.
            if (++i == argc || !*argv[i])
                return usageError("--option needs KEY=VALUE");
            exportSettings.push_back(argv[i]);
        } else if (options && (argument == "--apply-style" || argument == "--apply-colors" || argument == "--pack" ||
                               argument == "--unpack" || argument == "--pack-and-go")) {
            // As above, a name missing from the choice below falls through to `unpackFolder`.
            if (++i == argc || !*argv[i])
                return usageError(argument + " needs a file name");
            (argument == "--apply-style"    ? documentOptions.styleFile
             : argument == "--apply-colors" ? documentOptions.colorScheme
             : argument == "--pack"         ? documentOptions.packPath
             : argument == "--pack-and-go"  ? documentOptions.packAndGoPath
                                            : documentOptions.unpackFolder) = argv[i];
        } else if (options && argument.starts_with("-") && argument != "-") {
            return usageError("unrecognised option '" + argument + "'");
        } else {
            // `file` is the one document of a command-line run, while `files` holds them all for
            // the windows. An empty argument still sets `haveFile` and is refused later, so it
            // cannot be overtaken by a second name.
            if (!haveFile)
                file = argument;
            files.push_back(argument);
            haveFile = true;
        }
    }
    (void)outline;
    // With a display and nothing else asked for, the files open in windows; a display that cannot be opened is an
    // error, not the outline printed in their place.
    if (!commandLine && hasDisplay() && std::find(files.begin(), files.end(), "-") == files.end()) {
        if (auto status = runDesktop(files))
            return *status;
        return noWindowSystem();
    }
    // Tested after the window case, since windows take several files but a command-line run works
    // on one.
    if (files.size() > 1)
        return usageError("more than one document given");
    if (!haveFile || file.empty())
        return usageError("no document given");
    // Pictures with a layout or scale of their own, and SVG, are drawn at their scale; others go through the
    // picture export run as the export sheet writes them.
    const bool picturePath = !exportPath.empty() && exportType.empty() && isPictureExportPath(exportPath);
    // "--export map.png" goes through exportDocument, while "--export map.png --scale 2" is drawn
    // by exportPicture. A --type rules out the second way, as `picturePath` is then false.
    const bool picture = picturePath && (layoutName || !scale.empty() || exportPath.ends_with(".svg") ||
                                         exportPath.ends_with(".SVG"));
    // The checks from here on compare options with each other, so they stand after the loop:
    // "--layout gantt" may come before the --export it belongs to.
    if (layoutName && !printLayout && !picturePath && printPath.empty())
        return usageError("--layout goes with --layout-json, --print or a picture export");
    // An unset layout is equal to no name, so this test and the next need no separate check for
    // one. Both catch names that --layout-json let through the check above.
    if (layoutName == QXLayoutOutlineName && printPath.empty())
        return usageError("--layout outline goes with --print");
    if (layoutName == QXLayoutGanttName && !picturePath && printPath.empty())
        return usageError("--layout gantt goes with a picture export (.png, .pdf or .svg)");
    if (!logoPath.empty() && printPath.empty())
        return usageError("--logo goes with --print");
    // Without this a scale would be dropped unnoticed, since only exportPicture takes it.
    if (!scale.empty() && !picturePath)
        return usageError("--scale goes with a picture export (.png, .pdf or .svg)");
    char* scaleEnd = nullptr;
    const double scaleValue = scale.empty() ? 1.0 : std::strtod(scale.c_str(), &scaleEnd);
    // strtod stops at the first character it cannot read, so "2x" leaves "x" and is refused. The
    // negated comparison also catches "nan", and "inf" fails the upper limit. `scaleEnd` stays
    // null when no scale was given, so the empty test has to come first.
    if (!scale.empty() && (*scaleEnd || !(scaleValue > 0) || scaleValue > 64))
        return usageError("--scale needs a number above 0 and at most 64");
    if (!exportType.empty() && exportPath.empty())
        return usageError("--type needs --export");
    // Asked with an empty type, so the path alone decides: "out.qxp" with --type word is refused
    // instead of getting a Word document under that name.
    if (!exportType.empty() && exportType != "qxp" && isWindowsExport(exportPath, {}))
        return usageError("a .qxp file is written as the Windows edition's document: use --type qxp or no --type");
    if (exportType == "qxp" && exportPath == "-")
        return usageError("--type qxp writes a file; give a file name");
    // exportPicture takes no settings, so they would be lost without a word.
    if (!exportSettings.empty() && (exportPath.empty() || picture))
        return usageError("--option goes with --export (not with --layout, --scale or .svg pictures)");
    // The type comes from the name or, without one, from the path, so an ".html" path is enough
    // and --type may be left out.
    if (!siteTemplate.empty() && QXExportTypes::typeForName(exportType, exportPath) != QXExportTypes::HTML)
        return usageError("--template goes with --type html");
    // Only one text goes to standard output, and the schedule would win over the JSON.
    if (schedule && printLayout)
        return usageError("--schedule and --layout-json exclude each other");
    // Printing and exporting come before the styles are applied, so without a save or a packed
    // copy the styles would reach no file.
    if ((!documentOptions.styleFile.empty() || !documentOptions.colorScheme.empty()) && saveAs.empty() &&
        documentOptions.packPath.empty())
        return usageError("--apply-style and --apply-colors need --save-as or --pack");

    // A save lays out and draws its preview once the open has let its parse go: the memory freed is kept for that
    // (blocks up to the most the heap may serve included) rather than handed back and faulted in, cleared, again.
    if (!saveAs.empty()) {
        // Up to 1 GiB of free memory stays at the top of the heap, and blocks up to 32 MiB come
        // from the heap instead of a mapping of their own. Set before the document is read,
        // because the blocks the open allocates are the ones to be used again.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
    }
    // Installed before the first document is read, so the opening and each later step find them in
    // place.
    QXProjectModelGlue::install();
    QXMCStorage::installGlue();
    QXDocument::windowHooks().drawPreviews = [](QXDocumentNode& node) { QXMapPreview::storePreviewImages(node); };
    platform::Error error;
    platform::Data data;
    std::shared_ptr<QXDocumentNode> document;
    // A failed read leaves `document` null, just as unknown content does, so one check below
    // reports both with the error set by the step that failed. "plans/Trip.opml" offers "Trip" as
    // a title; standard input has no name to offer.
    if (QXDocumentNode::readDocumentFile(file, data, &error))
        document = openDocumentByContent(data, &error, file == "-" ? "" : std::filesystem::path(file).stem().string());
    data = {}; // read: a large file's bytes are not held beside its document
    if (!document)
        return failure("open", file, error);
    // Standard input has no place on disk, so its document gets no working path.
    if (file != "-")
        document->setWorkingPath(file);
    // Exports and prints of a project show its planned dates, as a window plans a project it opens.
    if ((!exportPath.empty() || !printPath.empty()) && document->project()) {
        // The update leaves work to the run loop, so the dates are ready only once it is idle.
        // --schedule is not in the condition because scheduleText does the same itself.
        document->updateTaskDependencies();
        platform::RunLoop::main().runUntilIdle();
    }
    const std::string shownName = file == "-" ? "standard input" : file;
    for (const auto& warning : document->warnings())
        std::fprintf(stderr, "plexmora: warning: '%s': %s: %s\n", shownName.c_str(), warning->title().c_str(),
                     warning->message().c_str());
    // Taken now, so warnings that a later step may add do not count as losses. It decides the exit
    // status and guards the document's own file against being replaced.
    const bool losses = !document->warnings().empty();
    // Nothing but the output asked for: the map is left to the process's exit once the output is written.
    const bool outputOnly = !schedule && printPath.empty() && exportPath.empty() && saveAs.empty() &&
                            documentOptions.styleFile.empty() && documentOptions.colorScheme.empty() &&
                            documentOptions.packPath.empty() && documentOptions.unpackFolder.empty() &&
                            documentOptions.packAndGoPath.empty();
    // Filled only by --layout-json when nothing else was asked for; in the other cases
    // writeLayoutJSON ends its layout itself.
    std::shared_ptr<QXLayoutContext> layoutContext;
    // Cleared so that a value left over from opening the document is not given as the reason of a
    // failed write.
    errno = 0;
    if (schedule) {
        std::string text, reason;
        if (!scheduleText(*document, text, reason)) {
            std::fprintf(stderr, "plexmora: cannot schedule '%s': %s\n", shownName.c_str(), reason.c_str());
            return Failure;
        }
        std::fputs(text.c_str(), stdout);
    } else if (printLayout)
        writeLayoutJSON(document, layoutName, stdout, outputOnly ? &layoutContext : nullptr);
    else
        writeDocumentOutline(*document, stdout);
    // Standard output is buffered, so a full disk may show only at the flush, while ferror
    // remembers a write that failed earlier. That is why the answer of writeLayoutJSON can be
    // ignored above.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // The failed write's reason; none when nothing said one.
        const int reason = errno;
        // The copy is printed, because fprintf may change errno itself.
        std::fprintf(stderr, "plexmora: cannot write standard output%s%s\n", reason ? ": " : "",
                     reason ? std::strerror(reason) : "");
        if (layoutContext)
            layoutContext->invalidate();
        return Failure;
    }
    if (outputOnly) {
        // The document is kept and not destroyed, so its temporary files have to be removed by
        // this call.
        document->removeTemporaryFiles();
        keepUntilExit(std::move(layoutContext));
        keepUntilExit(std::move(document));
        return losses ? OpenedWithLosses : Success;
    }

    // The text output above has already run, so a plain --print also writes the outline to
    // standard output.
    if (!printPath.empty() && !printDocument(document, printPath, layoutName, logoPath, &error))
        return failure("print", printPath, error);
    // Only the pictures marked above are drawn here; `picture` also keeps them out of
    // exportDocument below, so the path is not written twice.
    if (picture && !exportPicture(document, exportPath, layoutName, scaleValue, &error))
        return failure("export", exportPath, error);
    // Replacing the input would make the losses final, so it needs --force. sameFile also finds
    // the input behind another spelling or a link, and standard input has no file that could be
    // replaced.
    if (!exportPath.empty() && isWindowsExport(exportPath, exportType) && losses && !force && file != "-" &&
        sameFile(file, exportPath)) {
        std::fprintf(stderr,
                     "plexmora: cannot export '%s': the document opened with losses and would replace its own file; "
                     "give --force to export it anyway\n",
                     exportPath.c_str());
        return Failure;
    }
    if (!picture && !exportPath.empty()) {
        std::vector<std::string> exportWarnings;
        const bool exported =
            exportDocument(*document, exportPath, exportType, exportSettings, siteTemplate, exportWarnings, &error);
        // Printed before the outcome is looked at, so they are seen even when the export failed.
        for (const auto& warning : exportWarnings)
            std::fprintf(stderr, "plexmora: warning: '%s': %s\n", exportPath.c_str(), warning.c_str());
        if (!exported)
            return failure("export", exportPath, error);
    }

    // The two strings are declared in the condition so that the failure below can name the action
    // and the file. runDocumentOptions is reached only when one of the five options is set, and it
    // runs before the save, so the saved document carries the styles.
    if (std::string action, failed; (!documentOptions.styleFile.empty() || !documentOptions.colorScheme.empty() ||
                                     !documentOptions.packPath.empty() || !documentOptions.unpackFolder.empty() ||
                                     !documentOptions.packAndGoPath.empty()) &&
                                    !runDocumentOptions(document, file, documentOptions, action, failed, &error))
        return failure(action.c_str(), failed, error);

    if (!saveAs.empty()) {
        // Another target is let through, since the input then keeps what the open could not read.
        // Tested before the previews are drawn, so a refused save costs no layout.
        if (losses && !force && file != "-" && sameFile(file, saveAs)) {
            std::fprintf(stderr,
                         "plexmora: cannot save '%s': the document opened with losses and would replace the whole "
                         "file; give --force to save it anyway\n",
                         saveAs.c_str());
            return Failure;
        }
        // The preview and thumbnail are drawn as a window would, so file managers show every saved map. They are
        // drawn once the contents are compressed, into the memory the contents' text let go, and their layout is
        // left to the process's exit. The nodes a layout names get their identifiers first, so the file holds them
        // as a window's save of the same map does.
        giveShownNodesIdentifiers(*document);
        std::shared_ptr<QXLayoutContext> previewLayout;
        // The callback fills `previewLayout` by reference while zipData runs, so the pointer is
        // declared before the call and kept after it.
        auto saved = document->zipData(&error, [&] { QXMapPreview::storePreviewImages(*document, &previewLayout); });
        keepUntilExit(std::move(previewLayout));
        // The whole document is in memory before the path is touched, so a failed zip leaves the
        // old file as it was. Both failures are reported alike, with the error from whichever step
        // failed.
        if (!saved || !saved->writeToFile(saveAs, true, &error))
            return failure("save", saveAs, error);
    }
    // Done with the map: its files go now, its branches with the process.
    document->removeTemporaryFiles();
    keepUntilExit(std::move(document));
    // --force lets a save go ahead but does not change the status: a document opened with losses
    // still ends in 3.
    return losses ? OpenedWithLosses : Success;
}

} // namespace

// Keeps exceptions from leaving the program, so a caller sees one of the listed statuses and a
// message instead of an abort.
int main(int argc, char** argv) {
    // Stands before all other work, because a restart runs the program again from its beginning
    // and anything done earlier would be done twice.
    restartWithLargePageHeapIfWorthIt(argc, argv);
    // Nothing may end the program unexplained: an escaping exception is a fault, reported as a failure.
    try {
        return run(argc, argv);
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "plexmora: internal error: %s\n", exception.what());
    } catch (...) {
        // A thrown value that is no std::exception carries no text that could be shown.
        std::fprintf(stderr, "plexmora: internal error\n");
    }
    // Reached only after a caught exception, since `run` returns from within the try block.
    return Failure;
}
