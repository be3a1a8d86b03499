/*
 * Picks and pops up the context menu for what lies under the pointer, in a map or an outline.
 * startWithEvent calls menuForEvent, which finds the view, converts the click to its coordinates,
 * chooses a menu by the kind of node and puts spelling items on top when a misspelt word was hit.
 * The view must be known before a menu is chosen, since the choice depends on it. The click point
 * is kept because a correction finds its cell again from it.
 */
#include "views/QXContextMenuTool.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXSpellChecker.h"
#include "canvas/QXTextCell.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"
#include "views/QXOutlineMapView.h"

using platform::Menu;
using platform::MenuItem;
using platform::Point;

namespace {

constexpr size_t MaximumGuesses = 12;

// The submenu that lists a branch's icons: inside the item tagged 1000, the item tagged 2000.
Menu* iconsSubmenu(Menu& menu) {
    // Either level may be missing from a menu; the result is then null and branchMenu adds no icon
    // items.
    auto outer = menu.itemWithTag(1000);
    auto* first = outer ? outer->submenu().get() : nullptr;
    auto inner = first ? first->itemWithTag(2000) : nullptr;
    return inner ? inner->submenu().get() : nullptr;
}

// The view clicked: the context's own, or the outline under the click, which shows the context's branches as rows
// without drawing its cells.
platform::View* clickedView(QXLayoutContext& context, const platform::Event& event) {
    if (auto* view = dynamic_cast<platform::View*>(context.view()))
        return view;
    platform::Window* window = event.window();
    platform::View* hit = window && window->contentView() ? window->contentView()->hitTest(event.locationInWindow())
                                                          : nullptr;
    // Only an outline that shows this very context counts; the search passes any other view on its
    // way up.
    for (; hit; hit = hit->superview())
        if (auto* outline = dynamic_cast<QXOutlineMapView*>(hit); outline && outline->layoutContext() == &context)
            return outline;
    return nullptr;
}

} // namespace

QXContextMenuTool::QXContextMenuTool() : QXTool("QXContextMenuTool") {
    setActionHandler("correctSpelling:", [this](platform::UserInterfaceItem* sender) {
        if (auto* item = dynamic_cast<MenuItem*>(sender))
            correctSpelling(*item);
    });
    setActionHandler("ignoreSpelling:", [this](platform::UserInterfaceItem* sender) {
        if (auto* item = dynamic_cast<MenuItem*>(sender))
            ignoreSpelling(*item);
    });
    // Does nothing, but gives the line that reports no guesses an action like the other items.
    setActionHandler("invalidSpelling:", [](platform::UserInterfaceItem*) {});
}

QXContextMenuTool::~QXContextMenuTool() = default;

void QXContextMenuTool::discardTool() {
    auto keep = shared_from_this();
    m_menu.reset();
    m_view = nullptr;
    QXTool::discardTool();
}

std::shared_ptr<Menu> QXContextMenuTool::menuNamed(const std::string& name) {
    // Only a mind map view can supply a host with menus of its own; an outline, or a map without a
    // host, gets the default menus.
    auto* view = dynamic_cast<QXMindMapView*>(m_view);
    QXMapViewHost* host = view ? view->host() : nullptr;
    return host ? host->contextMenuNamed(name) : QXMapViewHost::defaultContextMenuNamed(name);
}

std::shared_ptr<Menu> QXContextMenuTool::branchMenu(QXBranchNode* branch) {
    const bool outline = dynamic_cast<QXOutlineMapView*>(m_view) != nullptr;
    // A branch of level 0 gets the root menu in the outline too, and no icon items.
    if (branch->level() < 1)
        return menuNamed("rootMenu");
    auto menu = menuNamed(outline ? "outlineContextMenu" : "branchMenu");
    if (!menu || branch->icons().empty())
        return menu;
    // The icon items belong to this click's branch, so they go into a copy and the named menu
    // stays as it was.
    menu = menu->copy();
    if (Menu* icons = iconsSubmenu(*menu))
        for (size_t i = 0; i < branch->icons().size(); ++i) {
            auto item = icons->addItemWithTitle("", "removeIcon:");
            // The tag is the icon's index in the branch: three icons give the tags 0, 1 and 2.
            item->setTag(int64_t(i));
        }
    return menu;
}

std::shared_ptr<Menu> QXContextMenuTool::makeSpellingMenu(const std::shared_ptr<Menu>& menu, QXTextCell* cell) {
    if (!menu || !cell || !context())
        return menu;
    // The click is converted to the cell's coordinates first. Without a misspelt word there, the
    // menu comes back as it is, uncopied.
    auto word = cell->misspellWordAtPoint(context()->convertPointToCell(m_clickPoint, cell));
    if (!word)
        return menu;
    auto copy = menu->copy();
    // The items name this tool as their target, so their actions reach the handlers set in the
    // constructor.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    std::vector<std::shared_ptr<MenuItem>> top;
    auto guesses = context()->spellChecker().guessesForWord(*word);
    // Of 20 guesses the first 12 stay; with the ignore item and two separators that makes 15 items
    // above the usual menu.
    if (guesses.size() > MaximumGuesses)
        guesses.resize(MaximumGuesses);
    for (const auto& guess : guesses) {
        auto item = std::make_shared<MenuItem>(guess, "correctSpelling:");
        item->setTarget(self);
        top.push_back(item);
    }
    if (guesses.empty()) {
        auto item = std::make_shared<MenuItem>(platform::localizedString("No Guesses Found"), "invalidSpelling:");
        item->setTarget(self);
        top.push_back(item);
    }
    top.push_back(MenuItem::separatorItem());
    auto ignore = std::make_shared<MenuItem>(platform::localizedString("Ignore Spelling"), "ignoreSpelling:");
    ignore->setTarget(self);
    // The word travels with the item, so ignoreSpelling need not look it up again; a correction
    // carries its guess as the title.
    ignore->setRepresentedObject(platform::PropertyValue(*word));
    top.push_back(ignore);
    top.push_back(MenuItem::separatorItem());
    // Inserting at rising indexes keeps the order of the list and pushes the menu's own items
    // down.
    for (size_t i = 0; i < top.size(); ++i)
        copy->insertItemAtIndex(top[i], int64_t(i));
    return copy;
}

std::shared_ptr<Menu> QXContextMenuTool::menuForEvent(const platform::Event& event) {
    QXLayoutContext* ctx = context();
    // Set before any menu is chosen, because menuNamed and branchMenu read m_view.
    m_view = ctx ? clickedView(*ctx, event) : nullptr;
    platform::View* view = m_view;
    if (!ctx || !view || !ctx->documentNode() || ctx->documentNode()->isStyleTemplate())
        return nullptr;
    m_clickPoint = view->convertPointFromView(event.locationInWindow(), nullptr);
    std::shared_ptr<QXNode> node;
    auto* outline = dynamic_cast<QXOutlineMapView*>(view);
    // An outline's rows are not its context's cells.
    if (QXNode* hit = outline ? nullptr : ctx->nodeAtPoint(m_clickPoint))
        node = hit->shared_from_this();
    // The row is -1 when the view is no outline or no row was hit; the node then stays as it was.
    // A row that was hit is selected before its menu opens.
    if (const int64_t row = outline ? outline->rowAtPoint(m_clickPoint) : -1; row >= 0) {
        outline->selectRowIndexes({row}, false);
        if (QXBranchNode* branch = outline->branchAtRow(row))
            node = branch->shared_from_this();
    }
    std::shared_ptr<Menu> menu;
    // A comment attached to a branch thus opens the branch's menu, while a floating one goes on to
    // the attachment menu below.
    if (node && (node->isPicture() || node->isComment()) && node->parentNode() && node->parentNode()->isBranch())
        node = node->parentNode()->shared_from_this(); // a branch's picture or comment stands for its branch
    if (node && node->isPicture()) {
        menu = menuNamed("attachmentMenu");
    } else if (node && node->isComment()) {
        menu = makeSpellingMenu(menuNamed("attachmentMenu"), ctx->textCellAtPoint(m_clickPoint));
    } else if (node && node->isConnection()) {
        menu = menuNamed("attachmentMenu");
    } else if (node && node->isBranch()) {
        menu = branchMenu(static_cast<QXBranchNode*>(node.get()));
        if (!outline)
            menu = makeSpellingMenu(menu, ctx->textCellAtPoint(m_clickPoint));
    } else {
        // A click on empty ground stands for the document itself.
        node = ctx->documentNode()->shared_from_this();
        menu = menuNamed("documentMenu");
    }
    // A node already in the selection leaves it alone, so the menu can act on several nodes: with
    // A and B selected, a click on B keeps both, while one on C selects C alone. Without a menu
    // the selection does not change.
    if (menu && !(ctx->selection() && ctx->selection()->containsNode(node.get())))
        ctx->setSelection(QXSelection::selectionWithNode(node));
    return menu;
}

void QXContextMenuTool::startWithEvent(const platform::Event& event) {
    auto keep = shared_from_this();
    m_menu = menuForEvent(event);
    // The event's own window comes first, then that of the clicked view; without a menu or a
    // window the tool ends at once.
    platform::Window* window = event.window() ? event.window() : m_view ? m_view->window() : nullptr;
    if (!m_menu || !window) {
        discardTool();
        return;
    }
    // An action may end the tool and reset m_menu before the pop-up call returns; the local
    // reference keeps the menu alive until then.
    auto menu = m_menu;
    platform::popUpContextMenu(*menu, *window, event.locationInWindow());
    // The tool may already have been ended while the menu was up.
    if (isActive())
        discardTool();
}

bool QXContextMenuTool::onSendEvent(const platform::Event& event) {
    // Without a menu the tool has nothing to wait for, so it ends and lets the event pass; with
    // one, it claims only Escape.
    if (!m_menu) {
        discardTool();
        return false;
    }
    if (event.type() == platform::EventType::KeyDown && event.keyCode() == platform::keycode::Escape) {
        discardTool();
        return true;
    }
    return false;
}

void QXContextMenuTool::correctSpelling(MenuItem& item) {
    QXLayoutContext* ctx = context();
    if (!ctx)
        return;
    QXTextCell* cell = nullptr;
    // A branch's title cell comes first. Any other node, such as a floating comment, counts only
    // if its cell is a text cell; otherwise nothing is corrected.
    if (QXBranchCell* branch = ctx->branchCellAtPoint(m_clickPoint))
        cell = branch->titleCell();
    else if (QXNode* node = ctx->nodeAtPoint(m_clickPoint))
        cell = dynamic_cast<QXTextCell*>(ctx->cellForNode(node));
    if (cell)
        cell->correctSpellingAtPoint(item.title(), ctx->convertPointToCell(m_clickPoint, cell));
}

void QXContextMenuTool::ignoreSpelling(MenuItem& item) {
    QXLayoutContext* ctx = context();
    const std::string& word = item.representedObject().stringValue();
    if (!ctx || !ctx->documentNode() || word.empty())
        return;
    // The word is ignored under this document's spelling tag; the reload then lets the context
    // show its text anew.
    ctx->spellChecker().ignoreWord(word, ctx->documentNode()->spellDocumentTag());
    ctx->postReload();
}
