#pragma once

#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace packagetest {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline const std::string EmptyContents = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document uid=\"{D0C}\"/>\n";

// A package with these entries, in this order.
inline platform::Data package(const Entries& entries) {
    HSZipArchive archive;
    for (const auto& [name, text] : entries)
        archive.setDataForFilePath(platform::Data(text), name);
    return archive.getZipData().take();
}

// Every entry of a package in archive order, with its text; damaged entries read as "<damaged>".
inline Entries entries(const platform::Data& data) {
    Entries result;
    auto archive = HSZipArchive::withData(data);
    if (!archive)
        return result;
    for (const auto& item : archive->archiveItems()) {
        auto contents = archive->dataByPath(item->name());
        result.emplace_back(item->name(), contents ? contents->string() : "<damaged>");
    }
    return result;
}

// The text of the first entry with that name, or "<none>".
inline std::string entry(const platform::Data& data, const std::string& name) {
    for (const auto& [entryName, text] : entries(data))
        if (entryName == name)
            return text;
    return "<none>";
}

inline std::string fixture(const std::string& name) {
    std::ifstream in(testsupport::fixturePath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs xmllint with the bundled schema (such as "styles.xsd") on the text; its messages go to `output`.
inline bool validatesAgainstSchema(const std::string& xml, const std::string& schema, std::string* output = nullptr) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("part.xml");
    const std::string log = folder.file("log");
    std::ofstream(path, std::ios::binary) << xml;
    const char* resources = std::getenv("PLEXMORA_RESOURCES");
    const std::string schemaPath = std::string(resources ? resources : "resources") + "/XMLSchema/" + schema;
    const int status = std::system(
        ("xmllint --noout --nonet --schema '" + schemaPath + "' '" + path + "' >'" + log + "' 2>&1").c_str());
    if (output) {
        std::ifstream in(log);
        output->assign(std::istreambuf_iterator<char>(in), {});
    }
    return status == 0;
}

inline bool haveXmllint() {
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

inline std::shared_ptr<QXDocumentNode> open(const platform::Data& data) {
    platform::Error error;
    auto document = QXDocumentNode::withZipData(data, &error);
    EXPECT_TRUE(document) << error.localizedDescription();
    return document;
}

inline platform::Data save(QXDocumentNode& document) {
    platform::Error error;
    auto data = document.zipData(&error);
    EXPECT_TRUE(data) << error.localizedDescription();
    return data.value_or(platform::Data());
}

} // namespace packagetest
