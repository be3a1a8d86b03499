#pragma once

#include "support/TestSupport.h"

#include "document/QXDocument.h"
#include "importexport/QXDocumentImporter.h"
#include "model/QXDocumentNode.h"
#include "officexml/QXOfficeBinaryDocumentImporter.h"

#include <cctype>
#include <optional>
#include <string>

// Runs of white space as one blank, none at the ends.
inline std::string normalizedText(const std::string& text) {
    std::string result;
    bool blank = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            blank = !result.empty();
            continue;
        }
        if (blank)
            result += ' ';
        blank = false;
        result += char(c);
    }
    return result;
}

// What the application makes of a file's bytes: the type by content, then the registry's importer.
inline std::shared_ptr<QXDocumentNode> importFileData(const platform::Data& data, platform::Error* error) {
    const std::string type = QXDocument::typeForContents(data);
    registerOfficeImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, error);
    if (!importer)
        return nullptr;
    auto node = importer->generateDocumentNode();
    if (!node && error)
        *error = importer->lastError();
    return node;
}

// LibreOffice (headless, with a private profile) converts a file into the folder; the converted file's path,
// or none when LibreOffice is missing or fails.
inline std::optional<std::string> libreOfficeConvert(const std::string& file, const std::string& format,
                                                     const testsupport::TemporaryFolder& folder) {
    if (!testsupport::hasTool("soffice"))
        return std::nullopt;
    std::string command = testsupport::libreOfficeCommand(folder.file("lo-profile")) + " --convert-to " + testsupport::shellQuoted(format) + " --outdir " +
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
