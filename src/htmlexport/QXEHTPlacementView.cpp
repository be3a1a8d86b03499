/*
 * Lets the user arrange the objects of a branch in rows and columns for HTML export. The
 * arrangement lives in the document's options, one dictionary per branch: "index" holds the order
 * of keys, and under each key an entry holds row, width, visibility and alignment. setBranchNode
 * collects the objects, performLayout puts the stored rows and widths in order and then builds
 * m_layout, the rectangles used for drawing and mouse hits. Edits change the stored placement and
 * call performLayout again, so m_layout is derived data and positions in it do not survive an
 * edit.
 */
#include "htmlexport/QXEHTPlacementView.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

using platform::PropertyValue;

namespace {

constexpr const char* PlacementOptionSet = "export.html.placement";
// One row is a gap plus a cell, 6 + 28 = 34, so changing one of these numbers means changing
// RowHeight as well.
constexpr double RowHeight = 34, Gap = 6, CellHeight = 28;
// Added to the position of a hidden entry that has no row yet. At position 3 it gets 1002, beyond
// the usual row numbers, so it starts a row of its own before the rows are renumbered.
constexpr int HiddenRowOffset = 999;

// Option names as they are stored: setExportOptions adds a prefix to read them and
// isObjectExported looks them up again. The spelling must match in both places, because a name
// that is not found counts as switched off.
const char* const IncludeKeys[] = {"IncludeTextNotes",        "IncludeBranchPictures", "IncludeFloatingPictures",
                                   "IncludeFloatingComments", "IncludeComments",       "IncludeBranchConnetcions",
                                   "IncludePictures",         "IncludeVideos",         "IncludeSounds",
                                   "IncludeFlashFiles",       "IncludeButtons",        "IncludeHyperlinks",
                                   "IncludeTextDocuments"};

// A missing key and a value that is not a number both read as 0, which the callers treat as "not
// set".
int64_t placementIntegerOf(const PropertyValue::Dictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.isNumber() ? found->second.integerValue() : 0;
}

bool hasKey(const PropertyValue::Dictionary& dictionary, const std::string& key) {
    return dictionary.find(key) != dictionary.end();
}

std::string placementStringOf(const PropertyValue::Dictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

// Writes an integer only when it changes.
void setInteger(PropertyValue::Dictionary& dictionary, const std::string& key, int64_t value) {
    auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->second.isInteger() || found->second.integerValue() != value)
        dictionary[key] = value;
}

// Creates the entry if it is missing and replaces a value of another kind, so even a call meant
// for reading can change the stored placement.
PropertyValue::Dictionary& entryFor(PropertyValue::Dictionary& placement, const std::string& key) {
    auto& value = placement[key];
    if (!value.isDictionary())
        value = PropertyValue::Dictionary();
    return value.mutableDictionary();
}

// Guards against damaged stored data: a position past the end or a value that is not a string
// gives an empty key instead of a failure.
std::string keyAt(const PropertyValue::Array& index, size_t position) {
    return position < index.size() && index[position].isString() ? index[position].stringValue() : std::string();
}

std::string localized(const std::string& key) {
    return platform::localizedString(key);
}

} // namespace

QXEHTPlacementView::QXEHTPlacementView() {
    setPostsFrameChangedNotifications(true);
}

// An owner that forgot to clear the branch loses nothing by it: the view lets go of it here.
QXEHTPlacementView::~QXEHTPlacementView() {
    // The observer's callback calls performLayout on this view, so it must be gone before the view
    // is.
    if (m_frameObserver)
        platform::NotificationCenter::defaultCenter().removeObserverWithToken(m_frameObserver);
}

PropertyValue::Dictionary& QXEHTPlacementView::placementForNode(QXBranchNode* branch,
                                                                const PropertyValue::Dictionary& options) {
    // One hidden view serves these calls, so that export uses the same collecting and layout code
    // as the visible editor. A call replaces the options and branch left by the one before.
    static auto shared = std::make_shared<QXEHTPlacementView>();
    static PropertyValue::Dictionary none;
    shared->m_offscreen = true;
    if (!branch) {
        // The shared empty dictionary is cleared again each time, so that nothing a caller wrote
        // into it reaches the next caller.
        none.clear();
        return none;
    }
    // The options come first, because setBranchNode already decides which objects are hidden.
    shared->setExportOptions(options);
    shared->setBranchNode(std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()));
    // Fetched while the branch is still set. For a branch with a document the reference leads into
    // the document's options and not into the view, so it stays usable after the branch is let go.
    auto& placement = shared->placement();
    // The shared view holds no branch between calls.
    shared->m_branchNode.reset();
    shared->m_objects.clear();
    shared->m_layout.clear();
    return placement;
}

// Replaces the switches but does not lay out again; to show their effect, call setBranchNode or
// performLayout afterwards.
void QXEHTPlacementView::setExportOptions(const PropertyValue::Dictionary& options) {
    m_options = options;
    m_include.clear();
    for (const char* key : IncludeKeys)
        m_include[key] = static_cast<int>(placementIntegerOf(options, std::string("HTMLExportOption_") + key));
}

PropertyValue::Dictionary& QXEHTPlacementView::placement() {
    // Without a branch or document the caller gets a scratch dictionary, emptied on each call, so
    // the code using it needs no null check and its writes are dropped.
    QXDocumentNode* document = m_branchNode ? m_branchNode->documentNode() : nullptr;
    if (!document) {
        m_emptyPlacement.clear();
        return m_emptyPlacement;
    }
    auto& set = document->optionsForName(PlacementOptionSet);
    return entryFor(set, m_branchNode->uniqueId());
}

PropertyValue::Array& QXEHTPlacementView::index() {
    // Goes through placement(), and repairs a missing or wrongly typed index by storing an empty
    // array.
    auto& value = placement()["index"];
    if (!value.isArray())
        value = PropertyValue::Array();
    return value.mutableArray();
}

void QXEHTPlacementView::setBranchNode(const std::shared_ptr<QXBranchNode>& branch) {
    // Layout entries and the object map belong to the old branch, so they are dropped before the
    // new one is read. performLayout runs for a null branch too, which leaves the layout empty and
    // repaints the view.
    m_branchNode = branch;
    m_objects.clear();
    m_layout.clear();
    m_selectedIndex = -1;
    if (m_branchNode)
        collectObjects();
    performLayout();
}

void QXEHTPlacementView::collectObjects() {
    // The order in which objects are gathered matters only for new ones, which are appended to the
    // index in this order. Objects already in the index keep the place the user gave them.
    std::vector<std::shared_ptr<QXNode>> objects;
    for (const auto& note : m_branchNode->textnotes())
        objects.push_back(note);
    for (const auto& attachment : m_branchNode->attachments())
        objects.push_back(attachment);
    for (const auto& connection : m_branchNode->connections())
        objects.push_back(connection);
    if (m_branchNode->comment())
        objects.push_back(m_branchNode->comment());
    if (m_branchNode->picture())
        objects.push_back(m_branchNode->picture());
    if (auto* document = m_branchNode->documentNode())
        for (const auto& linked : document->nodesLinkedTo(m_branchNode.get()))
            if (linked->isPicture() || linked->isComment())
                objects.push_back(linked);

    QXDocumentNode* document = m_branchNode->documentNode();
    if (!document)
        return;
    auto& set = document->optionsForName(PlacementOptionSet);
    // Checked before placement() is called, since that call creates the missing entry and would
    // hide that anything changed. The index is tested before index() for the same reason.
    bool changed = !hasKey(set, m_branchNode->uniqueId()) || !set[m_branchNode->uniqueId()].isDictionary();
    auto& placement = this->placement();
    changed = changed || !hasKey(placement, "index") || !placement["index"].isArray();
    auto& index = this->index();
    for (const auto& object : objects) {
        const std::string& key = object->uniqueId();
        m_objects[key] = object;
        if (!hasKey(placement, key) || !placement[key].isDictionary()) {
            entryFor(placement, key);
            changed = true;
        }
        if (std::find(index.begin(), index.end(), PropertyValue(key)) == index.end()) {
            index.push_back(key);
            changed = true;
        }
    }
    // Entries whose object no longer belongs to the branch lose their "node" mark but stay in the
    // index, where layOut shows them as blank cells; the rest of the arrangement keeps its shape.
    // Spacers have no mark, so they do not count as a change.
    for (const auto& value : index) {
        const std::string key = value.isString() ? value.stringValue() : std::string();
        if (m_objects.count(key) || !hasKey(placement, key) || !placement[key].isDictionary())
            continue;
        auto& entry = placement[key].mutableDictionary();
        if (entry.erase("node"))
            changed = true;
    }
    // Marks the placement when it changed while no view was showing it. Changes found by a view
    // that sits in a window's view tree are not marked.
    if (changed && !index.empty() && (m_offscreen || !superview()))
        placement["review"] = true;
}

bool QXEHTPlacementView::isObjectExported(const QXNode& object) const {
    // A switch missing from m_include counts as off, so before setExportOptions has run nearly
    // everything is left out.
    auto include = [&](const char* key) {
        auto found = m_include.find(key);
        return found != m_include.end() && found->second != 0;
    };
    // A branch is decided by its own flag alone; the switches do not apply to it.
    if (object.isBranch())
        return static_cast<const QXBranchNode&>(object).includeInExport();
    auto* reference = dynamic_cast<const QXReferenceNode*>(&object);
    if (reference && !reference->includeInExport())
        return false;
    // Objects whose parent is not the current branch count as floating.
    const bool ownedByBranch = m_branchNode && object.parentNode() == m_branchNode.get();
    // From here on the switches can only exclude, and more than one may apply: a comment owned by
    // the branch needs both IncludeTextNotes and IncludeComments, a floating one
    // IncludeFloatingComments and IncludeComments.
    if (!include("IncludeTextNotes") && object.isComment() && ownedByBranch)
        return false;
    if (!include("IncludeBranchPictures") && object.isPicture() && ownedByBranch)
        return false;
    if (!include("IncludeFloatingPictures") && object.isPicture() && !ownedByBranch)
        return false;
    if (!include("IncludeFloatingComments") && object.isComment() && !ownedByBranch)
        return false;
    if (!include("IncludeComments") && object.isComment())
        return false;
    if (!include("IncludeBranchConnetcions") && object.isConnection())
        return false;
    // What remains after this is attachments. They must pass the switch for their kind and then
    // the one for how they are shown, so a sound shown as a button needs IncludeSounds and
    // IncludeButtons.
    if (!reference || !reference->isAttachment() || object.isComment() || object.isPicture())
        return true;
    static const std::pair<int, const char*> subtypes[] = {{QXAttachmentPicture, "IncludePictures"},
                                                           {QXAttachmentVideo, "IncludeVideos"},
                                                           {QXAttachmentSound, "IncludeSounds"},
                                                           {QXAttachmentFlash, "IncludeFlashFiles"},
                                                           {QXAttachmentText, "IncludeTextDocuments"}};
    for (const auto& [subtype, key] : subtypes)
        if (reference->subtype() == subtype && !include(key))
            return false;
    if (reference->htmlShowAsButton())
        return include("IncludeButtons");
    return include("IncludeHyperlinks");
}

// Works in two passes: the first settles what is hidden, the second splits the index into rows,
// numbers them from 0 and scales the widths. Running it again on a settled placement changes no
// rows or widths.
void QXEHTPlacementView::adjustObjectsRowsAndWidths() {
    auto& placement = this->placement();
    auto& index = this->index();
    for (size_t i = 0; i < index.size(); ++i) {
        const std::string key = keyAt(index, i);
        auto& entry = entryFor(placement, key);
        // Spacers have no object and count as exported, so they are hidden only if forced.
        bool exported = true;
        if (auto found = m_objects.find(key); found != m_objects.end()) {
            if (!hasKey(entry, "node"))
                entry["node"] = true;
            exported = isObjectExported(*found->second);
        }
        // The user's choice goes before the export switches: forcedHide hides in any case, and
        // forcedShow keeps an object that the switches would leave out.
        const bool hidden =
            placementIntegerOf(entry, "forcedHide") != 0 || (!exported && placementIntegerOf(entry, "forcedShow") == 0);
        setInteger(entry, "hidden", hidden ? 1 : 0);
        if (hidden && !hasKey(entry, "row"))
            entry["row"] = static_cast<int64_t>(i) + HiddenRowOffset;
    }
    int64_t row = 0;
    // Entries are taken in index order, and a row ends where the stored number rises. Numbers only
    // need to show the breaks: 0, 0, 5 and a missing one become 0, 0, 1 and 2.
    for (size_t start = 0; start < index.size(); ++row) {
        auto& first = entryFor(placement, keyAt(index, start));
        if (!hasKey(first, "row"))
            first["row"] = row;
        const int64_t base = placementIntegerOf(first, "row");
        size_t end = start + 1;
        while (end < index.size()) {
            auto& entry = entryFor(placement, keyAt(index, end));
            if (!hasKey(entry, "row")) {
                // An entry without a row gets the next number, so new objects start their own row
                // below instead of squeezing into an existing one.
                entry["row"] = base + 1;
                break;
            }
            // An equal or lower number stays in the current row, so the numbers never fall along
            // the index once this pass is done.
            if (placementIntegerOf(entry, "row") > base)
                break;
            ++end;
        }
        int64_t sum = 0;
        for (size_t i = start; i < end; ++i) {
            auto& entry = entryFor(placement, keyAt(index, i));
            setInteger(entry, "row", row);
            // A missing width counts as 100, which also keeps the sum above 0 for the division
            // below. Hidden entries take their share of the row too.
            if (placementIntegerOf(entry, "width") <= 0)
                setInteger(entry, "width", 100);
            sum += placementIntegerOf(entry, "width");
        }
        int64_t given = 0;
        for (size_t i = start; i < end; ++i) {
            auto& entry = entryFor(placement, keyAt(index, i));
            // Widths are scaled to whole percents and the last entry takes what rounding leaves:
            // three new entries of 100 become 33, 33 and 34, while 50, 50 and 100 become 25, 25
            // and 50.
            int64_t width = 100 - given;
            if (i + 1 < end) {
                width = std::max<int64_t>(1, placementIntegerOf(entry, "width") * 100 / sum);
                given += width;
            }
            setInteger(entry, "width", width);
        }
        start = end;
    }
    // Held back during a gap drag, where this runs on each mouse move; endGapDrag posts the
    // notification once instead.
    if (!m_trackingMouse)
        postLayoutChanged();
}

void QXEHTPlacementView::postLayoutChanged() {
    platform::NotificationCenter::defaultCenter().post(QXEHTPlacementViewLayoutChangedNotification, this);
}

void QXEHTPlacementView::performLayout() {
    // The stored rows and widths must be settled first, as layOut finds a row by equal row numbers
    // and reads widths as percents of the row.
    if (m_branchNode)
        adjustObjectsRowsAndWidths();
    layOut();
}

// Builds m_layout in a fixed order: for each row a row gap, then a column gap before each cell,
// then a closing column gap, and one row gap after the last row. A row of two cells thus gives six
// entries. dropTargetForKey depends on this order when it steps from a cell to the gap beside it.
void QXEHTPlacementView::layOut() {
    m_layout.clear();
    double width = 100, minimumHeight = 100;
    if (auto* scroll = enclosingScrollView()) {
        width = scroll->contentView().bounds().size.width;
        minimumHeight = scroll->contentView().bounds().size.height;
    }
    if (m_branchNode) {
        auto& placement = this->placement();
        auto& index = this->index();
        size_t position = 0;
        int row = 0;
        while (position < index.size()) {
            const double y = row * RowHeight;
            LayoutEntry rowGap;
            rowGap.frame = {0, y, width, Gap};
            rowGap.rowGap = true;
            // The index of an entry is a position in the stored index; for a gap it is where a
            // dropped entry would be inserted.
            rowGap.index = static_cast<int>(position);
            rowGap.row = row;
            m_layout.push_back(rowGap);
            const int64_t rowValue = placementIntegerOf(entryFor(placement, keyAt(index, position)), "row");
            size_t end = position;
            while (end < index.size() && placementIntegerOf(entryFor(placement, keyAt(index, end)), "row") == rowValue)
                ++end;
            const size_t cells = end - position;
            // The gaps are taken off before the percents are applied: two cells in a width of 418
            // leave 418 - 18 = 400, so a cell of 25 percent is 100 wide.
            const double perPercent = (width - Gap * double(cells + 1)) / 100;
            double x = Gap;
            std::shared_ptr<QXNode> previous;
            for (size_t i = position; i < end; ++i) {
                const std::string key = keyAt(index, i);
                auto& entry = entryFor(placement, key);
                auto found = m_objects.find(key);
                std::shared_ptr<QXNode> object = found != m_objects.end() ? found->second : nullptr;
                LayoutEntry gap;
                gap.frame = {x, y + Gap, Gap, CellHeight};
                gap.columnGap = true;
                gap.hasRight = true;
                gap.hasLeft = i != position;
                // A gap is active if a real object lies on at least one side; between two spacers
                // there is nothing worth resizing.
                gap.active = object || previous;
                gap.index = static_cast<int>(i);
                gap.row = row;
                m_layout.push_back(gap);
                x += Gap;
                LayoutEntry cell;
                // The last cell runs to the right margin, which absorbs rounding; the lower limit
                // of 0 covers a view too narrow for its gaps.
                const double cellWidth =
                    i + 1 == end ? std::max(0.0, width - Gap - x) : placementIntegerOf(entry, "width") * perPercent;
                cell.frame = {x, y + Gap, cellWidth, CellHeight};
                cell.item = true;
                cell.active = placementIntegerOf(entry, "hidden") == 0;
                cell.object = object;
                cell.index = static_cast<int>(i);
                cell.row = row;
                m_layout.push_back(cell);
                x += cellWidth;
                previous = object;
            }
            LayoutEntry closing;
            closing.frame = {x, y + Gap, Gap, CellHeight};
            closing.columnGap = true;
            closing.hasLeft = true;
            closing.active = previous != nullptr;
            // One past the row's last cell, so dropping here appends to this row. The first column
            // gap of the next row has the same index and differs in its row number.
            closing.index = static_cast<int>(end);
            closing.row = row;
            m_layout.push_back(closing);
            position = end;
            ++row;
        }
        LayoutEntry last;
        last.frame = {0, row * RowHeight, width, Gap};
        last.rowGap = true;
        last.index = static_cast<int>(index.size());
        last.row = row;
        m_layout.push_back(last);
    }
    platform::Size size = bounds().size;
    if (!m_layout.empty()) {
        // The first and last entries are both row gaps of full width, so their union covers the
        // whole layout. The height is raised to that of the scroll area, so an empty lower part
        // still belongs to the view.
        const platform::Rect all = m_layout.front().frame.united(m_layout.back().frame);
        size = {all.maxX(), std::max(all.maxY(), minimumHeight)};
    }
    if (size != frame().size) {
        setFrameSize(size);
        if (auto* scroll = enclosingScrollView())
            scroll->tile();
    }
    setNeedsDisplay(true);
    // The resize cursors lie on the gaps just rebuilt, so the old areas have to go with the old
    // layout.
    discardCursorRects();
    resetCursorRects();
}

int QXEHTPlacementView::entryAtPoint(platform::Point point) const {
    for (size_t i = 0; i < m_layout.size(); ++i)
        if (m_layout[i].frame.contains(point))
            return static_cast<int>(i);
    return -1;
}

int QXEHTPlacementView::entryForIndex(int position, bool item) const {
    // With item false only column gaps match, although row gaps carry an index too. Where a
    // closing gap and the next row's first gap share an index, the closing one is found, since it
    // comes first.
    for (size_t i = 0; i < m_layout.size(); ++i)
        if (m_layout[i].index == position && m_layout[i].item == item && (item || m_layout[i].columnGap))
            return static_cast<int>(i);
    return -1;
}

int QXEHTPlacementView::dropTargetForKey(const std::string& key, platform::Point point) {
    // Cleared first, so that a refused drop leaves no highlight and no old target for
    // performDragOperation.
    m_selectedIndex = -1;
    setNeedsDisplay(true);
    auto& index = this->index();
    auto found = std::find(index.begin(), index.end(), PropertyValue(key));
    if (found == index.end())
        return -1;
    const int dragged = entryForIndex(static_cast<int>(found - index.begin()), true);
    const int at = entryAtPoint(point);
    // Refuses a drop on the dragged cell itself, outside the layout, or of a key that has no cell
    // here.
    if (dragged < 0 || at < 0 || at == dragged)
        return -1;
    int target = at;
    const auto& entry = m_layout[at];
    if (entry.item && entry.object) {
        // On an object the nearer side decides: in a cell 100 wide starting at 50, a point at x
        // 120 lies 70 in, so the gap to the right is taken. Spacers and gaps are targets
        // themselves.
        const bool rightHalf = point.x - entry.frame.origin.x > entry.frame.size.width / 2;
        target = rightHalf ? at + 1 : at - 1;
    }
    if (target < 0 || target >= static_cast<int>(m_layout.size()))
        return -1;
    m_selectedIndex = target;
    return target;
}

bool QXEHTPlacementView::dropKeyOnEntry(const std::string& key, int entryNumber) {
    if (!m_branchNode || entryNumber < 0 || entryNumber >= static_cast<int>(m_layout.size()))
        return false;
    auto& placement = this->placement();
    auto& index = this->index();
    auto found = std::find(index.begin(), index.end(), PropertyValue(key));
    if (found == index.end())
        return false;
    // The position of the dragged entry in the index; e below is the position given by the target.
    const int d = static_cast<int>(found - index.begin());
    const LayoutEntry target = m_layout[entryNumber];
    const int e = target.index;
    auto moveTo = [&](int position) {
        PropertyValue moved = index[d];
        index.erase(index.begin() + d);
        // Removing the entry first shifts later ones to the left. Moving A in A B C D to position
        // 3 leaves B C D and a position of 2, giving B C A D, with A before D as intended.
        if (d < position)
            --position;
        index.insert(index.begin() + std::clamp(position, 0, static_cast<int>(index.size())), std::move(moved));
    };
    if (target.item && !target.object) {
        // A spacer: the dragged entry takes its place and its row, width, alignment and visibility.
        const std::string spacer = keyAt(index, e);
        if (spacer == key)
            return false;
        // Taken as a copy, because the spacer's own entry is erased below. The "node" mark missing
        // from it is set again when performLayout runs.
        PropertyValue::Dictionary copied = entryFor(placement, spacer);
        // The key is written over the spacer before its old place is removed, so the removal needs
        // no correction for the shift, whichever of the two comes first.
        index[e] = key;
        index.erase(index.begin() + d);
        placement[key] = copied;
        placement.erase(spacer);
    } else if (target.item) {
        return false;
    } else if (target.rowGap) {
        auto& dragged = entryFor(placement, key);
        if (e < static_cast<int>(index.size())) {
            // Read before the loop raises it. With rows 0, 1 and 2 and a drop above row 1, the
            // later rows become 2 and 3 and the dragged entry gets 1. If it was itself among the
            // raised entries, its new row is simply overwritten.
            const int64_t oldRow = placementIntegerOf(entryFor(placement, keyAt(index, e)), "row");
            for (size_t i = e; i < index.size(); ++i) {
                auto& entry = entryFor(placement, keyAt(index, i));
                entry["row"] = placementIntegerOf(entry, "row") + 1;
            }
            dragged["row"] = oldRow;
        } else {
            // Below the last row there is nothing to shift, so one more than the last row number
            // is enough.
            dragged["row"] = placementIntegerOf(entryFor(placement, keyAt(index, index.size() - 1)), "row") + 1;
        }
        // The entry stands alone in its new row and fills it. In a column gap it keeps its width,
        // which is then scaled with its neighbours.
        dragged["width"] = int64_t(100);
        moveTo(e);
    } else if (target.columnGap) {
        // The layout numbers its rows from 0 just as adjustObjectsRowsAndWidths does, so the
        // layout row can be stored directly.
        entryFor(placement, key)["row"] = static_cast<int64_t>(target.row);
        moveTo(e);
    }
    m_selectedIndex = -1;
    performLayout();
    return true;
}

bool QXEHTPlacementView::beginGapDrag(int entryNumber) {
    if (entryNumber < 0 || entryNumber >= static_cast<int>(m_layout.size()))
        return false;
    // A copy, since performLayout below rebuilds m_layout and a reference would no longer be
    // valid.
    LayoutEntry gap = m_layout[entryNumber];
    if (!gap.columnGap || !gap.active)
        return false;
    auto& placement = this->placement();
    auto& index = this->index();
    if (gap.hasLeft != gap.hasRight) {
        // The first or last gap of a row: a spacer of 5 percent next to the cell, then the gap between them.
        const int neighbour = gap.hasRight ? gap.index : gap.index - 1;
        const int64_t row = placementIntegerOf(entryFor(placement, keyAt(index, neighbour)), "row");
        const std::string spacer = QXDocumentNode::generateUniqueId();
        auto& entry = entryFor(placement, spacer);
        entry["width"] = int64_t(5);
        // The spacer needs the row of its neighbour; without it, it would be given a new row. Next
        // to a lone cell of 100 its 5 percent are scaled with the rest, so at the left edge the
        // two become 4 and 96.
        entry["row"] = row;
        index.insert(index.begin() + gap.index, spacer);
        performLayout();
        // A spacer inserted in front pushes the cell to the next position, so the gap between them
        // has an index higher by one. Inserted at the end, the spacer itself takes the old index,
        // and the gap before it has that number.
        entryNumber = entryForIndex(gap.hasRight ? gap.index + 1 : gap.index, false);
        if (entryNumber < 0)
            return false;
        gap = m_layout[entryNumber];
    }
    if (!gap.hasLeft || !gap.hasRight)
        return false;
    const int left = entryForIndex(gap.index - 1, true), right = entryForIndex(gap.index, true);
    if (left < 0 || right < 0)
        return false;
    const int64_t sum = placementIntegerOf(entryFor(placement, keyAt(index, gap.index - 1)), "width") +
                        placementIntegerOf(entryFor(placement, keyAt(index, gap.index)), "width");
    // Both sides must keep 5 percent, so 11 is the smallest sum that leaves a choice, 5 and 6 or 6
    // and 5. It also keeps the limits in dragGapTo in order.
    if (sum < 11)
        return false;
    m_gapLeft = left;
    m_gapRight = right;
    m_selectedIndex = entryNumber;
    m_trackingMouse = true;
    setNeedsDisplay(true);
    return true;
}

void QXEHTPlacementView::dragGapTo(double x) {
    if (!m_trackingMouse)
        return;
    auto& placement = this->placement();
    auto& index = this->index();
    // Copies, because performLayout below replaces the entries; their index values are then used
    // to find the two cells again.
    const LayoutEntry left = m_layout[m_gapLeft], right = m_layout[m_gapRight];
    auto& leftEntry = entryFor(placement, keyAt(index, left.index));
    auto& rightEntry = entryFor(placement, keyAt(index, right.index));
    const int64_t sum = placementIntegerOf(leftEntry, "width") + placementIntegerOf(rightEntry, "width");
    const double span = right.frame.maxX() - left.frame.origin.x;
    // The pointer's share of the distance from the left cell's start to the right cell's end is
    // turned into percents. With a start at 100, an end at 300 and a sum of 60, x = 150 gives 50 *
    // 60 / 200 = 15, leaving 45 for the right cell.
    int64_t width = span > 0 ? static_cast<int64_t>((x - left.frame.origin.x) * double(sum) / span) : sum / 2;
    width = std::clamp<int64_t>(width, 5, sum - 5);
    leftEntry["width"] = width;
    rightEntry["width"] = sum - width;
    performLayout();
    m_gapLeft = entryForIndex(left.index, true);
    m_gapRight = entryForIndex(right.index, true);
}

void QXEHTPlacementView::endGapDrag() {
    // mouseUp calls this after clicks that started no drag as well, and those must not report a
    // changed layout.
    if (!m_trackingMouse)
        return;
    m_trackingMouse = false;
    m_selectedIndex = -1;
    m_gapLeft = m_gapRight = -1;
    setNeedsDisplay(true);
    postLayoutChanged();
}

std::shared_ptr<platform::Menu> QXEHTPlacementView::menuForEntry(int entryNumber) {
    // Gaps have no menu; the caller must expect a null pointer.
    if (entryNumber < 0 || entryNumber >= static_cast<int>(m_layout.size()) || !m_layout[entryNumber].item)
        return nullptr;
    const LayoutEntry& entry = m_layout[entryNumber];
    auto menu = std::make_shared<platform::Menu>();
    auto add = [&](const std::string& title, const std::string& action, bool on = false) {
        auto item = menu->addItemWithTitle(localized(title), action);
        // The tag carries the position in the index, which performMenuAction expects, and not the
        // number of the layout entry.
        item->setTag(entry.index);
        item->setState(on ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
    };
    // A spacer can only be deleted, while an object can be hidden but not deleted, since it
    // belongs to the branch.
    if (!entry.object) {
        add("Delete", "placementDelete:");
        return menu;
    }
    const auto& values = entryFor(placement(), keyAt(index(), entry.index));
    if (placementIntegerOf(values, "hidden") == 0)
        add("Hide", "placementHide:");
    else
        add("Show", "placementShow:");
    const std::string align = placementStringOf(values, "align"), valign = placementStringOf(values, "valign");
    menu->addItem(platform::MenuItem::separatorItem());
    add("Align Left", "placementAlignLeft:", align == "left");
    add("Align Center", "placementAlignCenter:", align == "center");
    add("Align Right", "placementAlignRight:", align == "right");
    menu->addItem(platform::MenuItem::separatorItem());
    add("Align Top", "placementAlignTop:", valign == "top");
    add("Align Middle", "placementAlignMiddle:", valign == "middle");
    add("Align Bottom", "placementAlignBottom:", valign == "bottom");
    return menu;
}

void QXEHTPlacementView::performMenuAction(const std::string& action, int position) {
    auto& index = this->index();
    if (position < 0 || position >= static_cast<int>(index.size()))
        return;
    const std::string key = keyAt(index, position);
    auto& entry = entryFor(placement(), key);
    if (action == "placementDelete:") {
        index.erase(index.begin() + position);
    } else if (action == "placementHide:") {
        // "hidden" is a result that performLayout works out again; the lasting choice is the
        // forced flag. Setting one forced flag removes the other, so the two do not contradict
        // each other.
        entry.erase("hidden");
        entry.erase("forcedShow");
        entry["forcedHide"] = int64_t(1);
    } else if (action == "placementShow:") {
        entry.erase("hidden");
        entry.erase("forcedHide");
        entry["forcedShow"] = int64_t(1);
    } else {
        static const std::map<std::string, std::pair<const char*, const char*>> alignments = {
            {"placementAlignLeft:", {"align", "left"}},      {"placementAlignCenter:", {"align", "center"}},
            {"placementAlignRight:", {"align", "right"}},    {"placementAlignTop:", {"valign", "top"}},
            {"placementAlignMiddle:", {"valign", "middle"}}, {"placementAlignBottom:", {"valign", "bottom"}}};
        auto found = alignments.find(action);
        // An unknown action leaves the layout as it is.
        if (found == alignments.end())
            return;
        entry[found->second.first] = std::string(found->second.second);
    }
    performLayout();
}

platform::Image QXEHTPlacementView::cellImage(const LayoutEntry& entry) const {
    const platform::Size size =
        entry.object ? entry.frame.size : platform::Size{entry.frame.size.height * 1.5, entry.frame.size.height};
    return platform::Image::withSize(size, true, [&](const platform::Rect& rect) {
        if (entry.object) {
            drawEntryContent(entry, rect);
            return;
        }
        platform::controlLook::border(true).withAlpha(0.4).setFill();
        platform::BezierPath::fillRect(rect);
    });
}

void QXEHTPlacementView::drawEntryContent(const LayoutEntry& entry, const platform::Rect& rect) const {
    platform::controlLook::face(false, true).setFill();
    platform::BezierPath::fillRect(rect);
    auto* reference = dynamic_cast<QXReferenceNode*>(entry.object.get());
    if (!reference)
        return;
    const platform::Rect inset = rect.insetBy(6, 2);
    // The clipping set next must not affect later drawing, so it is enclosed by saving and
    // restoring the state; the early return above comes before the save.
    platform::Graphics::saveGraphicsState();
    platform::Graphics::current()->clipToRect(inset);
    double x = inset.origin.x;
    if (auto icon = platform::Image::named(reference->referenceIcon()); icon && icon->isValid()) {
        // The icon keeps its proportions: a cell of 28 less 4 for the inset and 8 more gives a
        // height of 16, so an icon of 64 by 32 is drawn 32 wide.
        const double height = std::max(0.0, inset.size.height - 8);
        const double width = icon->size().height > 0 ? height * icon->size().width / icon->size().height : 0;
        icon->drawInRect({x, inset.origin.y + 4, width, height}, {}, platform::CompositingOperation::SourceOver, 1,
                         true);
        x += width + 4;
    }
    // A title is drawn only if more than 10 units remain beside the icon.
    if (inset.maxX() - x > 10)
        platform::controlLook::drawLabel(reference->title(), {x, inset.origin.y, inset.maxX() - x, inset.size.height},
                                         platform::controlLook::labelFont(platform::Font::systemFont(12)),
                                         platform::controlLook::text(true), platform::TextAlignment::Left);
    platform::Graphics::restoreGraphicsState();
}

void QXEHTPlacementView::drawRect(const platform::Rect&) {
    const platform::Color secondary = platform::Color::gray(0.85);
    const platform::Color selected = platform::controlLook::accent();
    const platform::Color grid = platform::controlLook::border(true);
    // Tests the objects and not the index, so a branch left with spacers alone also shows the
    // message.
    if (!m_branchNode || m_objects.empty()) {
        const std::string text = localized(m_branchNode ? "No Objects" : "No Selection");
        const platform::Font font = platform::Font::systemFont(18);
        const double width = platform::controlLook::labelWidth(text, font) + 2;
        const platform::Rect box = bounds();
        platform::controlLook::drawLabel(text,
                                         {std::floor(box.midX() - width / 2), std::floor(box.midY() - 12), width, 24},
                                         font, platform::controlLook::text(false));
        return;
    }
    for (size_t i = 0; i < m_layout.size(); ++i) {
        const LayoutEntry& entry = m_layout[i];
        const bool isSelected = static_cast<int>(i) == m_selectedIndex;
        if (entry.item && entry.object) {
            // A hidden object keeps its cell, filled plain without icon and title, so it can still
            // be clicked and shown again.
            if (entry.active) {
                drawEntryContent(entry, entry.frame);
            } else {
                secondary.setFill();
                platform::BezierPath::fillRect(entry.frame);
            }
            grid.setStroke();
            platform::BezierPath::strokeRect(entry.frame.insetBy(0.5, 0.5));
        } else if (entry.item) {
            (isSelected ? selected : secondary).setFill();
            platform::BezierPath::fillRect(entry.frame.insetBy(1, 1));
        } else {
            (isSelected ? selected : grid).setFill();
            platform::BezierPath::fillRect(entry.frame.insetBy(isSelected ? 1 : 2, isSelected ? 1 : 2));
        }
    }
}

void QXEHTPlacementView::resetCursorRects() {
    // The same condition as in beginGapDrag, so the resize cursor appears where a drag can be
    // tried.
    for (const auto& entry : m_layout)
        if (entry.columnGap && entry.active)
            addCursorRect(entry.frame, platform::Cursor::resizeLeftRightCursor());
}

void QXEHTPlacementView::mouseDown(const platform::Event& event) {
    const platform::Point point = convertPointFromView(event.locationInWindow(), nullptr);
    const int at = entryAtPoint(point);
    if (at < 0)
        return;
    const LayoutEntry entry = m_layout[at];
    // Column gaps start a resize, cells a drag and drop, and row gaps do nothing here; they serve
    // as drop targets only.
    if (entry.columnGap) {
        beginGapDrag(at);
        return;
    }
    if (!entry.item)
        return;
    auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    pasteboard->declareTypes({QXHTMLExportPlacementItemKey}, nullptr);
    // Only the key travels with the drag. The drop looks up its position in the index again, so no
    // position has to stay valid in between.
    pasteboard->setStringForType(keyAt(index(), entry.index), QXHTMLExportPlacementItemKey);
    dragImage(cellImage(entry), {entry.frame.origin.x, entry.frame.maxY()}, {0, 0}, event, *pasteboard,
              platform::DragOperationGeneric | platform::DragOperationDelete);
    m_selectedIndex = -1;
    setNeedsDisplay(true);
}

void QXEHTPlacementView::mouseDragged(const platform::Event& event) {
    if (m_trackingMouse)
        dragGapTo(convertPointFromView(event.locationInWindow(), nullptr).x);
}

void QXEHTPlacementView::mouseUp(const platform::Event&) {
    endGapDrag();
}

void QXEHTPlacementView::rightMouseDown(const platform::Event& event) {
    const int at = entryAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    auto menu = menuForEntry(at);
    if (!menu || !window())
        return;
    const int64_t chosen = platform::Application::shared().popUpMenu(*menu, *window(), event.locationInWindow());
    // A negative result means that nothing was chosen. The action name and tag are passed on by
    // hand to performMenuAction.
    if (auto item = chosen >= 0 ? menu->itemAtIndex(chosen) : nullptr; item && !item->isSeparatorItem())
        performMenuAction(item->action(), static_cast<int>(item->tag()));
}

uint64_t QXEHTPlacementView::draggingEntered(platform::DraggingInfo& info) {
    auto key = info.draggingPasteboard().stringForType(QXHTMLExportPlacementItemKey);
    if (!key)
        return platform::DragOperationNone;
    // This also stores the target in m_selectedIndex, which drawRect highlights and
    // performDragOperation later uses.
    const int target = dropTargetForKey(*key, convertPointFromView(info.draggingLocation(), nullptr));
    return target < 0 ? platform::DragOperationNone : platform::DragOperationGeneric;
}

void QXEHTPlacementView::draggingExited(platform::DraggingInfo*) {
    m_selectedIndex = -1;
    setNeedsDisplay(true);
}

bool QXEHTPlacementView::performDragOperation(platform::DraggingInfo& info) {
    auto key = info.draggingPasteboard().stringForType(QXHTMLExportPlacementItemKey);
    // Relies on the target stored while dragging instead of working it out from the drop point, so
    // the entry lands where the highlight was.
    if (!key || m_selectedIndex < 0)
        return false;
    return dropKeyOnEntry(*key, m_selectedIndex);
}

void QXEHTPlacementView::concludeDragOperation(platform::DraggingInfo&) {
    m_selectedIndex = -1;
    setNeedsDisplay(true);
}

void QXEHTPlacementView::viewDidMoveToWindow() {
    m_selectedIndex = -1;
    if (window())
        registerForDraggedTypes({QXHTMLExportPlacementItemKey});
}

void QXEHTPlacementView::viewDidMoveToSuperview() {
    auto& center = platform::NotificationCenter::defaultCenter();
    if (m_frameObserver)
        center.removeObserverWithToken(m_frameObserver);
    // Reset before the early return, so a view without a superview does not keep a token that is
    // already removed and remove it again later.
    m_frameObserver = 0;
    if (!superview())
        return;
    // The layout width comes from the surrounding scroll view, so a resized superview must report
    // it; the observer then lays out again.
    superview()->setPostsFrameChangedNotifications(true);
    m_frameObserver = center.addObserver(this, platform::ViewFrameDidChangeNotification, superview(),
                                         [this](const platform::Notification&) { performLayout(); });
    // The size is taken from the new surroundings at once, without waiting for the first resize.
    performLayout();
}
