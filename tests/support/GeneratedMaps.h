#pragma once

// Maps built in code for tests of drawing and export (header only: include it from tests that link the model).

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"

#include <memory>
#include <string>

namespace testsupport {

inline std::shared_ptr<QXBranchNode> titledBranch(const std::string& title) {
    auto branch = std::make_shared<QXBranchNode>();
    branch->setTitle(title);
    return branch;
}

// A map many bands tall when drawn: a root with `areas` main branches of `topics` sub-branches each.
inline std::shared_ptr<QXDocumentNode> tallMap(int areas, int topics) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = titledBranch("Tall map");
    document->addRootBranch(root);
    for (int area = 0; area < areas; ++area) {
        auto branch = titledBranch("Area " + std::to_string(area));
        root->insertBranchAtIndex(branch, -1);
        for (int i = 0; i < topics; ++i)
            branch->insertBranchAtIndex(titledBranch("Topic " + std::to_string(area) + "." + std::to_string(i)), -1);
    }
    return document;
}

} // namespace testsupport
