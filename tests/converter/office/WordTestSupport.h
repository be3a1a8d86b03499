#pragma once

#include "../ConverterTestSupport.h"
#include "ConvertHost.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLRTFUtility.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace wordtest {

inline std::string wordFixture(const std::string& name) {
    const char* data = std::getenv("PLEXMORA_TEST_DATA");
    return std::string(data ? data : "tests/data") + "/converter/word/" + name;
}

inline std::string sharedSample(const std::string& name) {
    return testsupport::sharedDataPath("docx/" + name);
}

// Every content option of the Word export.
inline const std::map<std::string, int> AllContent = {
    {"msword-branch-comments", 1},    {"msword-branch-textnotes", 1},        {"msword-branch-dates", 1},
    {"msword-branch-priority", 1},    {"msword-branch-completion", 1},       {"msword-branch-resources", 1},
    {"msword-branch-pictures", 1},    {"msword-branch-floatingcomments", 1}, {"msword-branch-floatingpictures", 1},
    {"msword-branch-connections", 1}, {"msword-table_of_contents", 1}};

struct JobResult {
    int64_t result = -1;
    std::string error;
    std::vector<std::string> warnings;
};

// Runs one conversion through the C interface, answered by the command-line host.
inline JobResult convert(const std::string& input, const std::string& output,
                         const std::map<std::string, int>& options = {},
                         const std::map<std::string, std::string>& texts = {}) {
    QXCvtContext* context = makeContext(input, output);
    std::string lower = output.substr(output.rfind('.') + 1);
    if (lower == "docx" || lower == "dotx" || lower == "dotm")
        QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath, (converterResources() + "/docx/Template.docx").c_str());
    for (const auto& [name, value] : options)
        QXCvtSetPropertyInt(context, name.c_str(), value);
    for (const auto& [name, value] : texts)
        QXCvtSetPropertyStr(context, name.c_str(), value.c_str());
    JobResult job;
    ConvertHost host({});
    job.result = QXCvtRun(context) == QXCVT_OK ? host.run(context, false) : QXCVT_RESULT_FAILED;
    job.error = propertyText(context, qxcvt::Error);
    for (int64_t i = 0; i < QXCvtGetPropertyCount(context, qxcvt::Warnings); ++i)
        job.warnings.emplace_back(QXCvtGetPropertyStrWithIndex(context, qxcvt::Warnings, i, ""));
    QXCvtContextRelease(context);
    return job;
}

inline std::string text(CLString* value) {
    return value ? value->UTF8String() : "";
}

// One part of a package (a zip file or a folder), parsed.
inline XMLDocument* part(const std::string& package, const std::string& path) {
    auto* zip = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initWithPath(package)->autorelease());
    CLFileWrapper* file = zip->lookupFileWrapperAtPath(path);
    CLData* contents = file ? file->regularFileContents() : nullptr;
    if (!contents)
        return nullptr;
    XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(contents, 0, nullptr);
    return document ? static_cast<XMLDocument*>(document->autorelease()) : nullptr;
}

inline CLData* bytes(const std::string& package, const std::string& path) {
    auto* zip = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initWithPath(package)->autorelease());
    CLFileWrapper* file = zip->lookupFileWrapperAtPath(path);
    return file ? file->regularFileContents() : nullptr;
}

// The string values of the nodes an XPath finds, with the Office prefixes bound.
inline std::vector<std::string> xpath(XMLDocument* document, const std::string& path) {
    CLMutableDictionary* spaces = CLMutableDictionary::dictionaryWithCapacity(8);
    const char* const bound[][2] = {{"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
                                    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                                    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
                                    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
                                    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
                                    {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
                                    {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
                                    {"cp", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"}};
    for (const auto& entry : bound)
        spaces->setObjectForKey(CLString::stringWithUTF8String(entry[1]), CLString::stringWithUTF8String(entry[0]));
    std::vector<std::string> values;
    CLArray* nodes = document ? document->nodesForXPathNameSpacesError(path, spaces, nullptr) : nullptr;
    for (size_t i = 0; nodes && i < nodes->count(); ++i)
        values.push_back(text(static_cast<XMLNode*>(nodes->objectAtIndex(i))->stringValue()));
    return values;
}

// Writes a package folder tree from path → contents.
inline void writeTree(const std::filesystem::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [path, contents] : files) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << contents;
    }
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace wordtest
