/*
 * Feeds two outlines in a split view, one of captured sources and one of open documents and target
 * kinds, and keeps the user's choice of source, document window and kind. Rows are bare pointers
 * (string constants, entries of a number table, source items, documents), so each callback tells
 * them apart by address before casting. Selection changes go through the setters, which drop
 * cached row lists and post a notification. reload() is the meeting point: it fills in missing
 * choices, corrects the kind and rebuilds both outlines. The view is built on first request, and
 * the choices work without it.
 */
#include "media/QXCaptureCoordinator.h"

#include "document/QXDocument.h"
#include "media/QXCaptureController.h"
#include "media/QXCaptureTarget.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Cell.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <algorithm>

namespace {

// The addresses of these constants serve as the outline items of the two group rows, while their
// text is the localization key shown for the row.
constexpr const char kImageGroup[] = "image";
constexpr const char kTextGroup[] = "text";
// Kind rows are these numbers.
const int kKinds[6] = {0, 1, 2, 3, 4, 5};

std::string coordinatorLocalized(const std::string& key) {
    return platform::localizedString(key, "Capture_Localizable");
}

// The cast only fits the constant to the untyped item pointer; the rows are compared and read, not
// written through.
platform::OutlineItem coordinatorItemOf(const char* key) {
    return const_cast<char*>(key);
}

// Maps a group back to the constant's address. The group list is rebuilt whenever its cache is
// dropped, so a pointer into the list would not be a lasting row identity, but this one is the
// same after each rebuild.
template <typename Group> platform::OutlineItem groupItem(const Group& group) {
    return coordinatorItemOf(group.key == kImageGroup ? kImageGroup : kTextGroup);
}

} // namespace

QXCaptureCoordinator::QXCaptureCoordinator() = default;

// The observers and the delayed reload capture this object, so both are withdrawn here. The
// outlines are shared and may outlive it, hence their raw data source and delegate pointers are
// cleared. One test covers both outlines because makeView creates them together.
QXCaptureCoordinator::~QXCaptureCoordinator() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (m_sourcesView) {
        m_sourcesView->setOutlineDataSource(nullptr);
        m_sourcesView->setOutlineDelegate(nullptr);
        m_targetsView->setOutlineDataSource(nullptr);
        m_targetsView->setOutlineDelegate(nullptr);
    }
}

namespace {

// The targets outline: a click on a kind row acts as its check box.
class QXCaptureTargetsView : public platform::OutlineView {
public:
    QXCaptureTargetsView(platform::Rect frame, QXCaptureCoordinator& coordinator)
        : OutlineView(frame), m_coordinator(coordinator) {}
    void mouseDown(const platform::Event& event) override {
        int64_t row = rowAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
        auto* item = static_cast<const int*>(itemAtRow(row));
        // The item must point into kKinds before it is read as a number, since document and group
        // rows are pointers to other types. Returning here keeps a kind click away from the
        // outline's own row handling.
        if (row >= 0 && item >= kKinds && item < kKinds + 6) {
            m_coordinator.targetAction(*item);
            return;
        }
        OutlineView::mouseDown(event);
        // The base class has handled the press by now, so a selection it made is already in place
        // when doubleClick asks for the selected window.
        if (event.clickCount() == 2)
            m_coordinator.doubleClick();
    }
    // The check boxes are subviews, not cells, so they do not follow the rows by themselves and
    // are placed again after each layout.
    void tile() override {
        OutlineView::tile();
        m_coordinator.placeKindChecks();
    }

private:
    QXCaptureCoordinator& m_coordinator;
};

} // namespace

// Builds the split view, both outlines and the six check boxes. It uses shared_from_this, so the
// coordinator must already be owned by a shared_ptr when the view is first asked for; the
// constructor is too early.
void QXCaptureCoordinator::makeView() {
    using platform::View;
    const platform::Rect frame(0, 0, 220, 400);
    m_view = std::make_shared<View>(frame);
    m_view->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    auto split = std::make_shared<platform::SplitView>(frame);
    split->setDividerStyle(platform::SplitViewDividerStyle::Thin);
    split->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    split->setDelegate(this);
    // The members are set before the outlines ask their data source, which tells them apart by them.
    m_sourcesView = std::make_shared<platform::OutlineView>(frame);
    m_targetsView = std::make_shared<QXCaptureTargetsView>(frame, *this);
    // Both outlines get the same set-up and this object as data source and delegate. The column is
    // added before the data source is set, so rows have a column from the first question on.
    auto makeOutline = [&](const std::shared_ptr<platform::OutlineView>& outline) {
        auto column = std::make_shared<platform::TableColumn>("name", frame.width() - 4);
        column->setEditable(false);
        outline->addTableColumn(column);
        outline->setOutlineTableColumn(column.get());
        outline->setHeaderView(nullptr);
        outline->setIndentationPerLevel(8);
        outline->setOutlineDataSource(this);
        outline->setOutlineDelegate(this);
        auto scroll = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, frame.width(), frame.height() / 2));
        scroll->setDocumentView(outline);
        scroll->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
        split->addSubview(scroll);
    };
    makeOutline(m_sourcesView);
    makeOutline(m_targetsView);
    // The kinds are real check boxes, reached with Tab and checked with Space as with a click.
    setActionHandler("targetAction:", [this](platform::UserInterfaceItem* sender) {
        // The button's tag carries the kind; a sender that is not a button is ignored.
        if (auto* check = dynamic_cast<platform::Button*>(sender))
            targetAction(int(check->tag()));
    });
    // The boxes are added in kind order, so a kind is also the index of its box in m_kindChecks.
    // kindCheck and placeKindChecks rely on this.
    for (int kind : kKinds) {
        auto check =
            platform::Button::checkboxWithTitle(titleForTargetResourceType(kind).value_or(""), "targetAction:");
        check->setTag(kind);
        check->setTarget(shared_from_this());
        // Each box starts hidden; placeKindChecks shows it once its kind has a row.
        check->setHidden(true);
        m_targetsView->addSubview(check);
        m_kindChecks.push_back(check);
    }
    split->adjustSubviews();
    m_view->addSubview(split);
}

// Builds the view if needed. A kind outside 0 to 5 makes at() throw, negative numbers included, as
// they turn into huge indexes.
platform::Button& QXCaptureCoordinator::kindCheck(int kind) {
    view();
    return *m_kindChecks.at(size_t(kind));
}

// Lays each check box over the row of its kind and hides the boxes of kinds without a row.
void QXCaptureCoordinator::placeKindChecks() {
    // A layout can come while makeView is still adding boxes; until all six exist there is nothing
    // to place.
    if (m_kindChecks.size() != std::size(kKinds))
        return;
    std::vector<bool> shown(m_kindChecks.size(), false);
    for (int64_t row = 0; row < m_targetsView->numberOfRows(); ++row) {
        platform::OutlineItem item = m_targetsView->itemAtRow(row);
        if (!isKind(item))
            continue;
        const int kind = *static_cast<const int*>(item);
        // Right of the row's picture, which is as wide as the row is high.
        const platform::Rect cell = m_targetsView->frameOfCellAtColumnRow(0, row);
        // For a cell at x 10, 200 wide and 17 high, the picture takes 19, so the box starts at x
        // 29 and is 181 wide. A cell narrower than its picture gives width 0 rather than a
        // negative one.
        const double picture = cell.height() + 2;
        auto& check = *m_kindChecks[size_t(kind)];
        check.setFrame({cell.minX() + picture, cell.minY(), std::max(0.0, cell.width() - picture), cell.height()});
        // The state is set from the chosen kind each time, so at most one box is on, and clicking
        // the box that is already on leaves it on after the reload.
        check.setState(kind == m_selectedTargetType ? platform::ControlStateValue::On
                                                    : platform::ControlStateValue::Off);
        shown[size_t(kind)] = true;
    }
    bool changed = false;
    for (size_t kind = 0; kind < m_kindChecks.size(); ++kind) {
        // Hidden equal to shown means the box is about to flip: hidden but wanted, or visible but
        // no longer wanted. This has to be read before setHidden changes it.
        changed = changed || m_kindChecks[kind]->isHidden() == shown[kind];
        m_kindChecks[kind]->setHidden(!shown[kind]);
    }
    // Boxes that appear or vanish change what Tab can reach, so the key loop is rebuilt, but only
    // when a box really flipped.
    if (auto* window = m_targetsView->window(); window && changed)
        window->recalculateKeyViewLoop();
}

std::shared_ptr<platform::View> QXCaptureCoordinator::view() {
    if (!m_view)
        makeView();
    return m_view;
}

platform::OutlineView& QXCaptureCoordinator::sourcesView() {
    view();
    return *m_sourcesView;
}

platform::OutlineView& QXCaptureCoordinator::targetsView() {
    view();
    return *m_targetsView;
}

// Limits how far the divider can go, keeping 150 of the height beyond it: in a split 400 high it
// stops at 250.
double QXCaptureCoordinator::constrainMaxCoordinate(platform::SplitView& split, double, int64_t) {
    return split.frame().height() - 150;
}

// Repeated calls add no second set of observers, which would reload twice for each change.
// Resetting the coordinator leaves the observers in place.
void QXCaptureCoordinator::activateCoordinator() {
    if (m_observing)
        return;
    m_observing = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {"QXDocumentDidChange", "QXSelectionChanged"})
        center.addObserver(this, name, nullptr, [this](const platform::Notification&) { reload(); });
}

// Forgets the sources and all three choices, without posting a notification. The chosen source is
// a raw pointer to an item owned by m_sources, so it is cleared together with the list.
void QXCaptureCoordinator::resetCoordinator() {
    m_sources.clear();
    m_selectedResource = nullptr;
    m_selectedController = nullptr;
    m_selectedDocument.reset();
    m_selectedTargetType = -1;
    // The cached groups hold raw pointers to the sources just released, so they must go before the
    // outlines ask for rows again.
    dropCaches();
    if (m_sourcesView) {
        m_sourcesView->reloadData();
        m_targetsView->reloadData();
    }
}

// An empty cache means "not computed yet", which differs from a computed empty list; the next
// question from an outline fills it.
void QXCaptureCoordinator::dropCaches() {
    m_sourcesTopLevel.reset();
    m_targetsTopLevel.reset();
}

// Null and an item already in the list, compared by pointer, are ignored. The outline shows the
// new row at the next reload, and the item is not selected here.
void QXCaptureCoordinator::addSourceResource(const std::shared_ptr<QXCaptureSourceItem>& item) {
    if (!item || std::find(m_sources.begin(), m_sources.end(), item) != m_sources.end())
        return;
    m_sources.push_back(item);
    m_sourcesTopLevel.reset();
}

// Finds the shared owner of the raw selected pointer, so a caller can keep the item alive after a
// reset; null when nothing is selected.
std::shared_ptr<QXCaptureSourceItem> QXCaptureCoordinator::selectedResourceItem() const {
    for (const auto& source : m_sources)
        if (source.get() == m_selectedResource)
            return source;
    return nullptr;
}

// Accepts only an item already added with addSourceResource. The chosen kind is not checked
// against the new source here; reload() does that.
void QXCaptureCoordinator::setSelectedResource(QXCaptureSourceItem* item) {
    if (!item || item == m_selectedResource || !isSource(item))
        return;
    m_selectedResource = item;
    // The target kinds depend on the type of the source, so their cache is stale as well.
    dropCaches();
    platform::NotificationCenter::defaultCenter().post(QXCaptureCoordinatorSourceDidChangeNotification, this);
}

// Open documents of type QXDocument, in the order they are open. The list is computed anew for
// each call, and the outline's row indexes refer to this order.
std::vector<platform::Document*> QXCaptureCoordinator::documents() const {
    std::vector<platform::Document*> result;
    for (const auto& document : platform::DocumentController::sharedDocumentController().documents())
        if (dynamic_cast<QXDocument*>(document.get()))
            result.push_back(document.get());
    return result;
}

// Takes the first window of the document that can be a capture target; null when there is none.
QXCaptureTarget* QXCaptureCoordinator::controllerForDocument(platform::Document* document) {
    if (!document)
        return nullptr;
    for (const auto& controller : document->windowControllers())
        if (auto* target = dynamic_cast<QXCaptureTarget*>(controller.get()))
            return target;
    return nullptr;
}

// The window counts only while its document is open and the window still belongs to it.
QXCaptureTarget* QXCaptureCoordinator::selectedController() const {
    auto document = m_selectedDocument.lock();
    if (!document || !m_selectedController)
        return nullptr;
    const auto& open = platform::DocumentController::sharedDocumentController().documents();
    if (std::find(open.begin(), open.end(), document) == open.end())
        return nullptr;
    // The stored pointer is only compared until it is found among the live windows, so a window
    // that has since been destroyed is not touched.
    for (const auto& controller : document->windowControllers())
        if (dynamic_cast<QXCaptureTarget*>(controller.get()) == m_selectedController)
            return m_selectedController;
    return nullptr;
}

void QXCaptureCoordinator::setSelectedController(QXCaptureTarget* controller) {
    // Compares with the checked selection, not the raw member, so a leftover pointer that happens
    // to have the same address does not block a new choice.
    if (!controller || controller == selectedController())
        return;
    std::shared_ptr<platform::Document> owner;
    for (const auto& document : platform::DocumentController::sharedDocumentController().documents())
        if (dynamic_cast<QXDocument*>(document.get()))
            for (const auto& windowController : document->windowControllers())
                if (dynamic_cast<QXCaptureTarget*>(windowController.get()) == controller)
                    owner = document;
    // A window that belongs to no open QXDocument is refused and the former choice stays.
    if (!owner)
        return;
    m_selectedController = controller;
    // Held weakly, so the choice does not keep a closed document alive.
    m_selectedDocument = owner;
    m_targetsTopLevel.reset();
    platform::NotificationCenter::defaultCenter().post(QXCaptureCoordinatorTargetDidChangeNotification, this);
    reload();
}

// Without a window there is nowhere to insert: no kind.
std::vector<int> QXCaptureCoordinator::allowedTargets() const {
    if (!selectedController())
        return {};
    // With no source chosen the type passed is 0.
    return QXCaptureController::allowTargetsForControllerForType(
        selectedController(), m_selectedResource ? m_selectedResource->resourceType() : 0);
}

// Brings choices and outlines in line with the open documents and the sources. The flag stops a
// nested call, and stops the row selections made below from being taken for the user's.
void QXCaptureCoordinator::reload() {
    if (m_reloading)
        return;
    m_reloading = true;
    dropCaches();
    // The first source added becomes the default.
    if (!m_selectedResource && !m_sources.empty())
        setSelectedResource(m_sources.front().get());
    if (!selectedController()) {
        auto open = documents();
        if (!open.empty()) {
            // The flag is lowered so that the reload inside setSelectedController runs in full.
            // That pass finds a window chosen and does not come here again; it ends with the flag
            // down, so the flag is raised again for the rest of this pass. A document without a
            // target window leaves the choice empty.
            m_reloading = false;
            setSelectedController(controllerForDocument(open.front()));
            m_reloading = true;
        }
    }
    // A kind that is still allowed is kept, otherwise the first allowed one is taken: with kind 3
    // chosen and 0 and 2 allowed, it becomes 0. With no kind allowed it is -1, which matches no
    // check box.
    auto allowed = allowedTargets();
    if (allowed.empty())
        m_selectedTargetType = -1;
    else if (std::find(allowed.begin(), allowed.end(), m_selectedTargetType) == allowed.end())
        m_selectedTargetType = allowed.front();
    if (m_sourcesView) {
        for (auto* outline : {m_sourcesView.get(), m_targetsView.get()}) {
            outline->reloadData();
            // Groups are opened after each rebuild, as a kind or document row must be visible to
            // be found and selected below.
            for (int64_t index = 0; index < numberOfChildrenOfItem(*outline, nullptr); ++index)
                outline->expandItem(child(*outline, index, nullptr), true);
        }
        if (int64_t row = m_sourcesView->rowForItem(m_selectedResource); m_selectedResource && row >= 0)
            m_sourcesView->selectRowIndexes({row}, true);
        if (auto document = m_selectedDocument.lock(); document && selectedController())
            if (int64_t row = m_targetsView->rowForItem(document.get()); row >= 0)
                m_targetsView->selectRowIndexes({row}, true);
    }
    // Comes after the rows are rebuilt and opened, because the boxes take their frames from them.
    placeKindChecks();
    m_reloading = false;
}

// Groups the sources by type, 1 for images and 2 for text, in order of first appearance: text,
// image, text gives a text group of two and then an image group of one. Sources of other types
// stay in m_sources but get no row.
const std::vector<QXCaptureCoordinator::Group>& QXCaptureCoordinator::sourceGroups() {
    if (!m_sourcesTopLevel) {
        std::vector<Group> groups;
        for (const auto& source : m_sources) {
            int type = source->resourceType();
            if (type != 1 && type != 2)
                continue;
            const char* key = type == 1 ? kImageGroup : kTextGroup;
            auto found = std::find_if(groups.begin(), groups.end(), [&](const Group& group) { return group.key == key; });
            // The insertion may move the vector's storage, so the iterator is taken anew from
            // insert.
            if (found == groups.end())
                found = groups.insert(groups.end(), Group{key, {}});
            found->items.push_back(source.get());
        }
        m_sourcesTopLevel = std::move(groups);
    }
    return *m_sourcesTopLevel;
}

const std::vector<int>& QXCaptureCoordinator::targetKinds() {
    if (!m_targetsTopLevel)
        m_targetsTopLevel = selectedController() ? allowedTargets() : std::vector<int>{};
    return *m_targetsTopLevel;
}

// Looks at the address, not the value, so it can be asked of a row of any type. It must hold
// before the item is read as a number.
bool QXCaptureCoordinator::isKind(platform::OutlineItem item) const {
    auto* kind = static_cast<const int*>(item);
    return kind >= kKinds && kind < kKinds + 6;
}

// Compares pointers without following them, so items of other types can be tested too.
bool QXCaptureCoordinator::isSource(platform::OutlineItem item) const {
    return std::any_of(m_sources.begin(), m_sources.end(), [&](const auto& source) { return source.get() == item; });
}

// In the targets outline both group rows are always there, even when empty; documents and kinds
// have no children.
int64_t QXCaptureCoordinator::numberOfChildrenOfItem(platform::OutlineView& view, platform::OutlineItem item) {
    if (&view == m_sourcesView.get()) {
        const auto& groups = sourceGroups();
        if (!item)
            return int64_t(groups.size());
        for (const auto& group : groups)
            if (item == groupItem(group))
                return int64_t(group.items.size());
        return 0;
    }
    if (!item)
        return 2;
    if (item == coordinatorItemOf(kDocumentGroup))
        return int64_t(documents().size());
    if (item == coordinatorItemOf(kSelectionGroup))
        return int64_t(targetKinds().size());
    return 0;
}

platform::OutlineItem QXCaptureCoordinator::child(platform::OutlineView& view, int64_t index, platform::OutlineItem item) {
    if (&view == m_sourcesView.get()) {
        const auto& groups = sourceGroups();
        if (!item)
            return groupItem(groups[size_t(index)]);
        for (const auto& group : groups)
            if (item == groupItem(group))
                return group.items[size_t(index)];
        return nullptr;
    }
    if (!item)
        return coordinatorItemOf(index == 0 ? kDocumentGroup : kSelectionGroup);
    // The item is stored as a platform::Document pointer and must be cast back to exactly that
    // type; going through the untyped pointer to a derived class could give a wrong address.
    if (item == coordinatorItemOf(kDocumentGroup))
        return documents()[size_t(index)];
    // Indexes kKinds by the kind itself, so the row gets a lasting address: with kinds 0, 2 and 5
    // allowed, row 1 is the address of entry 2. Allowed kinds must therefore lie within 0 to 5.
    return const_cast<int*>(&kKinds[targetKinds()[size_t(index)]]);
}

bool QXCaptureCoordinator::isItemExpandable(platform::OutlineView& view, platform::OutlineItem item) {
    if (&view == m_sourcesView.get() && item && isSource(item))
        return false;
    // Sources, kinds and documents are leaves; a group can be opened only while it has children.
    if (item && (isKind(item) || (&view == m_targetsView.get() && item != coordinatorItemOf(kDocumentGroup) &&
                                  item != coordinatorItemOf(kSelectionGroup))))
        return false;
    return numberOfChildrenOfItem(view, item) > 0;
}

platform::PropertyValue QXCaptureCoordinator::objectValueForTableColumnByItem(platform::OutlineView& view,
                                                                             platform::TableColumn&,
                                                                             platform::OutlineItem item) {
    if (!item)
        return {};
    if (&view == m_sourcesView.get()) {
        if (isSource(item))
            return platform::PropertyValue(titleForFormat(static_cast<QXCaptureSourceItem*>(item)->resourceDataFormat()));
        // What is neither null nor a source in this outline is a group constant, so it can be read
        // as a C string.
        return platform::PropertyValue(coordinatorLocalized(static_cast<const char*>(item)));
    }
    if (item == coordinatorItemOf(kDocumentGroup))
        return platform::PropertyValue(coordinatorLocalized(kDocumentGroup));
    if (item == coordinatorItemOf(kSelectionGroup)) {
        auto* controller = selectedController();
        auto title = controller ? QXCaptureController::titleGroupSelectionForController(controller) : std::nullopt;
        // The selection's own title follows the dash; without a window or a title the text ends
        // after the dash.
        return platform::PropertyValue(coordinatorLocalized(kSelectionGroup) + " - " +
                                       (title ? coordinatorLocalized(*title) : std::string()));
    }
    if (isKind(item)) {
        int kind = *static_cast<const int*>(item);
        // willDisplayCell blanks this text on screen, as the check box shows it, but rowTexts
        // still returns it.
        return platform::PropertyValue(titleForTargetResourceType(kind).value_or(""));
    }
    // The groups and kinds are ruled out above, so what remains is a document.
    return platform::PropertyValue(static_cast<platform::Document*>(item)->displayName());
}

void QXCaptureCoordinator::willDisplayCell(platform::OutlineView& view, platform::Cell& cell, platform::TableColumn&,
                                           platform::OutlineItem item) {
    std::string image;
    if (&view == m_sourcesView.get() && item && isSource(item))
        image = imageForFormat(static_cast<QXCaptureSourceItem*>(item)->resourceDataFormat());
    else if (&view == m_targetsView.get() && item && item != coordinatorItemOf(kDocumentGroup) &&
             item != coordinatorItemOf(kSelectionGroup))
        image = "capture_document_zv";
    // The picture is set to none explicitly for rows without one, so a picture from another row
    // does not linger if the cell is shared.
    cell.setImage(image.empty() ? std::nullopt : platform::Image::named(image));
    // A kind's title is its check box's.
    if (isKind(item))
        cell.setStringValue({});
}

// Only sources and documents can be selected. Kinds are chosen through their check boxes, and
// groups just hold rows.
bool QXCaptureCoordinator::shouldSelectItem(platform::OutlineView& view, platform::OutlineItem item) {
    if (!item || isKind(item))
        return false;
    if (&view == m_sourcesView.get())
        return isSource(item);
    return item != coordinatorItemOf(kDocumentGroup) && item != coordinatorItemOf(kSelectionGroup);
}

void QXCaptureCoordinator::outlineViewSelectionDidChange(platform::OutlineView& view) {
    if (m_reloading)
        return;
    int64_t row = view.selectedRow();
    // Losing the row selection keeps the former choice.
    if (row < 0)
        return;
    platform::OutlineItem item = view.itemAtRow(row);
    if (&view == m_sourcesView.get()) {
        if (isSource(item))
            setSelectedResource(static_cast<QXCaptureSourceItem*>(item));
        return;
    }
    auto open = documents();
    // The item was found among the open documents, so the cast holds. A document without a target
    // window yields null, which setSelectedController ignores.
    if (std::find(open.begin(), open.end(), item) != open.end())
        setSelectedController(controllerForDocument(static_cast<platform::Document*>(item)));
}

// The kind is stored at once, but the reload waits for the run loop, so the rows are not rebuilt
// while the outline or the button is still handling the click. A kind that is not allowed is
// replaced in that reload.
void QXCaptureCoordinator::targetAction(int kind) {
    m_selectedTargetType = kind;
    platform::RunLoop::main().performAfterDelay(this, [this] { reload(); }, 0);
}

void QXCaptureCoordinator::doubleClick() {
    if (auto* controller = selectedController())
        if (auto* window = controller->captureWindow())
            window->makeKeyAndOrderFront();
}

// These titles are not localized, unlike those of the kinds. Plain, UTF-8 and UTF-16 text share
// one title, and an unknown format gives an empty string.
std::string QXCaptureCoordinator::titleForFormat(const std::string& format) {
    static const std::pair<const char*, const char*> titles[] = {
        {kImageFormat, "Image"}, {kTextFormat, "Text"},         {kRTFDataFormat, "RTF"},   {kRTFDDataFormat, "RTFD"},
        {kHTMLDataFormat, "HTML"}, {kUTF8DataFormat, "Text"}, {kUTF16DataFormat, "Text"},
    };
    for (const auto& [key, title] : titles)
        if (format == key)
            return title;
    return {};
}

std::string QXCaptureCoordinator::imageForFormat(const std::string& format) {
    static const std::pair<const char*, const char*> images[] = {
        {kImageFormat, "capture_format_image"},  {kTextFormat, "capture_format_text"},
        {kRTFDataFormat, "capture_format_rtf"},  {kRTFDDataFormat, "capture_format_rtf"},
        {kHTMLDataFormat, "capture_format_html"}, {kUTF8DataFormat, "capture_format_text"},
        {kUTF16DataFormat, "capture_format_text"},
    };
    for (const auto& [key, image] : images)
        if (format == key)
            return image;
    // An empty name makes willDisplayCell show no picture.
    return {};
}

// The position in the table is the kind, so 2 gives "Comment"; reordering the titles would
// mislabel the check boxes. Other numbers give no title.
std::optional<std::string> QXCaptureCoordinator::titleForTargetResourceType(int kind) {
    static const char* titles[] = {"Text Note", "Floating Comment", "Comment", "Floating Picture", "Branch Image",
                                   "Attachment"};
    if (kind < 0 || kind > 5)
        return std::nullopt;
    return coordinatorLocalized(titles[kind]);
}

// The texts of the rows as the data source gives them. Rows inside a closed group are not counted,
// and the outline must have at least one column.
std::vector<std::string> QXCaptureCoordinator::rowTexts(platform::OutlineView& view) {
    std::vector<std::string> texts;
    platform::TableColumn& column = *view.tableColumns().front();
    for (int64_t row = 0; row < view.numberOfRows(); ++row)
        texts.push_back(objectValueForTableColumnByItem(view, column, view.itemAtRow(row)).stringValue());
    return texts;
}
