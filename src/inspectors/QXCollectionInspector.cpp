/*
 * Shows a grid of choices in a strip that scrolls sideways by pages, with a button at either side
 * and an optional row of page dots. setContentView wraps the given view in a holder padded to
 * whole pages, and tile() then fits the scroll view, buttons and dots to its height. Both paging
 * actions work out an x position and go through scrollToX, which also brings the dots up to date.
 * The page count and current page are not stored but derived from the widths and the scroll
 * position. Marking works on the given view itself, and only if it is a Matrix.
 */
#include "inspectors/QXCollectionInspector.h"

#include "model/QXStyleNode.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"

#include "utilities/ColorValue.h"

#include <algorithm>
#include <cmath>

namespace {

// A page dot's segment and the strip of dots under the pages.
constexpr double PageDotWidth = 12, PageDotHeight = 10, PageDotGap = 2;

// A colour of a style value: a colour, or its text ("0.6,0.2,0.2").
std::optional<platform::Color> colorOf(const QXStyleValue& value) {
    if (const auto* color = std::get_if<platform::Color>(&value))
        return *color;
    if (const auto* text = std::get_if<std::string>(&value))
        return colorValue(*text);
    return std::nullopt;
}

// Whether the style value is the picker's value: numbers by value, colours component by component within what
// their text keeps, other values as they are.
bool sameValue(const QXStyleValue& shown, const platform::PropertyValue& wanted) {
    if (wanted.isBool() || wanted.isInteger())
        return isEqualStyleValue(shown, QXStyleValue(wanted.integerValue()));
    if (wanted.isReal())
        return isEqualStyleValue(shown, QXStyleValue(float(wanted.realValue())));
    if (!wanted.isString())
        return false;
    const QXStyleValue text(wanted.stringValue());
    // Equal texts match at once, whether or not they are colours. Only differing texts are tried
    // as colours, and if either is not one, the values differ.
    if (shown == text)
        return true;
    auto a = colorOf(shown), b = colorOf(text);
    if (!a || !b)
        return false;
    const auto ca = a->toRGB(), cb = b->toRGB();
    // The tolerance lets a rounded text match its source: 0.333 against 1/3 differs by about
    // 0.0003 and passes, while one step of 1/255, about 0.0039, does not. Alpha counts as well.
    return std::abs(ca.redComponent() - cb.redComponent()) < 0.002 &&
           std::abs(ca.greenComponent() - cb.greenComponent()) < 0.002 &&
           std::abs(ca.blueComponent() - cb.blueComponent()) < 0.002 &&
           std::abs(ca.alphaComponent() - cb.alphaComponent()) < 0.002;
}

} // namespace

QXCollectionInspector::QXCollectionInspector() {
    m_view = std::make_shared<platform::View>(platform::Rect{0, 0, 272, 120});
    // Flipped, y grows downwards, which tile() relies on when it puts the dots under the pages.
    m_view->setFlipped(true);
    m_title = platform::TextField::labelWithString({});
    m_title->setFrame({8, 2, 200, 18});
    m_view->addSubview(m_title);
    m_scrollView = std::make_shared<platform::ScrollView>(platform::Rect{20, 22, 232, 96});
    m_view->addSubview(m_scrollView);
    m_leftButton = platform::Button::buttonWithTitle("<", "navigateAction:");
    m_leftButton->setFrame({0, 50, 20, 30});
    // The tag is the number of pages to move, negative to the left; navigateAction hands it to
    // pagedOrigin.
    m_leftButton->setTag(-1);
    m_rightButton = platform::Button::buttonWithTitle(">", "navigateAction:");
    m_rightButton->setFrame({252, 50, 20, 30});
    m_rightButton->setTag(1);
    // The page buttons reach this chooser through a responder of its own: the chooser is not in any window's
    // responder chain.
    m_pager = std::make_shared<platform::Responder>();
    // Both responders get the same handlers, so an action sent to either ends in the same methods.
    // The handlers capture this, so the pager must not be used after the chooser is gone.
    for (auto* responder : {static_cast<platform::Responder*>(this), m_pager.get()}) {
        responder->setActionHandler("navigateAction:",
                                    [this](platform::UserInterfaceItem* sender) { navigateAction(sender); });
        responder->setActionHandler("pageAction:", [this](platform::UserInterfaceItem* sender) { pageAction(sender); });
    }
    for (const auto& button : {m_leftButton, m_rightButton}) {
        button->setTarget(m_pager);
        m_view->addSubview(button);
    }
}

std::string QXCollectionInspector::titleInspector() const {
    return m_title->stringValue();
}

void QXCollectionInspector::setTitleInspector(const std::string& title) {
    m_title->setStringValue(title);
}

// Returns the padded holder made by constructPages, not the view that was given to setContentView.
platform::View* QXCollectionInspector::contentView() const {
    return m_scrollView->documentView();
}

void QXCollectionInspector::setContentView(const std::shared_ptr<platform::View>& view) {
    m_scrollView->setDocumentView(constructPages(view));
    tile();
}

void QXCollectionInspector::markCellsWithTag(std::optional<int64_t> tag) {
    auto* grid = dynamic_cast<platform::Matrix*>(m_document.get());
    if (!grid)
        return;
    for (const auto& cell : grid->cells()) {
        // Without a tag every cell is switched off. A cell without an image stays off even if its
        // tag matches.
        const auto state = tag && cell->image() && cell->tag() == *tag ? platform::ControlStateValue::On
                                                                       : platform::ControlStateValue::Off;
        if (cell->state() != state)
            cell->setState(state);
    }
    grid->setNeedsDisplay(true);
}

bool QXCollectionInspector::styleShowsAttributes(const QXStyleNode& style,
                                                 const platform::PropertyValue::Dictionary& attributes) {
    for (const auto& [key, value] : attributes) {
        auto shown = style.attribute(key);
        if (!shown || !sameValue(*shown, value))
            return false;
    }
    // Without this test an empty dictionary would match every style, as there is no key to fail
    // on.
    return !attributes.empty();
}

void QXCollectionInspector::markCellsShownByStyles(const std::vector<std::shared_ptr<QXStyleNode>>& styles) {
    auto* grid = dynamic_cast<platform::Matrix*>(m_document.get());
    if (!grid)
        return;
    for (const auto& cell : grid->cells()) {
        const auto& attributes = cell->representedObject();
        // A cell is marked only if all the styles show all its attributes; a null style counts as
        // a mismatch, and without styles nothing is marked.
        bool shown = !styles.empty() && cell->image() && attributes.isDictionary();
        for (size_t i = 0; shown && i < styles.size(); ++i)
            shown = styles[i] && styleShowsAttributes(*styles[i], attributes.dictionaryValue());
        const auto state = shown ? platform::ControlStateValue::On : platform::ControlStateValue::Off;
        if (cell->state() != state)
            cell->setState(state);
    }
    grid->setNeedsDisplay(true);
}

// Passing null takes the dots away, and tile() then closes the space they used.
void QXCollectionInspector::setPageButton(std::shared_ptr<platform::SegmentedControl> control) {
    if (m_pageButton == control)
        return;
    if (m_pageButton)
        m_pageButton->removeFromSuperview();
    m_pageButton = std::move(control);
    if (m_pageButton) {
        m_pageButton->setAction("pageAction:");
        m_pageButton->setTarget(m_pager);
        m_view->addSubview(m_pageButton);
    }
    tile();
}

// The chooser is as tall as its content: one page row, the buttons beside its middle, the page dots centred under it.
void QXCollectionInspector::tile() {
    // With content 96 high and four pages, the scroll view keeps its top at 22, the 30 high
    // buttons go to 22 + 33 = 55, the dots are 48 wide at x 136 - 24 = 112 and y 120, and the view
    // becomes 134 high.
    const platform::Rect scroll = m_scrollView->frame();
    const double height = contentView() ? contentView()->frame().height() : scroll.height();
    m_scrollView->setFrame({scroll.minX(), scroll.minY(), scroll.width(), height});
    for (const auto& button : {m_leftButton, m_rightButton})
        button->setFrameOrigin({button->frame().minX(), scroll.minY() + (height - button->frame().height()) / 2});
    double bottom = scroll.minY() + height;
    if (m_pageButton) {
        const double width = double(numberOfPages()) * PageDotWidth;
        m_pageButton->setFrame({scroll.midX() - width / 2, bottom + PageDotGap, width, PageDotHeight});
        bottom += PageDotGap + PageDotHeight;
    }
    m_view->setFrameSize({m_view->frame().width(), bottom + 4});
    updatePageButton();
}

void QXCollectionInspector::updatePageButton() {
    if (!m_pageButton)
        return;
    const int64_t pages = numberOfPages();
    // The segments are set up again only when the number of pages has changed; the selection is
    // refreshed each time.
    if (m_pageButton->segmentCount() != pages) {
        m_pageButton->setSegmentCount(pages);
        for (int64_t i = 0; i < pages; ++i)
            m_pageButton->setWidthForSegment(PageDotWidth, i);
    }
    m_pageButton->setSelectedSegment(pages > 0 ? currentPage() : -1);
}

int64_t QXCollectionInspector::numberOfPages() const {
    const double page = m_scrollView->contentView().bounds().width();
    if (!contentView())
        return 0;
    if (!(page > 0))
        return 1;
    // The holder is already a whole number of pages wide, so rounding only absorbs floating-point
    // error: 696 / 232 gives 3.
    return std::max<int64_t>(1, std::llround(contentView()->frame().width() / page));
}

int64_t QXCollectionInspector::currentPage() const {
    const platform::Rect visible = m_scrollView->contentView().bounds();
    if (!(visible.width() > 0))
        return 0;
    // The nearest page counts as current: with pages 232 wide, x 100 is still page 0 and x 120 is
    // page 1. The clamp keeps the result a valid dot index.
    return std::clamp<int64_t>(std::llround(visible.minX() / visible.width()), 0,
                               std::max<int64_t>(0, numberOfPages() - 1));
}

double QXCollectionInspector::pagedWidth(double contentWidth, double pageWidth) {
    if (!(pageWidth > 0))
        return contentWidth;
    // Rounds up to full pages: 500 on pages of 232 becomes 3 * 232 = 696, while 464 stays as it
    // is.
    return std::ceil(contentWidth / pageWidth) * pageWidth;
}

// Here pages is a signed step, not a count. From x 232 a step of -1 gives 0, and from x 0 it would
// give -232, which is held at 0.
double QXCollectionInspector::pagedOrigin(double x, double pageWidth, int64_t pages) {
    return std::max(0.0, double(pages) * pageWidth + x);
}

std::shared_ptr<platform::View> QXCollectionInspector::constructPages(const std::shared_ptr<platform::View>& view) {
    auto holder = std::make_shared<platform::View>(view->frame());
    holder->addSubview(view);
    view->setFrameOrigin({7, 0});
    // The marking methods need the Matrix itself, and the holder is a plain view, so the given
    // view is remembered separately.
    m_document = view;
    const double page = m_scrollView->contentView().bounds().width();
    // The padding lets the last page scroll fully into place even when the content fills only part
    // of it.
    holder->setFrameSize({pagedWidth(holder->frame().width(), page), holder->frame().height()});
    return holder;
}

void QXCollectionInspector::navigateAction(platform::UserInterfaceItem* sender) {
    if (!sender)
        return;
    const platform::Rect visible = m_scrollView->contentView().documentVisibleRect();
    // The step starts from the present position, not from a page boundary: with pages 232 wide, x
    // 100 moves to 332.
    scrollToX(pagedOrigin(visible.origin.x, visible.width(), sender->tag()));
}

void QXCollectionInspector::pageAction(platform::UserInterfaceItem* sender) {
    auto* control = dynamic_cast<platform::SegmentedControl*>(sender);
    // A negative segment means that no dot is selected, so there is no page to go to.
    if (!control || control->selectedSegment() < 0)
        return;
    scrollToX(double(control->selectedSegment()) * m_scrollView->contentView().bounds().width());
}

void QXCollectionInspector::scrollToX(double x) {
    auto& clip = m_scrollView->contentView();
    // Only x changes; the vertical position is passed back as it was.
    clip.scrollToPoint({x, clip.documentVisibleRect().origin.y});
    m_scrollView->reflectScrolledClipView(clip);
    // Without this the arrow buttons would move the pages and leave the old dot selected.
    updatePageButton();
}
