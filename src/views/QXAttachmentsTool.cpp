#include "views/QXAttachmentsTool.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "utilities/QXPopoverController.h"
#include "views/QXAttachmentsMatrix.h"
#include "views/QXBalloonCell.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"
#include "views/QXOutlineMapView.h"
#include "views/QXScalingScrollView.h"
#include "views/QXWindowControlling.h"

#include <algorithm>

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

// The popover tells the tool when it closed by itself (its window lost the keyboard to another program).
class AttachmentsPopoverController : public QXPopoverController {
public:
    std::function<void()> didClose;
    void popoverDidClose(platform::Popover& popover) override {
        QXPopoverController::popoverDidClose(popover);
        if (auto call = std::move(didClose))
            call();
    }
};

platform::View* attachmentsViewOf(QXLayoutContext* context) {
    return context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
}

// The window that shows the view.
QXMapViewHost* attachmentsHostOf(platform::View* view) {
    if (auto* map = dynamic_cast<QXMindMapView*>(view))
        return map->host();
    if (auto* outline = dynamic_cast<QXOutlineMapView*>(view))
        return outline->controller() ? outline->controller()->mapViewHost() : nullptr;
    return nullptr;
}

// A long list scrolls inside a popover that stays on small screens.
constexpr double MaximumListHeight = QXPopoverController::MaximumHeightOnSmallScreens - 8;

} // namespace

QXAttachmentsTool::QXAttachmentsTool() : QXTool("QXAttachmentsTool") {
    setActionHandler("executeAttachment:", [this](platform::UserInterfaceItem* sender) { executeAttachment(sender); });
    setActionHandler("editAttachment:", [this](platform::UserInterfaceItem* sender) { editAttachment(sender); });
    setActionHandler("copyAttachment:", [this](platform::UserInterfaceItem* sender) { copyAttachment(sender); });
    setActionHandler("removeAttachment:", [this](platform::UserInterfaceItem* sender) { removeAttachment(sender); });
}

QXAttachmentsTool::~QXAttachmentsTool() {
    if (auto* controller = dynamic_cast<AttachmentsPopoverController*>(m_popoverController.get()))
        controller->didClose = nullptr;
}

std::shared_ptr<void> QXAttachmentsTool::editedObject() const {
    return m_node;
}

void QXAttachmentsTool::setEditedObject(std::shared_ptr<void> object) {
    if (!object) {
        // The manager hands back a tool that refused to become current: it lets go of the branch.
        stopObserving();
        m_node.reset();
        m_highlightNode.reset();
        return;
    }
    auto node = std::static_pointer_cast<QXNode>(object);
    m_highlightNode.reset();
    if (!node->isBranch() && node->isReference())
        if (auto* parent = node->parentNode(); parent && parent->isBranch()) {
            m_highlightNode = std::static_pointer_cast<QXReferenceNode>(node);
            node = parent->shared_from_this();
        }
    PLATFORM_PARAMETER_ASSERT(node->isBranch());
    PLATFORM_PARAMETER_ASSERT(!m_node);
    m_node = std::static_pointer_cast<QXBranchNode>(node);
    m_node->addObserver(std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this)));
    m_observing = true;
}

QXMapViewHost* QXAttachmentsTool::host() const {
    return attachmentsHostOf(attachmentsViewOf(context()));
}

bool QXAttachmentsTool::isPopoverShown() const {
    return m_popoverController && m_popoverController->popover() && m_popoverController->popover()->isShown();
}

bool QXAttachmentsTool::activateTool() {
    QXLayoutContext* ctx = context();
    if (!ctx || (ctx->documentNode() && ctx->documentNode()->isStyleTemplate()))
        return false;
    if (m_node && m_node->allReferences().empty())
        return false;
    if (!QXTool::activateTool())
        return false;
    if (platform::View* view = attachmentsViewOf(ctx))
        if (auto* scroll = dynamic_cast<QXScalingScrollView*>(view->enclosingScrollView())) {
            std::weak_ptr<QXTool> weak = weak_from_this();
            platform::NotificationCenter::defaultCenter().addObserver(
                this, QXScalingScrollViewReflectScrolledClipViewNotification, scroll,
                [weak](const platform::Notification&) {
                    if (auto tool = std::static_pointer_cast<QXAttachmentsTool>(weak.lock()))
                        tool->documentViewWasScrolled();
                });
            m_scrollObserved = true;
        }
    if (m_node)
        installAttachmentsView();
    return true;
}

void QXAttachmentsTool::startWithEvent(const Event& event) {
    auto keep = shared_from_this();
    QXLayoutContext* ctx = context();
    if (!m_node && ctx && event.window())
        if (QXBranchNode* under = ctx->branchNodeAtPoint(ctx->view()->convertPointFromWindow(event.locationInWindow())))
            setEditedObject(under->shared_from_this());
    if (!m_node || m_node->allReferences().empty()) {
        discardTool();
        return;
    }
    if (!m_attachmentsView)
        installAttachmentsView();
}

std::shared_ptr<platform::Menu> QXAttachmentsTool::makeRowMenu() {
    auto menu = std::make_shared<platform::Menu>();
    auto self = std::shared_ptr<platform::Responder>(shared_from_this(), static_cast<platform::Responder*>(this));
    auto add = [&](const char* title, const char* action) {
        menu->addItemWithTitle(platform::localizedString(title), action)->setTarget(self);
    };
    add("Delete", "removeAttachment:");
    menu->addItem(platform::MenuItem::separatorItem());
    add("Copy", "copyAttachment:");
    menu->addItem(platform::MenuItem::separatorItem());
    add("Execute", "executeAttachment:");
    add("Edit...", "editAttachment:");
    return menu;
}

void QXAttachmentsTool::fillRows() {
    m_rowReferences = m_node ? m_node->allReferences() : std::vector<std::shared_ptr<QXReferenceNode>>();
    m_matrixView->renewRowsColumns(0, 1);
    m_matrixView->renewRowsColumns(int64_t(m_rowReferences.size()), 1);
    for (size_t row = 0; row < m_rowReferences.size(); ++row) {
        QXReferenceNode& reference = *m_rowReferences[row];
        auto cell = m_matrixView->cellAtRowColumn(int64_t(row), 0);
        const std::string title = reference.title();
        cell->setTitle(title.empty() ? QXReferenceNode::defaultTitle() : title);
        std::optional<platform::Image> icon = platform::Image::named(reference.referenceIcon());
        // Kinds without a picture of their own share the plain reference icon.
        if (!icon)
            icon = platform::Image::named("object_nolink");
        if (icon)
            icon->setSize({16, 16});
        cell->setImage(icon);
        cell->setRepresentedObject(reference.uniqueId());
    }
}

void QXAttachmentsTool::installAttachmentsView() {
    QXLayoutContext* ctx = context();
    platform::View* view = attachmentsViewOf(ctx);
    if (!ctx || !view || !m_node)
        return;
    ctx->performLayoutIfNeeded();
    if (auto* outline = dynamic_cast<QXOutlineMapView*>(view)) {
        Rect row = outline->rectOfRow(outline->rowForBranch(m_node.get()));
        const int64_t column = outline->columnWithIdentifier(QXOutlineColumnAttachment);
        if (column >= 0)
            row = row.intersection(outline->rectOfColumn(column));
        m_activationPoint = {row.maxX(), row.minY()};
    } else if (QXBranchCell* cell = ctx->branchCellForNode(m_node.get()); cell && cell->attachmentsCell()) {
        QXLayoutCell* indicator = cell->attachmentsCell();
        const Rect b = indicator->bounds();
        m_activationPoint = ctx->convertPointFromCell({b.minX() + b.width(), b.minY() + b.height()}, indicator);
    }

    auto prototype = std::make_shared<QXBalloonCell>();
    prototype->setButtonType(platform::ButtonType::MomentaryChange);
    prototype->setBezelStyle(platform::BezelStyle::RegularSquare);
    prototype->setBordered(false);

    m_matrixView = std::make_shared<QXAttachmentsMatrix>(Rect{0, 0, RowWidth, RowHeight}, platform::MatrixMode::List,
                                                         prototype, 0, 1);
    m_matrixView->setAllowsEmptySelection(false);
    m_matrixView->setCellSize({RowWidth, RowHeight});
    m_matrixView->setIntercellSpacing({0, 0});
    m_matrixView->setAction("executeAttachment:");
    m_matrixView->setTarget(std::shared_ptr<platform::Responder>(shared_from_this(), this));
    m_matrixView->setMenu(makeRowMenu());
    fillRows();
    m_matrixView->sizeToCells();
    m_matrixView->deselectAllCells();
    if (auto highlight = m_highlightNode.lock()) {
        auto at = std::find(m_rowReferences.begin(), m_rowReferences.end(), highlight);
        if (at != m_rowReferences.end())
            m_matrixView->selectCellAtRowColumn(at - m_rowReferences.begin(), 0);
    }

    const Rect matrix = m_matrixView->frame();
    m_attachmentsView = std::make_shared<platform::ScrollView>(
        Rect{0, 0, matrix.width(), std::min(matrix.height() + 2, MaximumListHeight)});
    m_attachmentsView->setHasHorizontalScroller(false);
    m_attachmentsView->setHasVerticalScroller(true);
    m_attachmentsView->setAutohidesScrollers(true);
    m_attachmentsView->setDocumentView(m_matrixView);
    m_attachmentsView->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);

    if (!m_popoverController) {
        auto controller = std::make_shared<AttachmentsPopoverController>();
        std::weak_ptr<QXTool> weak = weak_from_this();
        controller->didClose = [weak] {
            // Closed from outside the tool: the tool ends once the popover has finished closing.
            platform::RunLoop::main().performAfterDelay(
                nullptr,
                [weak] {
                    if (auto tool = weak.lock(); tool && tool->isActive())
                        tool->discardTool();
                },
                0);
        };
        controller->setPreferedPosition(platform::RectEdge::MaxX);
        const Rect list = m_attachmentsView->frame();
        auto content = std::make_shared<platform::View>(Rect{0, 0, list.width() + 4, list.height() + 4});
        m_attachmentsView->setFrameOrigin({2, 2});
        content->addSubview(m_attachmentsView);
        controller->setView(content);
        m_popoverController = controller;
    }
    m_popoverController->showWithPositioningView(*view, {m_activationPoint, {1, 1}});
}

void QXAttachmentsTool::reloadReferences() {
    if (!m_node || !m_matrixView)
        return;
    if (m_node->allReferences().empty()) {
        discardTool();
        return;
    }
    fillRows();
    m_matrixView->deselectAllCells();
}

void QXAttachmentsTool::adjustPopover() {
    if (!m_matrixView || !m_attachmentsView)
        return;
    m_matrixView->sizeToCells();
    const Rect matrix = m_matrixView->frame();
    m_attachmentsView->setFrame({2, 1, matrix.width(), std::min(matrix.height() + 2, MaximumListHeight)});
    const platform::Size size = {m_attachmentsView->frame().width() + 2, m_attachmentsView->frame().height() + 4};
    if (m_popoverController) {
        if (const auto& content = m_popoverController->view())
            content->setFrameSize(size);
        if (auto* popover = m_popoverController->popover())
            popover->setContentSize(size);
    }
    m_attachmentsView->setNeedsDisplay(true);
}

std::shared_ptr<QXReferenceNode> QXAttachmentsTool::selectedReference() const {
    if (!m_matrixView)
        return nullptr;
    const int64_t row = m_matrixView->selectedRow();
    return row >= 0 && size_t(row) < m_rowReferences.size() ? m_rowReferences[size_t(row)] : nullptr;
}

void QXAttachmentsTool::selectBranch() {
    if (m_node && context())
        context()->setSelection(QXSelection::selectionWithNode(m_node));
}

void QXAttachmentsTool::executeAttachment(platform::UserInterfaceItem* /*sender*/) {
    auto keep = shared_from_this();
    auto reference = selectedReference();

    if (!reference)
        return;
    selectBranch();
    platform::View* view = attachmentsViewOf(context());
    std::weak_ptr<platform::View> weakView = view ? view->weak_from_this() : std::weak_ptr<platform::View>();
    // After the popover has closed: opening may ask the user first.
    platform::RunLoop::main().performAfterDelay(
        nullptr,
        [weakView, reference] {
            auto shown = weakView.lock();
            QXMapViewHost* window = attachmentsHostOf(shown.get());
            if (window && reference->documentNode())
                window->executeReference(reference);
        },
        0);
    discardTool();
}

void QXAttachmentsTool::editAttachment(platform::UserInterfaceItem* /*sender*/) {
    auto keep = shared_from_this();
    auto reference = selectedReference();
    if (!reference)
        return;
    selectBranch();
    if (QXMapViewHost* window = host())
        window->showReferenceInInspector(reference);
    discardTool();
}

void QXAttachmentsTool::copyAttachment(platform::UserInterfaceItem* /*sender*/) {
    auto reference = selectedReference();
    if (!reference)
        return;
    if (QXMapViewHost* window = host())
        window->copyReference(reference);
}

void QXAttachmentsTool::removeAttachment(platform::UserInterfaceItem* /*sender*/) {
    auto keep = shared_from_this();
    auto reference = selectedReference();
    if (!reference || !m_node)
        return;
    m_node->removeReference(reference);
    reloadReferences();
    adjustPopover();
}

bool QXAttachmentsTool::onSendEvent(const Event& event) {
    if (event.type() == EventType::KeyDown) {
        if (event.keyCode() != platform::keycode::Escape)
            return false;
        auto keep = shared_from_this();
        discardTool();
        return true;
    }
    if (event.type() != EventType::LeftMouseDown && event.type() != EventType::RightMouseDown &&
        event.type() != EventType::OtherMouseDown)
        return false;
    auto keep = shared_from_this();
    if (m_attachmentsView && m_attachmentsView->window() && event.window() == m_attachmentsView->window()) {
        const Point at = m_attachmentsView->convertPointFromView(event.locationInWindow(), nullptr);
        if (m_attachmentsView->bounds().contains(at)) {
            m_attachmentsView->setNeedsDisplay(true);
            return false;
        }
    }
    discardTool();
    return false;
}

void QXAttachmentsTool::documentViewWasScrolled() {
    auto keep = shared_from_this();
    discardTool();
}

void QXAttachmentsTool::stopObserving() {
    if (m_observing && m_node)
        m_node->removeObserver(this);
    m_observing = false;
    if (m_scrollObserved)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_scrollObserved = false;
}

void QXAttachmentsTool::discardTool() {
    if (m_discarding)
        return;
    auto keep = shared_from_this();
    m_discarding = true;
    stopObserving();
    m_node.reset();
    m_highlightNode.reset();
    m_rowReferences.clear();
    if (auto list = std::move(m_attachmentsView))
        list->removeFromSuperview();
    m_matrixView.reset();
    if (auto controller = std::move(m_popoverController)) {
        if (auto* own = dynamic_cast<AttachmentsPopoverController*>(controller.get()))
            own->didClose = nullptr;
        controller->close();
    }
    QXTool::discardTool();
    m_discarding = false;
}

void QXAttachmentsTool::notifiedOfNodeDetach(QXNode* node) {
    if (m_node && node == m_node.get()) {
        auto keep = shared_from_this();
        discardTool();
    }
}

void QXAttachmentsTool::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& /*property*/) {
    if (!m_node || node != m_node.get())
        return;
    auto keep = shared_from_this();
    reloadReferences();
    adjustPopover();
}

void QXAttachmentsTool::notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* /*context*/,
                                                                  const QXSelection& selection) {
    if (m_node && !selection.containsNode(m_node.get())) {
        auto keep = shared_from_this();
        discardTool();
    }
}
