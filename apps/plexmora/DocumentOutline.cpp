#include "DocumentOutline.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskHelper.h"
#include "project/QXTaskNode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr size_t DeepestIndent = 100;

// A task's duration in its own unit, start and finish, as stored.
std::string taskSummary(const QXTaskNode& task, const QXProjectNode* project) {
    const QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime{};
    const QXTaskHelper helper;
    const int32_t format = task.durationFormat();
    const HSTimeSpanTask span = task.duration().value_or(HSTimeSpanTask(0));
    auto date = [](const std::optional<HSDateTime>& value) { return value ? value->XMLDateTimeString() : "-"; };
    return " [" + helper.formatedDurationFormat(helper.unitsFormatProject(span, format, &working), format) + ", " +
           date(task.beginDate()) + " - " + date(task.endDate()) + "]";
}

std::string counted(size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

void writeDocumentOutline(QXDocumentNode& document, std::FILE* out) {
    // Written a line at a time: the outline of a map of millions of branches is not held whole.
    std::string outline;
    size_t notes = 0, pictures = 0, connections = 0;
    const auto& branches = document.allBranches();
    const auto project = std::static_pointer_cast<QXProjectNode>(document.project());
    for (const auto& branch : branches) {
        std::string title = branch->title();
        std::replace_if(
            title.begin(), title.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        // Indented two spaces a level; deeper than the deepest indent, the line names its level, so that the
        // outline of a deep map stays proportional to its size.
        const auto level = static_cast<size_t>(std::max<int64_t>(branch->level(), 0));
        outline += std::string(2 * std::min(level, DeepestIndent), ' ');
        if (level > DeepestIndent)
            outline += "(level " + std::to_string(level) + ") ";
        outline += title;
        if (branch->storedTask() && branch->storedTask()->isTask())
            outline += taskSummary(static_cast<const QXTaskNode&>(*branch->storedTask()), project.get());
        outline += "\n";
        std::fwrite(outline.data(), 1, outline.size(), out);
        outline.clear();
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
    std::fwrite(outline.data(), 1, outline.size(), out);
}
