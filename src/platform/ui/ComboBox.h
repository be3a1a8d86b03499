#pragma once

#include "platform/ui/TextField.h"

#include <vector>

namespace platform {

class ComboBox;

// The list a combo box offers, when it does not hold its own items.
class ComboBoxDataSource {
public:
    virtual ~ComboBoxDataSource() = default;
    virtual int64_t numberOfItemsInComboBox(ComboBox&) { return 0; }
    virtual PropertyValue objectValueForItemAtIndex(ComboBox&, int64_t) { return {}; }
    // The first item that starts with `text`, for completion; empty when none.
    virtual std::string completedString(ComboBox&, const std::string&) { return {}; }
};

// A text field with a button at its right end that pops up a list of values; choosing one puts it in the
// field and sends the action. The list is the box's own items or a data source's.
class ComboBox : public TextField {
public:
    explicit ComboBox(Rect frame = {});

    bool usesDataSource() const { return m_dataSource != nullptr; }
    ComboBoxDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(ComboBoxDataSource* dataSource) { m_dataSource = dataSource; }
    void addItemWithObjectValue(PropertyValue value) { m_items.push_back(std::move(value)); }
    void removeAllItems() { m_items.clear(); }
    int64_t numberOfItems();
    PropertyValue itemObjectValueAtIndex(int64_t index);
    int64_t indexOfSelectedItem() const { return m_selected; }
    void selectItemAtIndex(int64_t index);
    // The first item starting with `prefix` (case-insensitively for ASCII), or the data source's answer.
    std::string completedString(const std::string& prefix);

    static constexpr double buttonWidth() { return 18; }
    Rect buttonRect() const;
    void mouseDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;

private:
    ComboBoxDataSource* m_dataSource = nullptr;
    std::vector<PropertyValue> m_items;
    int64_t m_selected = -1;
};

} // namespace platform
