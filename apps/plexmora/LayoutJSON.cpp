#include "LayoutJSON.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXTimelineBarCell.h"
#include "canvas/QXTimelineCell.h"
#include "canvas/QXTimelineRulerCell.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleSheetNode.h"

#include <charconv>
#include <cstdio>
#include <memory>

namespace {

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// As printf's "%.17g" writes it.
std::string number(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return std::string(text, written.ptr);
}

std::string rectText(const platform::Rect& r) {
    return "[" + number(r.origin.x) + ", " + number(r.origin.y) + ", " + number(r.size.width) + ", " +
           number(r.size.height) + "]";
}

// Where a branch was placed relative to its parent.
const char* side(QXBranchGroupCell* group) {
    auto* parent = group ? group->parentGroupCell() : nullptr;
    if (!group || !parent)
        return "root";
    int32_t type = parent->layoutType() == QXBranchLayoutCircular ? group->layoutType() : parent->layoutType();
    switch (type) {
    case QXBranchLayoutRight:
        return "right";
    case QXBranchLayoutLeft:
        return "left";
    case QXBranchLayoutBelow:
    case QXBranchLayoutIndented:
        return "below";
    default:
        return "none";
    }
}

} // namespace

bool isMapLayoutName(const std::string& name) {
    return name == QXLayoutMindMapName || name == QXLayoutTopDownName || name == QXLayoutTopDownRightName ||
           name == QXLayoutLeftRightName || name == QXLayoutRightLeftName || name == QXLayoutTimelineName;
}

std::string layoutJSON(const std::shared_ptr<QXDocumentNode>& document, std::optional<std::string> layoutName) {
    std::string name = layoutName.value_or(QXDocumentNode::layoutNameForLayout(document->documentLayout()));
    if (!isMapLayoutName(name))
        name = QXLayoutMindMapName;
    auto context = QXLayoutContext::create(document, document->layoutForName(name));
    context->performLayoutIfNeeded();
    std::string out = "{\"layout\": " + jsonQuoted(name) + ", \"branches\": [";
    bool first = true;
    for (const auto& branch : document->allBranches()) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"id\": " + jsonQuoted(branch->uniqueId()) + ", \"title\": " + jsonQuoted(branch->title()) + ", \"frame\": ";
        if (auto* cell = context->branchCellForNode(branch.get())) {
            out += rectText(cell->convertRectToCell(cell->bounds(), nullptr));
        } else {
            out += "null";
        }
        out += ", \"level\": " + std::to_string(branch->level()) +
               ", \"side\": " + jsonQuoted(side(context->branchGroupCellForNode(branch.get()))) + "}";
    }
    out += "\n]";
    if (auto* timeline = context->timelineCell()) {
        out += ", \"bars\": [";
        first = true;
        for (const auto& bar : timeline->bandsCells()) {
            out += first ? "\n  " : ",\n  ";
            first = false;
            out += "{\"id\": " + jsonQuoted(bar->node() ? bar->node()->uniqueId() : std::string()) +
                   ", \"frame\": " + rectText(bar->convertRectToCell(bar->bounds(), nullptr)) + "}";
        }
        out += "\n], \"rulers\": [";
        first = true;
        for (const auto& ruler : timeline->rulerCells()) {
            out += first ? "\n  " : ",\n  ";
            first = false;
            out += rectText(ruler->convertRectToCell(ruler->bounds(), nullptr));
        }
        out += "\n]";
    }
    out += "}\n";
    context->invalidate();
    return out;
}
