/*
 * Builds a sheet of check boxes, one per item the toolbar's delegate offers, and turns clicks,
 * drops and resets into new identifier lists for the toolbar. The toolbar's own list is the truth:
 * a change reads or replaces it through customizeItemIdentifiers, and syncCheckboxes then copies
 * the result back into the boxes. The identifiers, the boxes and the boxes' tags share one index,
 * fixed at construction. A sheet has to come from make for its controls to be aimed at it.
 */
#include "platform/ui/ToolbarCustomizationSheet.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double Margin = 20;
constexpr double RowHeight = 22;
constexpr double ColumnWidth = 200;
constexpr int Columns = 2;
// How far the mouse moves, pressed, before a click on a check box becomes a drag of its item.
constexpr double DragDistance = 4;

// A check box that a click toggles and a drag carries, as its item, to the toolbar.
class PaletteCheckbox : public Button {
public:
    PaletteCheckbox(std::string title, std::string identifier)
        : Button({}, std::move(title)), m_identifier(std::move(identifier)) {}

    // Runs its own event loop from press to release, so one gesture ends as a click, a drag or
    // nothing.
    void mouseDown(const Event& event) override {
        Window* host = window();
        if (!isEnabled() || !host)
            return;
        highlight(true);
        const Point start = event.locationInWindow();
        while (auto next = host->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseDragged) |
                                                       eventMaskFromType(EventType::LeftMouseUp))) {
            const Point at = next->locationInWindow();
            if (next->type() == EventType::LeftMouseUp) {
                highlight(false);
                // A release outside the box cancels the click; the null view means the point is in
                // window coordinates.
                if (bounds().contains(convertPointFromView(at, nullptr)))
                    performClick();
                return;
            }
            // Measures the straight line from the press, not the path travelled: 3 across and 3 up
            // is about 4.2 and starts a drag, 2 and 3 is about 3.6 and does not.
            if (std::hypot(at.x - start.x, at.y - start.y) >= DragDistance) {
                highlight(false);
                auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
                pasteboard.declareTypes({PasteboardTypeToolbarItem}, nullptr);
                pasteboard.setStringForType(m_identifier, PasteboardTypeToolbarItem);
                // This runs the whole drag, mouse up included, in View::runDrag, so nothing is
                // left for this loop and no click follows.
                dragPasteboard(pasteboard, *next, DragOperationMove | DragOperationCopy);
                return;
            }
        }
        // Reached when the window delivers no further event; the press is dropped without a click.
        highlight(false);
    }

private:
    std::string m_identifier;
};
} // namespace

// Targets are set here and not in the constructor because a weak pointer to the sheet can't be had
// until a shared pointer owns it. Being weak, they don't make the sheet and its controls keep one
// another alive.
std::shared_ptr<ToolbarCustomizationSheet> ToolbarCustomizationSheet::make(Toolbar& toolbar) {
    auto sheet = std::make_shared<ToolbarCustomizationSheet>(toolbar);
    std::weak_ptr<Responder> target = std::static_pointer_cast<Responder>(std::shared_ptr<Window>(sheet));
    for (auto& box : sheet->m_checkboxes)
        box->setTarget(target);
    sheet->m_restore->setTarget(target);
    sheet->m_done->setTarget(target);
    return sheet;
}

// Keeps a reference to the toolbar, which must therefore outlive the sheet. Without a delegate the
// sheet has no check boxes but still has its two buttons.
ToolbarCustomizationSheet::ToolbarCustomizationSheet(Toolbar& toolbar)
    : Window({0, 0, 2 * Margin + Columns * ColumnWidth, 200}, Titled), m_toolbar(toolbar) {
    setTitle(localizedString("Customize Toolbar"));
    ToolbarDelegate* delegate = toolbar.delegate();
    std::vector<std::string> labels;
    if (delegate)
        for (const auto& identifier : delegate->toolbarAllowedItemIdentifiers(toolbar)) {
            // Standard items may appear in a toolbar several times, which an on/off box can't
            // express.
            if (Toolbar::isStandardItemIdentifier(identifier))
                continue;
            auto item = delegate->toolbarItemForItemIdentifier(toolbar, identifier, false);
            if (!item)
                continue;
            // Skipped items enter neither list, so an index means the same item in both, and later
            // in m_checkboxes.
            m_identifiers.push_back(identifier);
            labels.push_back(item->paletteLabel().empty() ? identifier : item->paletteLabel());
        }
    // Rounds up: 5 items give (5 + 1) / 2 = 3 rows, none give 0.
    const int64_t rows = (int64_t(m_identifiers.size()) + Columns - 1) / Columns;
    // Stacks margin, heading, rows, gap, buttons and margin: 3 rows make 20 + 24 + 66 + 16 + 28 +
    // 20 = 174.
    const double height = Margin + 24 + double(rows) * RowHeight + 16 + 28 + Margin;
    setFrame({0, 0, frame().width(), height});
    auto& content = *contentView();
    content.setFrame({0, 0, frame().width(), height});

    auto heading = TextField::labelWithString(localizedString("Choose the items of the toolbar:"));
    heading->setFrame({Margin, height - Margin - 18, frame().width() - 2 * Margin, 18});
    content.addSubview(heading);
    // Here y grows upward, so rows are counted down from this line. At height 174 it is 130; the
    // third row starts at 64, which is 16 above the buttons' top at 48.
    const double top = height - Margin - 24;
    for (size_t i = 0; i < m_identifiers.size(); ++i) {
        auto box = std::make_shared<PaletteCheckbox>(labels[i], m_identifiers[i]);
        box->setButtonType(ButtonType::Switch);
        box->setAction("toggleToolbarItem:");
        // Fills row by row: item 3 lands in row 1, column 1, at x = 220.
        const int64_t row = int64_t(i) / Columns, column = int64_t(i) % Columns;
        box->setFrame({Margin + double(column) * ColumnWidth, top - double(row + 1) * RowHeight, ColumnWidth - 8,
                       RowHeight - 2});
        // The tag is the index that toggle receives when the box is clicked.
        box->setTag(int64_t(i));
        content.addSubview(box);
        m_checkboxes.push_back(box);
    }
    m_restore = Button::buttonWithTitle(localizedString("Restore Defaults"), "restoreToolbarDefaults:");
    m_restore->setFrame({Margin, Margin, 150, 28});
    m_done = Button::buttonWithTitle(localizedString("Done"), "endToolbarCustomization:");
    // Lets the Return key press Done.
    m_done->setKeyEquivalent("\r");
    m_done->setFrame({frame().width() - Margin - 100, Margin, 100, 28});
    content.addSubview(m_restore);
    content.addSubview(m_done);

    setActionHandler("toggleToolbarItem:", [this](UserInterfaceItem* sender) {
        if (sender)
            toggle(sender->tag());
    });
    setActionHandler("restoreToolbarDefaults:", [this](UserInterfaceItem*) { restoreDefaults(); });
    setActionHandler("endToolbarCustomization:", [this](UserInterfaceItem*) {
        if (auto* parent = sheetParent())
            parent->endSheet(*this, 1);
    });
    // Has to come after the loop above, since it expects a box for each identifier.
    syncCheckboxes();
}

Button* ToolbarCustomizationSheet::checkboxForIdentifier(const std::string& identifier) const {
    auto found = std::find(m_identifiers.begin(), m_identifiers.end(), identifier);
    return found == m_identifiers.end() ? nullptr : m_checkboxes[size_t(found - m_identifiers.begin())].get();
}

// Decides by what the toolbar holds now, not by the box's state, so a box that was out of step is
// corrected by the sync at the end. A tag outside the list is ignored.
void ToolbarCustomizationSheet::toggle(int64_t index) {
    if (index < 0 || size_t(index) >= m_identifiers.size())
        return;
    const std::string& identifier = m_identifiers[size_t(index)];
    auto identifiers = m_toolbar.itemIdentifiers();
    auto found = std::find(identifiers.begin(), identifiers.end(), identifier);
    if (found != identifiers.end()) {
        identifiers.erase(found);
    } else {
        // The base of a reverse iterator lies one past its element, so std::prev gives the
        // flexible space itself and the insertion goes before it: adding D to A, flex, B, flex, C
        // gives A, flex, B, D, flex, C.
        auto flexible = std::find(identifiers.rbegin(), identifiers.rend(), Toolbar::FlexibleSpaceItemIdentifier);
        identifiers.insert(flexible == identifiers.rend() ? identifiers.end() : std::prev(flexible.base()), identifier);
    }
    customizeItemIdentifiers(m_toolbar, identifiers);
    // customizeItemIdentifiers syncs the sheet registered with the toolbar; this call also covers
    // a sheet that is not registered there.
    syncCheckboxes();
}

void ToolbarCustomizationSheet::restoreDefaults() {
    if (auto* delegate = m_toolbar.delegate())
        customizeItemIdentifiers(m_toolbar, delegate->toolbarDefaultItemIdentifiers(m_toolbar));
    syncCheckboxes();
}

// The new list must be set before it is saved and validated, as both work on the toolbar's current
// items. A toolbar with no sheet open just skips the last step.
void ToolbarCustomizationSheet::customizeItemIdentifiers(Toolbar& toolbar,
                                                         const std::vector<std::string>& identifiers) {
    toolbar.setItemIdentifiers(identifiers);
    toolbar.saveConfiguration();
    toolbar.validateVisibleItems();
    if (auto* sheet = dynamic_cast<ToolbarCustomizationSheet*>(toolbar.customizationSheet()))
        sheet->syncCheckboxes();
}

// Both positions count in the list as it was before the drop.
std::vector<std::string> ToolbarCustomizationSheet::identifiersAfterDrop(std::vector<std::string> identifiers,
                                                                         const std::string& identifier,
                                                                         std::optional<size_t> from, size_t to) {
    to = std::min(to, identifiers.size());
    // An item dragged from the sheet that is already shown becomes a move, which keeps it from
    // appearing twice.
    if (!from && !Toolbar::isStandardItemIdentifier(identifier)) {
        auto found = std::find(identifiers.begin(), identifiers.end(), identifier);
        if (found != identifiers.end())
            from = size_t(found - identifiers.begin());
    }
    if (from) {
        // A position that no longer holds this identifier is out of date, so the list is returned
        // unchanged.
        if (*from >= identifiers.size() || identifiers[*from] != identifier)
            return identifiers;
        identifiers.erase(identifiers.begin() + std::ptrdiff_t(*from));
        // Removing an earlier item shifts the target left. Moving A from 0 to 3 in A, B, C, D
        // leaves B, C, D with target 2, giving B, C, A, D; moving D from 3 to 1 needs no shift and
        // gives A, D, B, C.
        if (to > *from)
            --to;
    }
    identifiers.insert(identifiers.begin() + std::ptrdiff_t(to), identifier);
    return identifiers;
}

void ToolbarCustomizationSheet::syncCheckboxes() {
    auto shown = m_toolbar.itemIdentifiers();
    for (size_t i = 0; i < m_identifiers.size(); ++i) {
        const bool on = std::find(shown.begin(), shown.end(), m_identifiers[i]) != shown.end();
        m_checkboxes[i]->setState(on ? ControlStateValue::On : ControlStateValue::Off);
    }
}

} // namespace platform
