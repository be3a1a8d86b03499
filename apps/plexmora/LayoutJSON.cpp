/*
 * Lays a document out and writes where each branch's cell landed as JSON text. The text is put
 * together by hand: small helpers append quoted strings, numbers and rectangles to one string,
 * which goes to the file and is emptied once it reaches 4 KiB. Frames are read from the layout
 * context, so the layout runs before the first branch looks up its cell, and the context is ended
 * or handed over only after the last frame is read.
 */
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

void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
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
                // Six characters and the closing zero fit the eight bytes.
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

// As printf's "%.17g" writes it.
void appendNumber(std::string& out, double value) {
    char text[32];
    // Seventeen significant digits bring any double back to the same value, so 0.1 is written as
    // 0.10000000000000001. to_chars ignores the locale, so the decimal point stays a dot, and it
    // writes no closing zero, hence the end pointer in the append.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    out.append(text, written.ptr);
}

void appendRect(std::string& out, const platform::Rect& r) {
    out += '[';
    appendNumber(out, r.origin.x);
    out += ", ";
    appendNumber(out, r.origin.y);
    out += ", ";
    appendNumber(out, r.size.width);
    out += ", ";
    appendNumber(out, r.size.height);
    out += ']';
}

// Where a branch was placed relative to its parent.
const char* side(QXBranchGroupCell* group) {
    // A branch without a group answers "root" just as a top-level one does; its null frame tells
    // the two apart.
    auto* parent = group ? group->parentGroupCell() : nullptr;
    if (!group || !parent)
        return "root";
    // The parent's layout type decides, except under a circular parent, where the branch's own
    // type does: a left-type branch is "left" under a circular parent but "right" under a
    // right-type one.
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

bool writeLayoutJSON(const std::shared_ptr<QXDocumentNode>& document, std::optional<std::string> layoutName,
                     FILE* file, std::shared_ptr<QXLayoutContext>* keptContext) {
    std::string name = layoutName.value_or(QXDocumentNode::layoutNameForLayout(document->documentLayout()));
    // The "layout" field names the layout really used, so after this fallback it can differ from
    // the name asked for.
    if (!isMapLayoutName(name))
        name = QXLayoutMindMapName;
    auto context = QXLayoutContext::create(document, document->layoutForName(name));
    context->performLayoutIfNeeded();
    // Written a branch at a time through one buffer: a large map's whole text is never held.
    std::string out = "{\"layout\": ";
    appendQuoted(out, name);
    out += ", \"branches\": [";
    bool written = true;
    // After one short write the later flushes skip fwrite but still empty the buffer, so `written`
    // stays false.
    auto flush = [&] {
        written = written && std::fwrite(out.data(), 1, out.size(), file) == out.size();
        out.clear();
    };
    bool first = true;
    for (const auto& branch : document->allBranches()) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"id\": ";
        appendQuoted(out, branch->uniqueId());
        out += ", \"title\": ";
        appendQuoted(out, branch->title());
        out += ", \"frame\": ";
        auto* group = context->branchGroupCellForNode(branch.get());
        if (auto* cell = group ? group->branchCell() : nullptr)
            appendRect(out, cell->convertRectToCell(cell->bounds(), nullptr));
        else
            out += "null";
        out += ", \"level\": ";
        out += std::to_string(branch->level());
        out += ", \"side\": ";
        appendQuoted(out, side(group));
        out += '}';
        // Tested between whole branches, so the buffer may pass 4096 bytes by part of an entry. A
        // failed write ends the loop early; the closing text is still built but no longer written.
        if (out.size() >= 4096) {
            flush();
            if (!written)
                break;
        }
    }
    out += "\n]";
    // `first` is set again for each list, as each array starts without a comma.
    if (auto* timeline = context->timelineCell()) {
        out += ", \"bars\": [";
        first = true;
        for (const auto& bar : timeline->bandsCells()) {
            out += first ? "\n  " : ",\n  ";
            first = false;
            out += "{\"id\": ";
            appendQuoted(out, bar->node() ? bar->node()->uniqueId() : std::string());
            out += ", \"frame\": ";
            appendRect(out, bar->convertRectToCell(bar->bounds(), nullptr));
            out += '}';
        }
        out += "\n], \"rulers\": [";
        first = true;
        for (const auto& ruler : timeline->rulerCells()) {
            out += first ? "\n  " : ",\n  ";
            first = false;
            appendRect(out, ruler->convertRectToCell(ruler->bounds(), nullptr));
        }
        out += "\n]";
    }
    out += "}\n";
    flush();
    // Each frame is already text here, so no cell is needed any more.
    if (keptContext)
        *keptContext = std::move(context);
    else
        context->invalidate();
    // The text may still sit in the stream's own buffer, so the caller has to flush to learn of a
    // late error.
    return written;
}
