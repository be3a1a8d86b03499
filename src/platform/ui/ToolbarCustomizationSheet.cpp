#include "platform/ui/ToolbarCustomizationSheet.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double Margin = 20;
constexpr double RowHeight = 22;
constexpr double ColumnWidth = 200;
constexpr int Columns = 2;
} // namespace

std::shared_ptr<ToolbarCustomizationSheet> ToolbarCustomizationSheet::make(Toolbar& toolbar) {
    auto sheet = std::make_shared<ToolbarCustomizationSheet>(toolbar);
    std::weak_ptr<Responder> target = std::static_pointer_cast<Responder>(std::shared_ptr<Window>(sheet));
    for (auto& box : sheet->m_checkboxes)
        box->setTarget(target);
    sheet->m_restore->setTarget(target);
    sheet->m_done->setTarget(target);
    return sheet;
}

ToolbarCustomizationSheet::ToolbarCustomizationSheet(Toolbar& toolbar)
    : Window({0, 0, 2 * Margin + Columns * ColumnWidth, 200}, Titled), m_toolbar(toolbar) {
    setTitle(localizedString("Customize Toolbar…"));
    ToolbarDelegate* delegate = toolbar.delegate();
    std::vector<std::string> labels;
    if (delegate)
        for (const auto& identifier : delegate->toolbarAllowedItemIdentifiers(toolbar)) {
            if (Toolbar::isStandardItemIdentifier(identifier))
                continue;
            auto item = delegate->toolbarItemForItemIdentifier(toolbar, identifier, false);
            if (!item)
                continue;
            m_identifiers.push_back(identifier);
            labels.push_back(item->paletteLabel().empty() ? identifier : item->paletteLabel());
        }
    const int64_t rows = (int64_t(m_identifiers.size()) + Columns - 1) / Columns;
    const double height = Margin + 24 + double(rows) * RowHeight + 16 + 28 + Margin;
    setFrame({0, 0, frame().width(), height});
    auto& content = *contentView();
    content.setFrame({0, 0, frame().width(), height});

    auto heading = TextField::labelWithString(localizedString("Choose the items of the toolbar:"));
    heading->setFrame({Margin, height - Margin - 18, frame().width() - 2 * Margin, 18});
    content.addSubview(heading);
    const double top = height - Margin - 24;
    for (size_t i = 0; i < m_identifiers.size(); ++i) {
        auto box = Button::checkboxWithTitle(labels[i], "toggleToolbarItem:");
        const int64_t row = int64_t(i) / Columns, column = int64_t(i) % Columns;
        box->setFrame({Margin + double(column) * ColumnWidth, top - double(row + 1) * RowHeight, ColumnWidth - 8,
                       RowHeight - 2});
        box->setTag(int64_t(i));
        content.addSubview(box);
        m_checkboxes.push_back(box);
    }
    m_restore = Button::buttonWithTitle(localizedString("Restore Defaults"), "restoreToolbarDefaults:");
    m_restore->setFrame({Margin, Margin, 150, 28});
    m_done = Button::buttonWithTitle(localizedString("Done"), "endToolbarCustomization:");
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
    syncCheckboxes();
}

Button* ToolbarCustomizationSheet::checkboxForIdentifier(const std::string& identifier) const {
    auto found = std::find(m_identifiers.begin(), m_identifiers.end(), identifier);
    return found == m_identifiers.end() ? nullptr : m_checkboxes[size_t(found - m_identifiers.begin())].get();
}

void ToolbarCustomizationSheet::toggle(int64_t index) {
    if (index < 0 || size_t(index) >= m_identifiers.size())
        return;
    const std::string& identifier = m_identifiers[size_t(index)];
    auto identifiers = m_toolbar.itemIdentifiers();
    auto found = std::find(identifiers.begin(), identifiers.end(), identifier);
    if (found != identifiers.end()) {
        identifiers.erase(found);
    } else {
        auto flexible = std::find(identifiers.rbegin(), identifiers.rend(), Toolbar::FlexibleSpaceItemIdentifier);
        identifiers.insert(flexible == identifiers.rend() ? identifiers.end() : std::prev(flexible.base()), identifier);
    }
    m_toolbar.setItemIdentifiers(identifiers);
    m_toolbar.saveConfiguration();
    m_toolbar.validateVisibleItems();
    syncCheckboxes();
}

void ToolbarCustomizationSheet::restoreDefaults() {
    if (auto* delegate = m_toolbar.delegate())
        m_toolbar.setItemIdentifiers(delegate->toolbarDefaultItemIdentifiers(m_toolbar));
    m_toolbar.saveConfiguration();
    m_toolbar.validateVisibleItems();
    syncCheckboxes();
}

void ToolbarCustomizationSheet::syncCheckboxes() {
    auto shown = m_toolbar.itemIdentifiers();
    for (size_t i = 0; i < m_identifiers.size(); ++i) {
        const bool on = std::find(shown.begin(), shown.end(), m_identifiers[i]) != shown.end();
        m_checkboxes[i]->setState(on ? ControlStateValue::On : ControlStateValue::Off);
    }
}

} // namespace platform
