/*
 * Builds small maps in memory and lays them out with fixed text metrics, so expected sizes can be
 * worked out by hand. A fixture owns the document, its undo manager and the measurer; branches go
 * into the document first, then a context made from it lays them out by a named layout. Posted
 * work runs when a test drains the main run loop, after which the cell frames can be read as text.
 */
#pragma once

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXTextMeasurer.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

// A font of the tests' own: every character advances 7 points, every line is 14 high, lines break at spaces.
class FixedAdvanceMeasurer : public QXTextMeasurer {
public:
    static constexpr double Advance = 7;
    static constexpr double LineHeight = 14;

    Layout layout(const std::string& text, const QXTextAttributes&, double width) const override {
        Layout result;
        size_t start = 0;
        double y = 0;
        // Empty text gives no lines at all, and a newline at the very end adds no empty line after
        // it.
        while (start < text.size()) {
            size_t end = start, lastSpace = std::string::npos;
            double used = 0;
            while (end < text.size() && text[end] != '\n') {
                // A width of zero or less turns wrapping off. Requiring one character already on
                // the line keeps the loop advancing even when the width is below a single advance.
                if (width > 0 && used + Advance > width && end > start)
                    break;
                if (text[end] == ' ')
                    lastSpace = end;
                used += Advance;
                ++end;
            }
            // With 30 x, a space and 30 y at width 150, 21 characters (147) fit. The first line
            // cuts the word at 21 x, the second ends after the space with 9 x, then come 21 y and
            // 9 y: four lines, 56 high.
            size_t stop = end;
            if (end < text.size() && text[end] != '\n' && lastSpace != std::string::npos)
                stop = lastSpace + 1;
            else if (end < text.size() && text[end] == '\n')
                stop = end + 1;
            Line line;
            line.start = start;
            line.length = stop - start;
            // Trailing spaces and newlines stay in the line's length but not in its width: "ab "
            // has length 3 and width 14.
            size_t visible = line.length;
            while (visible > 0 && (text[start + visible - 1] == ' ' || text[start + visible - 1] == '\n'))
                --visible;
            line.usedWidth = double(visible) * Advance;
            line.y = y;
            line.height = LineHeight;
            result.lines.push_back(line);
            y += LineHeight;
            start = stop;
        }
        return result;
    }
    void draw(const std::string&, const QXTextAttributes&, double, platform::Point) const override {}
};

// A document built in memory, with an undo manager, and layout contexts measuring with the fixed font.
struct CanvasFixture {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<FixedAdvanceMeasurer> measurer = std::make_shared<FixedAdvanceMeasurer>();
    std::vector<std::shared_ptr<QXLayoutContext>> contexts;

    CanvasFixture() { document->setUndoManager(undo); }
    ~CanvasFixture() {
        // Contexts are invalidated before the run loop is drained, while the document and measurer
        // are still alive for the work left in it.
        for (auto& context : contexts)
            context->invalidate();
        platform::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<QXBranchNode> root(const std::string& title) {
        auto branch = std::make_shared<QXBranchNode>();
        document->addRootBranch(branch);
        branch->setTitle(title);
        return branch;
    }
    static std::shared_ptr<QXBranchNode> child(const std::shared_ptr<QXBranchNode>& parent, const std::string& title) {
        auto branch = std::make_shared<QXBranchNode>();
        parent->insertBranchAtIndex(branch, -1);
        branch->setTitle(title);
        return branch;
    }
    std::shared_ptr<QXLayoutContext> context(const std::string& layout, QXLayoutContextOwner* owner = nullptr) {
        auto context = QXLayoutContext::create(document, document->layoutForName(layout), owner);
        context->setTextMeasurer(measurer);
        // Kept here so that the destructor can invalidate it, even if the test drops its own
        // pointer.
        contexts.push_back(context);
        return context;
    }
    static void runPass() { platform::RunLoop::main().runUntilIdle(); }
};

// Canvas frame of a branch's cell as "x y w h".
inline std::string canvasFrame(QXLayoutContext& context, QXBranchNode* branch) {
    auto* cell = context.branchCellForNode(branch);
    if (!cell)
        return "none";
    platform::Rect r = cell->convertRectToCell(cell->bounds(), nullptr);
    std::ostringstream out;
    // The stream's default precision is six significant digits, so 65.714285 reads as 65.7143.
    out << r.origin.x << " " << r.origin.y << " " << r.size.width << " " << r.size.height;
    return out.str();
}
