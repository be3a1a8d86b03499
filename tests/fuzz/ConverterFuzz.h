/*
 * Turns a fuzzer's bytes into an input file, converts it between the two given formats and clears
 * away the results. The paths and formats travel as string properties of one context, which
 * QXCvtRun starts on and the host then carries through before it is released.
 */
#pragma once

// One conversion job over the fuzzer's bytes, through the converter's C interface and the command-line
// host's answers, as plexmora-convert runs it.
#include "ConvertHost.h"
#include "FuzzSupport.h"
#include "converter/QXConverter.h"
#include "converter/QXCvt.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline void convertBytes(const uint8_t* data, size_t size, const char* inputFormat, const char* outputFormat) {
    silenceLog();
    // An empty name means the folder could not be made, and the input is then skipped.
    const std::string& folder = workFolder();
    if (folder.empty())
        return;
    const std::string input = folder + "/input." + inputFormat, output = folder + "/output." + outputFormat,
                      extracted = folder + "/attachments";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the converter opens it.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const char* resources = std::getenv("PLEXMORA_RESOURCES");
    const std::string converter = std::string(resources ? resources : "resources") + "/converter";
    QXCvtContext* context = QXCvtContextCreate();
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, converter.c_str());
    QXCvtSetPropertyStr(context, qxcvt::InputFilePath, input.c_str());
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, inputFormat);
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, output.c_str());
    QXCvtSetPropertyStr(context, qxcvt::OutputFileFormat, outputFormat);
    QXCvtSetPropertyStr(context, qxcvt::OutputResourcesFilePath, extracted.c_str());
    ConvertHost host({});
    if (QXCvtRun(context) == QXCVT_OK)
        host.run(context, false);
    QXCvtContextRelease(context);
    std::error_code ignored;
    // Leftovers would let one input affect the next. The input file stays, since the next job in
    // that format overwrites it.
    std::filesystem::remove(output, ignored);
    std::filesystem::remove_all(extracted, ignored);
}

} // namespace fuzz
