/*
 * Lays a text editor over a map cell and keeps its size in step with the text. setTool builds the
 * field editor and its scroll view; adjustToDocumentView places them and records the cell's
 * rectangle and the zoom, which the later fitting reads, so placing comes before fitting. Requests
 * to fit are gathered into one run-loop pass. Return and a loss of the keyboard both lead to the
 * tool's textDidEndEditing, the second after a zero delay.
 */
#include "views/QXBranchTitleView.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXTextCell.h"
#include "model/QXNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "views/QXAutocompleteTextView.h"
#include "views/QXBranchTitleTool.h"
#include "views/QXInPlaceEditor.h"

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::Size;

namespace {

// The field editor of the title view: losing the keyboard ends the editing, as Return does.
class TitleTextView : public QXAutocompleteTextView {
public:
    explicit TitleTextView(Rect frame, QXBranchTitleView& owner) : QXAutocompleteTextView(frame), m_owner(owner) {}
    bool resignFirstResponder() override {
        TextView::resignFirstResponder();
        if (auto* tool = m_owner.tool()) {
            std::weak_ptr<QXTool> weak = tool->weak_from_this();
            // Deferred, because ending the edit can take this view apart while its own
            // resignFirstResponder is still running. The weak pointer skips a tool that is gone by
            // then, and the frameView check one that has no editor left.
            platform::RunLoop::main().performAfterDelay(
                nullptr,
                [weak] {
                    if (auto alive = std::static_pointer_cast<QXBranchTitleTool>(weak.lock()))
                        if (alive->frameView())
                            alive->textDidEndEditing();
                },
                0);
        }
        return true;
    }

private:
    QXBranchTitleView& m_owner;
};

} // namespace

QXBranchTitleView::QXBranchTitleView(Rect frame) : View(frame) {}

QXBranchTitleView::~QXBranchTitleView() {
    *m_alive = false;
    cleanUp();
}

void QXBranchTitleView::cleanUp() {
    QXRemoveEditorViews(m_textView, m_scrollView);
    m_backColor.reset();
}

void QXBranchTitleView::setTool(QXBranchTitleTool* tool) {
    m_tool = tool;
    // A null tool only clears the back pointer; the editor views stay until cleanUp.
    if (!tool)
        return;
    if (!m_textView) {
        // The text view asks its owner for the tool at the moment it loses the keyboard, so a tool
        // set later is the one that gets told.
        m_textView = std::make_shared<TitleTextView>(bounds(), *this);
        m_textView->setFieldEditor(true);
        m_textView->setRichText(false);
        m_textView->setPostsFrameChangedNotifications(true);
    }
    if (!m_scrollView) {
        m_scrollView = QXMakeEditorScrollView(bounds(), m_textView);
        addSubview(m_scrollView);
    }
}

QXLayoutCell* QXBranchTitleView::layoutCell() {
    QXLayoutContext* ctx = m_tool ? m_tool->context() : nullptr;
    QXBranchCell* cell = ctx && m_tool->node() ? ctx->branchCellForNode(m_tool->node()) : nullptr;
    // Null when the tool, its context, its node or the node's cell is missing;
    // adjustToDocumentView then leaves the editor where it is.
    return cell ? static_cast<QXLayoutCell*>(cell->titleCell()) : nullptr;
}

QXLayoutCell* QXCommentTitleView::layoutCell() {
    QXLayoutContext* ctx = tool() ? tool()->context() : nullptr;
    return ctx && tool()->node() ? ctx->cellForNode(tool()->node()) : nullptr;
}

void QXBranchTitleView::adjustToDocumentView() {
    QXLayoutContext* ctx = m_tool ? m_tool->context() : nullptr;
    QXLayoutCell* cell = layoutCell();
    if (!ctx || !cell || !m_scrollView)
        return;
    // Standardized first, so that the margins grow outwards even if the conversion flips the
    // rectangle. A cell at (100, 50) of 80 by 20 gives r = (90, 46) of 100 by 28 and a frame at
    // (88, 42) of 104 by 36; the scroll view at (2, 4) inside it then covers r exactly.
    Rect r = ctx->convertRectFromCell(cell->bounds(), cell).standardized();
    r = {r.minX() - 10, r.minY() - 4, r.width() + 20, r.height() + 8};
    m_cellRect = r;
    const Size unit = ctx->transCanvasToView().transformSize({1, 1});
    m_scale = std::max(0.5, double(float(std::abs(unit.width))));
    // Off while the frames are set by hand, or the new outer frame could resize the scroll view as
    // well. It is on again afterwards because adjustFrameViewNow changes only the outer frame and
    // sets none for the scroll view.
    setAutoresizesSubviews(false);
    setFrame({r.minX() - 2, r.minY() - 4, r.width() + 4, r.height() + 8});
    m_scrollView->setHasHorizontalScroller(false);
    m_scrollView->setFrame({2, 4, r.width(), r.height()});
    setAutoresizesSubviews(true);
    platform::ClipView& clip = m_scrollView->contentView();
    // Bounds smaller than the frame magnify the contents: at zoom 2 a clip view 100 wide shows 50
    // units of text. The text view's frame is therefore divided by the scale too.
    clip.setBounds({clip.bounds().origin, {clip.frame().width() / m_scale, clip.frame().height() / m_scale}});
    m_textView->setFrame({0, 0, std::max(r.width(), 100.0) / m_scale, std::max(r.height(), 20.0) / m_scale});
    setNeedsDisplay(true);
}

Size QXBranchTitleView::textSize() const {
    if (!m_textView)
        return {};
    platform::AttributedString text = m_textView->textStorage();
    // An empty text is measured as one space, so the editor keeps the height of a line in the
    // typing attributes.
    if (text.length() == 0)
        text = platform::AttributedString(" ", m_textView->typingAttributes());
    // The unwrapped size gives the wanted width, the size wrapped at the present width gives the
    // height. Both are in unscaled text units until the return multiplies them by the zoom.
    const Size natural = platform::sizeOfAttributedString(text, 0);
    const Size wrapped = platform::sizeOfAttributedString(text, m_textView->frame().width());
    // The text view draws its text inside a margin (where its first caret stands): without it the last line's
    // lower part would be cut off.
    const double margins = 2 * m_textView->caretRect(0).minY();
    return {std::ceil(natural.width) * m_scale, (std::max(natural.height, wrapped.height) + margins) * m_scale};
}

void QXBranchTitleView::adjustFrameView() {
    const bool posted = m_needsAdjustFrameView;
    // While a pass is pending, further calls only leave the flag set; the pass measures the text
    // as it stands when it runs.
    m_needsAdjustFrameView = true;
    if (posted)
        return;
    // The closure holds a raw this. m_alive dies with the view, so a failed lock means there is
    // nothing left to adjust.
    std::weak_ptr<bool> alive = m_alive;
    platform::RunLoop::main().performAfterDelay(
        this,
        [this, alive] {
            if (alive.lock())
                adjustFrameViewNow();
        },
        0);
}

void QXBranchTitleView::adjustFrameViewNow() {
    m_needsAdjustFrameView = false;
    if (!m_scrollView || !m_textView)
        return;
    const Size t = textSize();
    const Size c = m_scrollView->contentSize();
    const bool suggestions = platform::UserDefaults::standardUserDefaults().boolForKey("QXActiveSuggestions");
    const double maxWidth = suggestions ? 800.0 : double(float(std::max(m_cellRect.width(), 300.0)));
    const double maxHeight = double(float(std::max(m_cellRect.height(), 200.0)));
    const double wanted = std::min(maxWidth, t.width + 40);
    // The text only widens the editor, never narrows it, while the height follows the text both
    // ways up to its maximum. With a limit of 300, text 200 wide wants 240; from a content width
    // of 100 that gives dw = 140.
    double dw = c.width < wanted ? std::floor(wanted - c.width) : 0;
    double dh = t.height < maxHeight ? std::ceil(t.height) - std::ceil(c.height) : std::ceil(maxHeight - c.height);
    const bool needsScroller = t.height > maxHeight;
    if (needsScroller != m_scrollView->hasVerticalScroller()) {
        // A scroller may take width from the content. The loss is added to dw, so the text column
        // keeps its width: 300 before and 285 after adds 15.
        const double before = m_scrollView->contentSize().width;
        m_scrollView->setHasVerticalScroller(needsScroller);
        dw += before - m_scrollView->contentSize().width;
    }
    if (dw == 0 && dh == 0)
        return;
    Rect f = frame();
    // The old area is marked before the frame changes, so that what a shrinking editor uncovers is
    // redrawn.
    if (superview())
        superview()->setNeedsDisplayInRect(f);
    f.size.width += dw;
    f.size.height += dh;
    // Half the growth goes to the left, which keeps the centre in place: dw = 140 moves the origin
    // by 70.
    f.origin.x -= std::floor(dw * 0.5);
    setFrame(f);
    const platform::ClipView& clip = m_scrollView->contentView();
    m_textView->setFrameSize({std::max(m_textView->frame().width(), clip.bounds().width()),
                              std::max(clip.bounds().height(), t.height / m_scale)});
}

void QXBranchTitleView::drawRect(const Rect& /*dirtyRect*/) {
    // Chosen at the first drawing and kept until cleanUp. Nearly white text gets a dark backing to
    // stay readable, other text a white one; a pattern colour is not asked for its white
    // component.
    if (!m_backColor) {
        const auto& attributes = m_textView ? m_textView->typingAttributes() : platform::TextAttributes();
        const platform::Color text = attributes.foregroundColor.value_or(platform::Color::blackColor());
        m_backColor = !text.isPattern() && text.whiteComponent() > 0.9 ? platform::Color::gray(0.25, 0.8)
                                                                       : platform::Color::gray(1.0, 1.0);
    }
    m_backColor->setFill();
    platform::BezierPath::fillRect(bounds());
    platform::controlLook::accent().setStroke();
    auto ring = platform::BezierPath::withRect(bounds().insetBy(1, 1));
    ring.setLineWidth(2);
    ring.stroke();
}

void QXBranchTitleView::keyDown(const platform::Event& event) {
    // The field editor leaves Return and Enter to the editor: they end editing.
    if ((event.keyCode() == platform::keycode::Return || event.keyCode() == platform::keycode::KeypadEnter) &&
        m_tool) {
        m_tool->textDidEndEditing();
        return;
    }
    View::keyDown(event);
}
