#pragma once

#include "support/TestSupport.h"

#include <optional>
#include <string>

// LibreOffice (headless, with a private profile) converts a file into the folder; the converted file's path,
// or none when LibreOffice is missing or fails.
inline std::optional<std::string> libreOfficeConvert(const std::string& file, const std::string& format,
                                                     const testsupport::TemporaryFolder& folder) {
    if (!testsupport::hasTool("soffice"))
        return std::nullopt;
    std::string command = "timeout 180 soffice --headless --norestore -env:UserInstallation=file://" +
                          folder.file("lo-profile") + " --convert-to " + testsupport::shellQuoted(format) + " --outdir " +
                          testsupport::shellQuoted(folder.file("out")) + " " + testsupport::shellQuoted(file) +
                          " >/dev/null 2>&1";
    bool ok = false;
    testsupport::commandOutput(command, &ok);
    std::string base = file.substr(file.rfind('/') + 1);
    std::string out = folder.file("out") + "/" + base.substr(0, base.rfind('.')) + "." + format.substr(0, format.find(':'));
    std::error_code code;
    if (!ok || !std::filesystem::exists(out, code))
        return std::nullopt;
    return out;
}

// The page count pdfinfo reports, or -1.
inline int pdfPageCount(const std::string& pdf) {
    bool ok = false;
    std::string info = testsupport::commandOutput("pdfinfo " + testsupport::shellQuoted(pdf), &ok);
    size_t at = info.find("Pages:");
    return ok && at != std::string::npos ? std::atoi(info.c_str() + at + 6) : -1;
}
