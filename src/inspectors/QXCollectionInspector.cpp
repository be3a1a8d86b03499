#include "inspectors/QXCollectionInspector.h"

#include "platform/ui/Button.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

QXCollectionInspector::QXCollectionInspector() {
    m_view = std::make_shared<platform::View>(platform::Rect{0, 0, 272, 120});
    m_view->setFlipped(true);
    m_title = platform::TextField::labelWithString({});
    m_title->setFrame({8, 2, 200, 18});
    m_view->addSubview(m_title);
    m_scrollView = std::make_shared<platform::ScrollView>(platform::Rect{20, 22, 232, 96});
    m_view->addSubview(m_scrollView);
    m_leftButton = platform::Button::buttonWithTitle("<", "navigateAction:");
    m_leftButton->setFrame({0, 50, 20, 30});
    m_leftButton->setTag(-1);
    m_rightButton = platform::Button::buttonWithTitle(">", "navigateAction:");
    m_rightButton->setFrame({252, 50, 20, 30});
    m_rightButton->setTag(1);
    // The page buttons reach this chooser through a responder of its own: the chooser is not in any window's
    // responder chain.
    m_pager = std::make_shared<platform::Responder>();
    for (auto* responder : {static_cast<platform::Responder*>(this), m_pager.get()}) {
        responder->setActionHandler("navigateAction:",
                                    [this](platform::UserInterfaceItem* sender) { navigateAction(sender); });
        responder->setActionHandler("pageAction:", [](platform::UserInterfaceItem*) {});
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

platform::View* QXCollectionInspector::contentView() const {
    return m_scrollView->documentView();
}

void QXCollectionInspector::setContentView(const std::shared_ptr<platform::View>& view) {
    auto holder = constructPages(view);
    // The chooser is as tall as its content: one page row, the buttons beside its middle.
    const double height = holder->frame().height();
    platform::Rect scroll = m_scrollView->frame();
    m_scrollView->setFrame({scroll.minX(), scroll.minY(), scroll.width(), height});
    for (const auto& button : {m_leftButton, m_rightButton})
        button->setFrameOrigin({button->frame().minX(), scroll.minY() + (height - button->frame().height()) / 2});
    m_view->setFrameSize({m_view->frame().width(), scroll.minY() + height + 4});
    m_scrollView->setDocumentView(holder);
}

double QXCollectionInspector::pagedWidth(double contentWidth, double pageWidth) {
    if (!(pageWidth > 0))
        return contentWidth;
    return std::ceil(contentWidth / pageWidth) * pageWidth;
}

double QXCollectionInspector::pagedOrigin(double x, double pageWidth, int64_t pages) {
    return std::max(0.0, double(pages) * pageWidth + x);
}

std::shared_ptr<platform::View> QXCollectionInspector::constructPages(const std::shared_ptr<platform::View>& view) {
    auto holder = std::make_shared<platform::View>(view->frame());
    holder->addSubview(view);
    view->setFrameOrigin({7, 0});
    m_document = view;
    const double page = m_scrollView->contentView().bounds().width();
    holder->setFrameSize({pagedWidth(holder->frame().width(), page), holder->frame().height()});
    return holder;
}

void QXCollectionInspector::navigateAction(platform::UserInterfaceItem* sender) {
    if (!sender)
        return;
    auto& clip = m_scrollView->contentView();
    const platform::Rect visible = clip.documentVisibleRect();
    clip.scrollToPoint({pagedOrigin(visible.origin.x, visible.width(), sender->tag()), visible.origin.y});
    m_scrollView->reflectScrolledClipView(clip);
}
