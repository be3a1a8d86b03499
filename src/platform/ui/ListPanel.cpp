/*
 * Hands out one floating panel with a pop-up of list markers and a button that sends an action.
 * The pop-up shows localized titles while callers deal in format strings, and the two are tied by
 * position alone: markerFormat() turns the selected index into a format and setMarkerFormat() goes
 * the other way. sharedListPanel() runs build() right after construction, because both methods
 * need the pop-up it creates.
 */
#include "platform/ui/ListPanel.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

#include <vector>

namespace platform {

namespace {

std::shared_ptr<ListPanel>& listPanelSharedInstance() {
    // Never destroyed: receivers may ask it while the program ends.
    static auto* panel = new std::shared_ptr<ListPanel>;
    return *panel;
}

// The list formats in the order of the Markers pop-up's items.
constexpr const char* Markers[] = {"", "{disc}", "{circle}", "{hyphen}", "{decimal}.", "{lower-alpha}.", "{lower-roman}."};

// Must keep the order and length of Markers, since an item's index is used to look up its format
// there. The numbered samples are not localized.
std::vector<std::string> markerTitles() {
    return {localizedString("None"),  "\u2022 " + localizedString("Bullets"), "\u25e6 " + localizedString("Circles"),
            "\u2043 " + localizedString("Dashes"), "1. 2. 3.", "a. b. c.", "i. ii. iii."};
}

} // namespace

ListPanel& ListPanel::sharedListPanel() {
    auto& panel = listPanelSharedInstance();
    if (!panel) {
        panel = std::make_shared<ListPanel>();
        panel->build();
    }
    return *panel;
}

ListPanel::ListPanel() : Panel({0, 0, 260, 84}, Titled | Closable | UtilityWindow) {
    setTitle(localizedString("List"));
    setFloatingPanel(true);
    setWorksWhenModal(true);
}

void ListPanel::build() {
    auto& content = *contentView();
    auto label = TextField::labelWithString(localizedString("Markers"));
    label->setFrame({12, 51, 64, 18});
    content.addSubview(label);
    m_markers = std::make_shared<PopUpButton>(Rect{80, 47, 168, 24});
    for (const auto& title : markerTitles())
        m_markers->addItemWithTitle(title);
    // Starts on the bullets entry, index 1, whose format is "{disc}".
    m_markers->selectItemAtIndex(1);
    content.addSubview(m_markers);
    // Without a target the action goes along the chain of the window being edited.
    auto apply = Button::buttonWithTitle(localizedString("Apply List"), ChangeListAction);
    apply->setFrame({118, 10, 130, 26});
    content.addSubview(apply);
}

// An index outside Markers, such as a negative one when nothing is selected, gives the empty
// string, the same answer as the first entry.
std::string ListPanel::markerFormat() const {
    const int64_t index = m_markers->indexOfSelectedItem();
    return index >= 0 && size_t(index) < std::size(Markers) ? Markers[index] : "";
}

// The comparison is exact, so "{decimal}" without its final period matches nothing. On failure the
// current choice stays.
bool ListPanel::setMarkerFormat(const std::string& format) {
    for (size_t i = 0; i < std::size(Markers); ++i)
        if (format == Markers[i]) {
            m_markers->selectItemAtIndex(int64_t(i));
            return true;
        }
    return false;
}

} // namespace platform
