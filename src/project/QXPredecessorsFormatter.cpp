/*
 * Writes a task's links as one line, and parses such a line into items that carry entry numbers,
 * not nodes. Both directions convert lags with the working time of the document's project, which
 * is looked up only in project mode; elsewhere the converters get a null pointer. The writer puts
 * the type in front of any lag because the parser looks for a lag only behind a valid type.
 */
#include "project/QXPredecessorsFormatter.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Exception.h"
#include "platform/text/TextUtilities.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTimeSpanFormatter.h"

#include <cctype>

namespace {

std::optional<QXProjectWorkingTime> workingTimeOf(QXDocumentNode* document) {
    if (!document || document->timeScaleType() != QXDocumentNode::ProjectManagementTimeScale)
        return std::nullopt;
    auto project = document->project();
    return project ? std::optional(project->workingTime()) : std::nullopt;
}

} // namespace

std::string QXPredecessorsFormatter::stringForObjectValue(const QXNode* object) const {
    auto* task = object && object->isTask() ? static_cast<const QXTaskNode*>(object) : nullptr;
    QXDocumentNode* document = task ? task->documentNode() : nullptr;
    if (!document)
        return {};
    const auto working = workingTimeOf(document);
    std::string text;
    for (const auto& relation : task->relations()) {
        auto predecessor = relation->predecessorTask();
        QXNode* owner = predecessor ? predecessor->parentNode() : nullptr;
        // A link whose predecessor is gone has no entry to name.
        if (!owner || !owner->isBranch())
            continue;
        std::string item = std::to_string(document->entryForBranch(static_cast<QXBranchNode*>(owner)));
        const int32_t type = relation->linkType();
        if (relation->duration() != 0) {
            const int32_t format = relation->durationFormat();
            const double value = static_cast<float>(
                QXTimeSpanFormatter::valueForDuration(relation->duration(), format, working ? &*working : nullptr));
            std::string lag = QXTimeSpanFormatter::stringForDuration(value, format);
            // A negative lag brings its own minus; the others get a plus, so the sign always
            // follows the type.
            if (!lag.starts_with("-"))
                lag = "+" + lag;
            item += QXTaskRelationNode::stringFromLinkType(type, true) + lag;
        } else if (type != QXTaskRelationNode::FinishToStart) {
            item += QXTaskRelationNode::stringFromLinkType(type, true);
        }
        text += (text.empty() ? "" : ";") + item;
    }
    return text;
}

std::vector<QXPredecessorsFormatter::Item> QXPredecessorsFormatter::itemsForString(const std::string& text) const {
    PLATFORM_PARAMETER_ASSERT(m_branch);
    const auto working = workingTimeOf(m_branch->documentNode());
    std::vector<Item> items;
    size_t begin = 0;
    // "3;;5SS" gives the pieces "3", "" and "5SS"; the empty one falls out at the digit check, and
    // a closing ";" adds no piece.
    while (begin < text.size()) {
        size_t end = text.find(';', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = platform::trimmedWhitespace(text.substr(begin, end - begin));
        begin = end + 1;
        size_t at = 0;
        const bool negative = at < piece.size() && piece[at] == '-';
        if (negative || (at < piece.size() && piece[at] == '+'))
            ++at;
        const size_t digits = at;
        while (at < piece.size() && std::isdigit(static_cast<unsigned char>(piece[at])))
            ++at;
        // Eighteen digits always fit in 64 bits, so stoll cannot overflow; "-3", "SS" and an empty
        // piece are dropped here.
        if (at == digits || negative || at - digits > 18)
            continue;
        Item item;
        item.entry = std::stoll(piece.substr(digits, at - digits));
        // For "5SS" the digits end at 1 and the size is 3, so the code is "SS"; a bare "5" gives
        // an empty code and keeps the defaults of Item.
        const std::string code = piece.size() >= at + 2 ? piece.substr(at, 2) : std::string();
        if (!code.empty() && QXTaskRelationNode::isValidLinkTypeForString(code)) {
            item.type = QXTaskRelationNode::linkTypeFromString(code);
            if (const std::string rest = piece.substr(at + 2); !platform::trimmedWhitespace(rest).empty()) {
                double value = 0;
                const int32_t format = QXTimeSpanFormatter::formatForString(rest, &value, true);
                // Bit 0x10 marks a percentage, which is kept as read: "2FF+50%" stays 50, while a
                // time value is turned into seconds.
                if (!(format & 0x10))
                    value = QXTimeSpanFormatter::durationForValue(value, format, working ? &*working : nullptr);
                item.value = value;
                // Format 0 is stored as 21, the same as in an item without lag.
                item.format = format == 0 ? 21 : format;
            }
        }
        items.push_back(item);
    }
    return items;
}
