/*
 * Turns the planning data of a branch into a small framed table of text rows. layout drives the
 * work: it has reload choose the rows and build fresh label cells for them, then stacks those
 * cells in a box whose size becomes the cell's own. reload fills two structures, the label cells
 * by key and the list of shown keys from top to bottom, and the lookups and display go through
 * both. draw paints just the frame, and display puts the labels over it. Since a layout rebuilds
 * the labels, raw pointers to them must not be held across one.
 */
#include "canvas/QXTaskInfoCell.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "project/QXCostFormatter.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskHelper.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/HSDateTimeFormatter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using platform::Rect;
using platform::Size;

// These strings are also the property keys asked of the styles and the keys of the localized
// labels, and reload picks the data of a row by them, in part by their endings "work" and "cost".
// A new key needs a case there unless an existing one matches it; otherwise it gets no row.
const std::vector<std::string>& QXTaskInfoCell::rowKeys() {
    static const std::vector<std::string> keys = {"startend",      "duration",     "work",       "actualwork",
                                                  "remainingwork", "resourcecost", "actualcost", "remainingcost",
                                                  "priority",      "completion",   "resources"};
    return keys;
}

// The separator is written only once some text stands before it, so {"Crane", "", "Van"} gives
// "Crane;Van" with no doubled or leading ";".
std::string QXTaskInfoCell::resourcesText(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (name.empty())
            continue;
        if (!text.empty())
            text += ";";
        text += name;
    }
    return text;
}

std::string QXTaskInfoCell::priorityText(int64_t priority, int32_t timeScaleType) {
    if (timeScaleType != 5)
        return std::to_string(priority);
    // Halves round away from zero: 249 gives 0 (Low), 250 to 749 give 1 (Normal), 750 to 1249 give
    // 2 (High). From 1250 up, or from -250 down, the text is empty.
    switch (std::lround(float(priority) / 500)) {
    case 0:
        return platform::localizedString("Low", "branch_info");
    case 1:
        return platform::localizedString("Normal", "branch_info");
    case 2:
        return platform::localizedString("High", "branch_info");
    default:
        return {};
    }
}

namespace {

// A task's span in the unit of a format code: percent and unitless codes take it as it is, elapsed codes in
// calendar time, the others in the project's working time.
double unitsOfSpan(const HSTimeSpanTask& span, int32_t format, QXDocumentNode* document) {
    if (format & 16)
        return span.duration();
    auto project = document ? document->project() : nullptr;
    QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime();
    // Without a project the helper gets null rather than the default working time made above.
    return QXTaskHelper::helper().unitsFormatProject(span, format, project ? &working : nullptr);
}

} // namespace

// The branch's own setting decides first: 1 shows the row, -1 defers to the document's style, and
// other values hide it. Without a context a deferred row stays hidden.
bool QXTaskInfoCell::isRowShown(const std::string& key, int32_t timeScaleType) {
    auto* branch = static_cast<QXBranchNode*>(node());
    auto* ctx = context();
    int64_t own = branch->showInfoForProperty(key);
    bool shown = own == 1;
    if (own == -1 && ctx)
        if (auto documentStyle = ctx->styleForNode(ctx->documentNode()))
            shown = documentStyle->documentShowInfoForProperty(key) != 0;
    // The date row does not depend on the time scale; the other rows must also be among the
    // properties of the scale.
    if (!shown || key == "startend")
        return shown;
    auto keys = QXStyleNode::infoPropertiesForTimeScale(timeScaleType);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Rebuilds the rows from the node's present data. It needs a node and asserts one; layout checks
// for it beforehand.
void QXTaskInfoCell::reload() {
    auto* branch = static_cast<QXBranchNode*>(node());
    PLATFORM_PARAMETER_ASSERT(branch);
    auto* ctx = context();
    m_orderList.clear();
    QXDocumentNode* document = ctx ? ctx->documentNode() : branch->documentNode();
    const int32_t timeScaleType = document ? document->timeScaleType() : 0;
    // Only a task the branch has: laying out never makes one.
    auto* task = dynamic_cast<QXTaskNode*>(branch->storedTask().get());
    QXTextAttributes common;
    if (auto own = style())
        common.foregroundColor = own->infoFontColor();
    common.font = platform::Font::systemFont(10);
    QXTextAttributes value = common;
    value.paragraphStyle = platform::ParagraphStyle();
    value.paragraphStyle->alignment = platform::TextAlignment::Right;
    QXTextAttributes left = common;
    left.paragraphStyle = platform::ParagraphStyle();
    left.paragraphStyle->alignment = platform::TextAlignment::Left;

    for (const auto& key : rowKeys()) {
        // Old labels are invalidated before they are dropped, also for a key that is now hidden. A
        // key without cells gets an empty entry here, which the erase removes again.
        for (auto& cell : m_subcells[key])
            cell->invalidate();
        m_subcells.erase(key);
        if (!isRowShown(key, timeScaleType))
            continue;
        std::vector<std::pair<std::string, const QXTextAttributes*>> texts;
        // Makes the usual two columns, the localized name and the value aligned right. The
        // attributes are held by pointer, so they have to be locals that outlive the loop.
        auto labelled = [&](const std::string& text) {
            texts = {{platform::localizedString(key, "branch_info"), &common}, {text, &value}};
        };
        if (key == "startend" && branch->beginDate()) {
            HSDateTimeFormatter formatter;
            formatter.setFormatType(HSDateTimeFormatter::formatTypeForScale(timeScaleType));
            std::string text = formatter.stringForObjectValue(*branch->beginDate());
            if (branch->endDate())
                text += " - " + formatter.stringForObjectValue(*branch->endDate());
            texts = {{text, &left}};
        } else if (task && (key == "duration" || key.ends_with("work"))) {
            // The last case stands for "remainingwork", the one key left that ends in "work".
            const auto& span = key == "duration"     ? task->duration()
                               : key == "work"       ? task->work()
                               : key == "actualwork" ? task->actualWork()
                                                     : task->remainingWork();
            // A task without that span shows no row.
            if (span) {
                const int32_t format = key == "duration" ? task->durationFormat() : 5;
                labelled(QXTimeSpanFormatter::stringForDuration(unitsOfSpan(*span, format, document), format));
            }
        } else if (task && key.ends_with("cost")) {
            const double amount = key == "resourcecost" ? task->cost()
                                  : key == "actualcost" ? task->actualCost()
                                                        : task->remainingCost();
            // Currency symbol, mode and decimals come from the document's style, so without it the
            // cost rows are left out even if the task has amounts.
            auto documentStyle = ctx ? ctx->styleForNode(document) : nullptr;
            if (documentStyle)
                labelled(QXCostFormatter::stringForCost(
                    amount, documentStyle->documentCurrencySymbols().value_or(std::string()),
                    documentStyle->documentCurrencyMode(),
                    static_cast<int32_t>(std::clamp<int64_t>(documentStyle->documentCurrencyDecimals(), 0, 20))));
        } else if (key == "priority") {
            labelled(priorityText(branch->priority(), timeScaleType));
        } else if (key == "completion") {
            labelled(std::to_string(branch->complete()) + "%");
        } else if (key == "resources" && !branch->taskResourceReferences().empty()) {
            std::vector<std::string> names;
            for (const auto& reference : branch->taskResourceReferences()) {
                auto target = reference->targetValueWithDocumentNode(document);
                auto* node = std::get_if<std::shared_ptr<QXNode>>(&target);
                auto* resource = node ? dynamic_cast<QXTaskResourceNode*>(node->get()) : nullptr;
                // A reference that leads to no resource adds an empty name, which resourcesText
                // skips. If no name is left, the row still appears, with empty text.
                names.push_back(resource ? resource->name().value_or(std::string()) : std::string());
            }
            texts = {{resourcesText(names), &common}};
        }
        // Keys without data end here and stay out of the order list, so they take no height.
        if (texts.empty())
            continue;
        auto& cells = m_subcells[key];
        for (const auto& [text, attributes] : texts) {
            auto cell = std::make_shared<QXLabelCell>(ctx, this, nodePtr());
            cell->setContentsString(text, *attributes);
            cells.push_back(cell);
        }
        m_orderList.push_back(key);
    }
}

// Bounds and size are cleared first, so a cell without a node or without rows ends up empty and
// draw paints nothing.
void QXTaskInfoCell::layout() {
    storedBounds() = Rect();
    storedFrame().size = Size();
    if (!node())
        return;
    reload();
    if (m_orderList.empty())
        return;
    const float height = rowHeight();
    // Three rows of 16 give a box of 180 by 56, the 8 extra lying above the first row.
    Rect B(0, 0, 180, height * float(m_orderList.size()) + 8);
    double y = 0;
    Rect all;
    // Runs from the last row to the first because y grows upwards: the last row sits at 0 and the
    // first one on top.
    for (size_t row = m_orderList.size(); row-- > 0;) {
        const auto& cells = m_subcells[m_orderList[row]];
        double h = height;
        // Two cells get 180 / 2 - 4 = 86 each, at x 4 and 90; a single cell gets 176 and the whole
        // row.
        float c = 180.0f / float(cells.size()) - 4;
        double x = 4;
        for (const auto& cell : cells) {
            cell->performLayoutIfNeeded();
            // Text that wraps makes its row taller than the row height and pushes up the rows
            // above it.
            h = std::max(h, cell->sizeWithWidth(c).height);
            cell->setFrame({x, y, c, h});
            all = all.united(cell->frame());
            x += c;
        }
        y += h;
    }
    // The box is a minimum: three rows reaching 72 instead of 48 stretch the bounds from 56 to 72.
    Rect bounds = B.united(all);
    storedBounds() = bounds;
    storedFrame().size = bounds.size;
}

// Null means that the key has no row at present.
const std::vector<std::shared_ptr<QXLabelCell>>* QXTaskInfoCell::cellsForKey(const std::string& key) const {
    auto it = m_subcells.find(key);
    return it == m_subcells.end() ? nullptr : &it->second;
}

// Row 0 is the top row; an index past the last row gives null.
const std::vector<std::shared_ptr<QXLabelCell>>* QXTaskInfoCell::cellsForRow(size_t index) const {
    return index < m_orderList.size() ? cellsForKey(m_orderList[index]) : nullptr;
}

// Goes row by row from the top, the name before its value. The pointers do not own the cells.
std::vector<QXLabelCell*> QXTaskInfoCell::allSubcells() const {
    std::vector<QXLabelCell*> list;
    for (const auto& key : m_orderList)
        for (const auto& cell : m_subcells.at(key))
            list.push_back(cell.get());
    return list;
}

void QXTaskInfoCell::invalidate() {
    // Holds this cell until the end of the call, even if the steps below let go of its last other
    // owner.
    auto keep = shared_from_this();
    for (auto& [key, cells] : m_subcells)
        for (auto& cell : cells)
            cell->invalidate();
    m_subcells.clear();
    QXLayoutCell::invalidate();
}

void QXTaskInfoCell::invalidateLayout() {
    // A cell already waiting for layout has passed this on before, so its labels are not walked
    // again.
    if (needsLayout())
        return;
    QXLayoutCell::invalidateLayout();
    for (auto& [key, cells] : m_subcells)
        for (auto& cell : cells)
            cell->invalidateLayout();
}

// Label frames are given in this cell's coordinates, so a change of its transform reaches them
// too.
void QXTaskInfoCell::transformDidInvalidate() {
    for (auto& [key, cells] : m_subcells)
        for (auto& cell : cells)
            cell->invalidateTransform();
}

void QXTaskInfoCell::display() {
    // The cell itself goes first, so that the fill does not cover the labels.
    QXLayoutCell::display();
    for (auto* cell : allSubcells())
        cell->display();
}

void QXTaskInfoCell::draw() {
    auto* graphics = platform::Graphics::current();
    Rect b = bounds();
    if (b.isEmpty() || !graphics)
        return;
    auto own = style();
    // The half-unit offset puts the centre of a one-unit stroke in the middle of a pixel at scale
    // 1, which keeps the line sharp.
    auto path = platform::BezierPath::withRect(b.offsetBy(0.5, 0.5));
    if (auto fill = own ? own->infoFrameFillColor() : std::nullopt) {
        graphics->setFillColor(*fill);
        graphics->fillPath(path);
    }
    auto line = own ? own->infoFrameColor() : std::nullopt;
    // The fill is left out when the style names none, but the frame is still drawn, in black.
    graphics->setStrokeColor(line.value_or(platform::Color::blackColor()));
    graphics->strokePath(path);
}
