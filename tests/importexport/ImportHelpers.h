/*
 * Runs an importer over data in memory and offers ways to look at the outcome. importData
 * registers the importers, asks for one by type name and generates the document; outline and
 * branchCount both rest on walk, which visits a parent before its children.
 */
#pragma once

#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace importtest {

// A null document means failure, and error then tells why. The icon stays empty if no importer was
// found or it names none.
struct Imported {
    std::shared_ptr<QXDocumentNode> document;
    platform::Error error;
    std::string importerIcon;
};

inline Imported importData(const platform::Data& data, const std::string& type) {
    registerImporters();
    Imported result;
    // A failed lookup writes straight into the result, while a failed generation leaves its error
    // in the importer, from where it is fetched below.
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, &result.error);
    if (!importer)
        return result;
    result.importerIcon = importer->iconName().value_or("");
    result.document = importer->generateDocumentNode();
    if (!result.document)
        result.error = importer->lastError();
    return result;
}

inline Imported importText(const std::string& text, const std::string& type) {
    return importData(platform::Data(text), type);
}

// A shared sample file; empty data when the samples are not present.
inline platform::Data sharedData(const std::string& name) {
    auto path = testsupport::sharedDataPath(name);
    return path.empty() ? platform::Data() : platform::Data::contentsOfFile(path);
}

inline void walk(const std::shared_ptr<QXBranchNode>& branch, const std::function<void(QXBranchNode&)>& visit) {
    visit(*branch);
    for (const auto& child : branch->branches())
        walk(child, visit);
}

inline void walk(QXDocumentNode& document, const std::function<void(QXBranchNode&)>& visit) {
    for (const auto& root : document.rootBranches())
        walk(root, visit);
}

// Titles, two spaces of indent per level, as far as `depth` levels.
inline std::string outline(QXDocumentNode& document, int64_t depth = 100) {
    std::string text;
    walk(document, [&](QXBranchNode& branch) {
        // Roots have level 0, so a depth of 2 lists levels 0 and 1.
        if (branch.level() < depth)
            text += std::string(branch.level() * 2, ' ') + branch.title() + "\n";
    });
    return text;
}

inline size_t branchCount(QXDocumentNode& document) {
    size_t count = 0;
    walk(document, [&](QXBranchNode&) { ++count; });
    return count;
}

} // namespace importtest
