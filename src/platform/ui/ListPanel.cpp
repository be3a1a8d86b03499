#include "platform/ui/ListPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

namespace platform {

namespace {

std::shared_ptr<ListPanel>& listPanelSharedInstance() {
    // Never destroyed: receivers may ask it while the program ends.
    static auto* panel = new std::shared_ptr<ListPanel>;
    return *panel;
}

struct Marker {
    const char* title;
    const char* format;
};

constexpr Marker Markers[] = {
    {"None", ""},
    {"\u2022 Bullets", "{disc}"},
    {"\u25e6 Circles", "{circle}"},
    {"\u2043 Dashes", "{hyphen}"},
    {"1. 2. 3.", "{decimal}."},
    {"a. b. c.", "{lower-alpha}."},
    {"i. ii. iii.", "{lower-roman}."},
};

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
    setTitle("List");
    setFloatingPanel(true);
    setWorksWhenModal(true);
}

void ListPanel::build() {
    auto& content = *contentView();
    auto label = TextField::labelWithString("Markers");
    label->setFrame({12, 51, 64, 18});
    content.addSubview(label);
    m_markers = std::make_shared<PopUpButton>(Rect{80, 47, 168, 24});
    for (const auto& marker : Markers)
        m_markers->addItemWithTitle(marker.title);
    m_markers->selectItemAtIndex(1);
    content.addSubview(m_markers);
    // Without a target the action goes along the chain of the window being edited.
    auto apply = Button::buttonWithTitle("Apply List", ChangeListAction);
    apply->setFrame({118, 10, 130, 26});
    content.addSubview(apply);
}

std::string ListPanel::markerFormat() const {
    const int64_t index = m_markers->indexOfSelectedItem();
    return index >= 0 && size_t(index) < std::size(Markers) ? Markers[index].format : "";
}

bool ListPanel::setMarkerFormat(const std::string& format) {
    for (size_t i = 0; i < std::size(Markers); ++i)
        if (format == Markers[i].format) {
            m_markers->selectItemAtIndex(int64_t(i));
            return true;
        }
    return false;
}

} // namespace platform
