#pragma once

#include "views/QXOutlineTextFieldCell.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Menu;
}

// A borderless pop-up cell of the outline (priority and completion of task-management documents): the
// title of its selected item, with an arrow under it while its row is selected. The outline pops its menu
// up over the cell and writes the chosen index.
class QXOutlinePopUpCell : public QXOutlineTextFieldCell {
public:
    enum class ArrowPosition { None, Bottom };

    explicit QXOutlinePopUpCell(std::vector<std::string> titles = {});
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXOutlinePopUpCell>(*this); }

    const std::vector<std::string>& itemTitles() const { return m_titles; }
    int64_t numberOfItems() const { return int64_t(m_titles.size()); }
    // -1 when nothing is selected; an index out of range selects nothing.
    int64_t indexOfSelectedItem() const { return m_selected; }
    void selectItemAtIndex(int64_t index);
    std::string titleOfSelectedItem() const;
    ArrowPosition arrowPosition() const { return m_arrow; }
    void setArrowPosition(ArrowPosition position) { m_arrow = position; }
    // A menu of the items (in the text colour when there is one), the selected one checked.
    std::shared_ptr<platform::Menu> menu() const;

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    platform::Size cellSize() const override;

private:
    std::vector<std::string> m_titles;
    int64_t m_selected = -1;
    ArrowPosition m_arrow = ArrowPosition::None;
};
