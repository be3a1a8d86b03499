#include "DocumentOutline.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"

#include <algorithm>
#include <cstdint>

namespace {

std::string counted(size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string documentOutline(QXDocumentNode& document) {
    std::string outline;
    size_t notes = 0, pictures = 0, connections = 0;
    const auto& branches = document.allBranches();
    for (const auto& branch : branches) {
        std::string title = branch->title();
        std::replace_if(
            title.begin(), title.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        outline += std::string(2 * static_cast<size_t>(std::max<int64_t>(branch->level(), 0)), ' ') + title + "\n";
        notes += branch->textnotes().size();
        pictures += branch->picture() ? 1 : 0;
        connections += branch->connections().size();
    }
    // Floating pictures and comments count with their connection to a node.
    pictures += document.pictures().size();
    for (const auto& picture : document.pictures())
        connections += picture->connection() ? 1 : 0;
    for (const auto& comment : document.comments())
        connections += comment->connection() ? 1 : 0;
    outline += counted(branches.size(), "branch", "branches") + ", " + counted(notes, "note", "notes") + ", " +
               counted(pictures, "picture", "pictures") + ", " + counted(connections, "connection", "connections") +
               "\n";
    return outline;
}
