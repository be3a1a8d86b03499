#include "DocumentOutline.h"
#include "LayoutJSON.h"
#include "Schedule.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "plexmora/Version.h"
#include "project/QXProjectModelGlue.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

void printUsage(FILE* out) {
    std::fprintf(out, "Usage: plexmora [--help] [--version] FILE [--save-as OUT] [--layout-json [--layout NAME]]\n"
                      "       plexmora FILE --schedule [--save-as OUT]\n"
                      "\n"
                      "  FILE           print the branch outline of a document\n"
                      "  --save-as OUT  write the document to OUT\n"
                      "  --layout-json  print each branch's laid-out cell frame as JSON instead of the outline\n"
                      "  --layout NAME  lay out as mindmap, topdown, topdownright, leftright or rightleft\n"
                      "  --schedule     plan a project document and print each task's dates, slack and warnings\n"
                      "  --help         show this help\n"
                      "  --version      show the version\n");
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "plexmora: %s\n", message.c_str());
    printUsage(stderr);
    return 2;
}

int failure(const char* what, const std::string& path, const platform::Error& error) {
    std::fprintf(stderr, "plexmora: cannot %s '%s': %s\n", what, path.c_str(), error.localizedDescription().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string file, saveAs;
    bool printLayout = false;
    bool schedule = false;
    std::optional<std::string> layoutName;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("%s %s\n", PLEXMORA_NAME, PLEXMORA_VERSION);
            return 0;
        }
        if (argument == "--save-as") {
            if (++i == argc)
                return usageError("--save-as needs a file name");
            saveAs = argv[i];
        } else if (argument == "--schedule") {
            schedule = true;
        } else if (argument == "--layout-json") {
            printLayout = true;
        } else if (argument == "--layout") {
            if (++i == argc)
                return usageError("--layout needs a layout name");
            if (!isMapLayoutName(argv[i]))
                return usageError("unknown layout '" + std::string(argv[i]) + "'");
            layoutName = argv[i];
        } else if (argument.starts_with("-") && argument != "-") {
            return usageError("unrecognised option '" + argument + "'");
        } else if (!file.empty()) {
            return usageError("more than one document given");
        } else {
            file = argument;
        }
    }
    if (file.empty())
        return usageError("no document given");
    if (layoutName && !printLayout)
        return usageError("--layout goes with --layout-json");
    if (schedule && printLayout)
        return usageError("--schedule and --layout-json exclude each other");

    QXProjectModelGlue::install();
    platform::Error error;
    platform::Data data;
    std::shared_ptr<QXDocumentNode> document;
    if (platform::Data::readFile(file, data, false, &error))
        document = QXDocumentNode::withZipData(data, &error);
    if (!document)
        return failure("open", file, error);
    document->setWorkingPath(file);
    if (schedule) {
        std::string text, reason;
        if (!scheduleText(*document, text, reason)) {
            std::fprintf(stderr, "plexmora: cannot schedule '%s': %s\n", file.c_str(), reason.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
    } else if (printLayout)
        std::fputs(layoutJSON(document, layoutName).c_str(), stdout);
    else
        std::fputs(documentOutline(*document).c_str(), stdout);

    if (saveAs.empty())
        return 0;
    auto saved = document->zipData(&error);
    if (!saved || !saved->writeToFile(saveAs, true, &error))
        return failure("save", saveAs, error);
    return 0;
}
