#pragma once

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"

#include <string>

namespace testsupport {

// Every title and text a map holds (branch titles, notes, comments, attachment titles, floating comments), one
// after the other, for checking that the text of an imported file arrived.
inline void collectMapText(QXBranchNode& branch, std::string& out) {
    out += branch.title() + "\n";
    for (const auto& note : branch.textnotes())
        out += note->title() + "\n" + note->text().string() + "\n";
    if (const auto& comment = branch.comment())
        out += comment->title() + "\n" + comment->text().string() + "\n";
    for (const auto& attachment : branch.attachments())
        out += attachment->title() + "\n";
    for (const auto& sub : branch.branches())
        collectMapText(*sub, out);
}

inline std::string mapText(QXDocumentNode& document) {
    std::string out;
    for (const auto& root : document.rootBranches())
        collectMapText(*root, out);
    for (const auto& comment : document.comments())
        out += comment->title() + "\n" + comment->text().string() + "\n";
    return out;
}

} // namespace testsupport
