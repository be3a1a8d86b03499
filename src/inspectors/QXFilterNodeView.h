#pragma once

#include "platform/ui/View.h"
#include "utilities/HSObserver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Matrix;
class PopUpButton;
class ScrollView;
class TextField;
} // namespace platform

class HSDateTimeField;
class QXFilterInspector;
class QXFilterNode;

// The editor of one filter condition: add and remove buttons, the condition type and operator pop-ups and a value
// editor (a text field, a date field or a grid of icons). A condition that is itself a group (possible in a file)
// gets a row that says it cannot be edited here.
class QXFilterNodeView : public platform::View, public HSObserver {
public:
    enum class Kind { Text, Date, Icons, Group };
    static constexpr double Width = 272, GridWidth = 220, GridCell = 20, GridSpacing = 3;
    // The row kind of a condition type: 1 and 2 text, 3 and 4 date, 5 icons, 0 a group.
    static Kind kindForType(int32_t type);
    // The icon grid's columns (9 in its 220 points) and height for a number of icons.
    static int64_t gridColumns() { return int64_t((GridWidth - 9) / (GridCell + GridSpacing)); }
    static double gridHeight(size_t icons);

    // A new row of the kind for the inspector.
    static std::shared_ptr<QXFilterNodeView> rowOfKind(Kind kind, QXFilterInspector* inspector);
    ~QXFilterNodeView() override;

    Kind kind() const { return m_kind; }
    void setInspector(QXFilterInspector* inspector) { m_inspector = inspector; }
    const std::shared_ptr<QXFilterNode>& filter() const { return m_filter; }
    void setFilter(const std::shared_ptr<QXFilterNode>& filter);
    int32_t type() const { return m_type; }
    void updateControls();

    // Actions.
    void addFilter();
    void removeFilter();
    void changeFilterType(int64_t type);
    void changeFilterOperator(int64_t op);
    // Text rows: the value as typed (every keystroke); date rows: the date; icons rows: the icon toggled.
    void changeFilterValue();
    void addIcon();

    platform::Button* addButton() const { return m_addButton.get(); }
    platform::Button* deleteButton() const { return m_deleteButton.get(); }
    platform::PopUpButton* typePopUp() const { return m_typePopUp.get(); }
    platform::PopUpButton* operatorPopUp() const { return m_operatorPopUp.get(); }
    platform::TextField* valueControl() const { return m_valueControl.get(); }
    HSDateTimeField* dateField() const { return m_dateField.get(); }
    platform::Matrix* iconsMatrix() const { return m_iconsMatrix.get(); }
    // The icon names of the grid, in cell order.
    const std::vector<std::string>& gridNames() const { return m_gridNames; }

    void notifiedOfFilterNodeDidChangeProperty(QXFilterNode* node, const std::string& property) override;

private:
    explicit QXFilterNodeView(Kind kind);
    void build();
    void rebuildGrid();
    std::shared_ptr<platform::Button> smallButton(const std::string& title, const std::string& action, double x);

    Kind m_kind;
    QXFilterInspector* m_inspector = nullptr;
    std::weak_ptr<QXFilterNodeView> m_self;
    std::shared_ptr<QXFilterNode> m_filter;
    int32_t m_type = 0;
    std::shared_ptr<platform::Button> m_addButton, m_deleteButton, m_addIconButton;
    std::shared_ptr<platform::PopUpButton> m_typePopUp, m_operatorPopUp;
    std::shared_ptr<platform::TextField> m_valueControl;
    std::shared_ptr<HSDateTimeField> m_dateField;
    std::shared_ptr<platform::Matrix> m_iconsMatrix;
    std::shared_ptr<platform::ScrollView> m_scrollMatrix;
    std::vector<std::string> m_gridNames;
};
