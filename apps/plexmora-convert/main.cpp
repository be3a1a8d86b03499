/*
 * Turns the command line into the properties of one conversion job, runs it and maps the outcome
 * to an exit status. The arguments are first gathered into lists, and the input is checked, before
 * any context exists, so these early returns have nothing to release. The context is then filled
 * in a fixed order: paths, the named strings, the Word template, the translations and finally the
 * --option values. ConvertHost runs the job, and its warnings and error are read from the context
 * before it is released.
 */
#include "ConvertHost.h"
#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "importexport/QXConversionHost.h"
#include "platform/foundation/Bundle.h"
#include "plexmora/Version.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Exit statuses, as the application's.
constexpr int Success = 0;
constexpr int Failure = 1;
constexpr int UsageFailure = 2;
constexpr int ConvertedWithLosses = 3;

// Goes to standard output for --help and to standard error after wrong usage, so an error never
// mixes with output that is being piped.
void printUsage(FILE* out) {
    std::fprintf(out, "Usage: plexmora-convert [options] [--] INPUT OUTPUT\n"
                      "\n"
                      "  INPUT, OUTPUT           the files to convert from and to\n"
                      "  --from FORMAT           format of INPUT (default: its extension in upper case)\n"
                      "  --to FORMAT             format of OUTPUT (default: its extension in upper case)\n"
                      "  --template FILE         template package of the output (a presentation\n"
                      "                          without one starts from the bundled template)\n"
                      "  --template-format FMT   format of the template\n"
                      "  --resources PATH        converter resources (default: the bundled ones)\n"
                      "  --strings FILE          translations of warnings (may be given twice)\n"
                      "  --search FOLDER         folder to look in for missing files (may be repeated)\n"
                      "  --option NAME=VALUE     a job option; whole numbers are stored as integers\n"
                      "  --quiet                 no progress on standard error\n"
                      "  --help                  show this help\n"
                      "  --version               show the version\n"
                      "  --                      what follows are files, even if named with '-'\n"
                      "\n"
                      "Files attached to INPUT are written into the folder 'NAME files' beside OUTPUT.\n"
                      "\n"
                      "Exit status: 0 done, 1 INPUT could not be read or OUTPUT written, 2 wrong usage,\n"
                      "3 converted with losses (each is printed as a warning).\n");
}

// Returns the exit status, so that a caller can report and leave in one statement. A caller that
// already holds a context must release it first.
int usageError(const std::string& message) {
    std::fprintf(stderr, "plexmora-convert: %s\n", message.c_str());
    printUsage(stderr);
    return UsageFailure;
}

// Accepts "42", "-5" and "007"; refuses "", "-", "+5" and "1.5". For a lone "-" the start is 1 and
// the size is 1, so the size test fails.
bool isInteger(const std::string& text) {
    size_t start = text.starts_with("-") ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

// The bundled Word template, for a Word output given no template of its own.
const char* wordTemplate(const std::vector<std::pair<std::string, std::string>>& strings, const std::string& output,
                         const std::string& resources) {
    std::string format;
    for (const auto& [key, text] : strings) {
        // A template the user gave ends the search at once, wherever it stands in the list.
        if (key == qxcvt::TemplateFilePath)
            return nullptr;
        // No early exit here: the last --to wins, and a template may still follow.
        if (key == qxcvt::OutputFileFormat)
            format = text;
    }
    // Without --to the extension decides: "report.docx" gives "docx", which becomes "DOCX" below.
    // A name without a dot gives "" and so no template.
    if (format.empty()) {
        const size_t dot = output.rfind('.');
        format = dot == std::string::npos ? "" : output.substr(dot + 1);
    }
    for (char& c : format)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Static so that the returned pointer stays valid after the return; the next call overwrites
    // it.
    static std::string path;
    path = resources + "/docx/Template.docx";
    return format == "DOCX" || format == "DOTX" || format == "DOTM" || format == "APPLICATION/MSWORD-DOCX"
               ? path.c_str()
               : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::string> files, searchFolders, options, translations;
    // Only a default: --resources may replace it, so paths built from it must wait until all
    // arguments are read.
    std::string resources = platform::Bundle::main().resourcePath() + "/converter";
    bool quiet = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // After "--" every argument is a file, also one whose name starts with '-'.
        if (optionsEnded) {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the next argument as the value, even one that starts with '-', and moves i past
        // it. It returns false when no argument is left.
        auto value = [&](const char* property) {
            if (++i == argc)
                return false;
            strings.emplace_back(property, argv[i]);
            return true;
        };
        // Answers at once, so neither files nor valid later arguments are needed.
        if (argument == "--help" || argument == "-h") {
            printUsage(stdout);
            return Success;
        }
        if (argument == "--version") {
            std::printf("%s %s\n", PLEXMORA_NAME, PLEXMORA_VERSION);
            return Success;
        }
        if (argument == "--quiet") {
            quiet = true;
        } else if (argument == "--from" || argument == "--to" || argument == "--template" ||
                   argument == "--template-format") {
            const char* property = argument == "--from"       ? qxcvt::InputFileFormat
                                   : argument == "--to"       ? qxcvt::OutputFileFormat
                                   : argument == "--template" ? qxcvt::TemplateFilePath
                                                              : qxcvt::TemplateFileFormat;
            if (!value(property))
                return usageError(argument + " needs a value");
        } else if (argument == "--resources" || argument == "--search" || argument == "--option" ||
                   argument == "--strings") {
            if (++i == argc)
                return usageError(argument + " needs a value");
            if (argument == "--resources")
                resources = argv[i];
            else if (argument == "--search")
                searchFolders.emplace_back(argv[i]);
            else if (argument == "--strings")
                translations.emplace_back(argv[i]);
            else
                options.emplace_back(argv[i]);
        } else if (argument.starts_with("-") && argument != "-") {
            // A lone "-" does not come here; it is taken as a file name.
            return usageError("unrecognised option '" + argument + "'");
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() != 2)
        return usageError("give one input and one output file");
    // The job has just two properties for translation files, and the array of keys further down is
    // indexed by position in this list.
    if (translations.size() > 2)
        return usageError("at most two --strings files");

    // A presentation without a template of its own starts from the bundled one.
    std::string outputFormat = files[1].substr(files[1].find_last_of('.') + 1);
    bool hasTemplate = false;
    // A --to format replaces the one taken from the extension, and with several the last one wins.
    for (const auto& [key, text] : strings) {
        if (key == qxcvt::OutputFileFormat)
            outputFormat = text;
        hasTemplate = hasTemplate || key == qxcvt::TemplateFilePath;
    }
    for (char& c : outputFormat)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The comparison needs the upper-cased format, so "--to pptx" and an output named a.PPTX are
    // both caught.
    if (!hasTemplate && (outputFormat == "PPTX" || outputFormat == "POTX" || outputFormat == "PPSX" ||
                         outputFormat == "APPLICATION/MSPOWERPOINT-PPTX")) {
        strings.emplace_back(qxcvt::TemplateFilePath, resources + "/office/pptx/template.pptx");
        // The bundled template is a PPTX whatever the output is, so this holds for POTX and PPSX
        // output too. It also replaces a --template-format given without a template.
        strings.emplace_back(qxcvt::TemplateFileFormat, "PPTX");
    }

    // The input's content must be the format its extension (or --from) names.
    std::string inputFormat = files[0].substr(files[0].find_last_of('.') + 1);
    // Without a dot in the path, npos + 1 is 0 and the whole path stands as the format until
    // --from replaces it.
    for (const auto& [key, text] : strings)
        if (key == qxcvt::InputFileFormat)
            inputFormat = text;
    const auto input = ConvertHost::checkInput(files[0], inputFormat);
    if (!input.refusal.empty()) {
        std::fprintf(stderr, "plexmora-convert: %s\n", input.refusal.c_str());
        return Failure;
    }
    // These repairs also count for the exit status at the end, even if the conversion itself loses
    // nothing.
    for (const auto& warning : input.warnings)
        std::fprintf(stderr, "plexmora-convert: warning: '%s': %s\n", files[0].c_str(), warning.c_str());

    // From here on each return has to release the context first.
    QXCvtContext* context = QXCvtContextCreate();
    if (!context) {
        std::fprintf(stderr, "plexmora-convert: cannot create a conversion\n");
        return Failure;
    }
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, resources.c_str());
    QXCvtSetPropertyStr(context, qxcvt::InputFilePath, files[0].c_str());
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, files[1].c_str());
    for (const auto& [key, text] : strings)
        QXCvtSetPropertyStr(context, key.c_str(), text.c_str());
    // Null when the user named a template, so this never replaces one.
    if (const char* template_ = wordTemplate(strings, files[1], resources))
        QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath, template_);
    // The warnings in the application's words, unless two translations of the user's take both places.
    if (translations.size() < 2)
        translations.insert(translations.begin(), QXConversionHost::warningTextsPath(resources));
    // With no --strings file only the first key is set, to the bundled texts. With one, the
    // bundled texts come first and the user's file second. With two, both places are the user's.
    const char* const translationKeys[] = {qxcvt::LocalizableStringsFilePath, qxcvt::AnotherLocalizableStringsFilePath};
    for (size_t i = 0; i < translations.size(); ++i)
        QXCvtSetPropertyStr(context, translationKeys[i], translations[i].c_str());
    for (const std::string& option : options) {
        const size_t equals = option.find('=');
        // Both "name" and "=value" are refused, while "name=" is accepted and stores an empty
        // string.
        if (equals == std::string::npos || equals == 0) {
            QXCvtContextRelease(context);
            return usageError("an option is NAME=VALUE: '" + option + "'");
        }
        // Splits at the first '=', so "a=b=c" sets a to "b=c".
        const std::string name = option.substr(0, equals), text = option.substr(equals + 1);
        // "x=300" is stored as an integer, "x=3.5" and "x=" as strings.
        if (isInteger(text))
            QXCvtSetPropertyInt(context, name.c_str(), std::stoll(text));
        else
            QXCvtSetPropertyStr(context, name.c_str(), text.c_str());
    }

    ConvertHost host(searchFolders);
    // Files attached to the input are written beside the output, in "NAME files", where its links find them.
    const std::filesystem::path output = std::filesystem::absolute(files[1]);
    // For the output /out/plan.docx this is "/out/plan files". The path was made absolute above so
    // that a bare file name also has a parent folder.
    host.setResourcesFolder((output.parent_path() / (output.stem().string() + " files")).string());
    // A job that does not start counts as failed, so it goes through the same reporting and
    // release as one that fails later.
    int64_t result = QXCvtRun(context) == QXCVT_OK ? host.run(context, !quiet) : QXCVT_RESULT_FAILED;
    // Read while the context still exists, and printed for a failed job as well.
    const auto warnings = QXConversionHost::jobWarnings(context);
    for (const auto& warning : warnings)
        std::fprintf(stderr, "plexmora-convert: warning: '%s': %s\n", files[0].c_str(), warning.c_str());
    if (result != QXCVT_RESULT_SUCCESS) {
        // The default text stands in when the job left no error of its own.
        const char* error = QXCvtGetPropertyStr(context, qxcvt::Error, "the conversion failed");
        std::fprintf(stderr, "plexmora-convert: cannot convert '%s': %s\n", files[0].c_str(),
                     QXConversionHost::readableJobError(error).c_str());
    }
    // Must come after the error is printed, since that text was obtained from the context.
    QXCvtContextRelease(context);
    if (result != QXCVT_RESULT_SUCCESS)
        return Failure;
    // Either kind of warning is enough for status 3: a native input that needed repairs gives 3
    // even if the job reported no losses.
    return warnings.empty() && input.warnings.empty() ? Success : ConvertedWithLosses;
}
