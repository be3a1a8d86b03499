/*
 * Draws a pop-up cell as a plain label and builds its menu on demand. One selected index decides
 * both the text drawn and the item checked in the menu, and only selectItemAtIndex changes it.
 * Each menu item carries its title's index as its tag, so a chosen item leads back to an index.
 */
#include "views/QXOutlinePopUpCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Menu.h"

#include <cmath>

QXOutlinePopUpCell::QXOutlinePopUpCell(std::vector<std::string> titles) : m_titles(std::move(titles)) {
    setEditable(true);
}

void QXOutlinePopUpCell::selectItemAtIndex(int64_t index) {
    // Storing -1 for an index out of range lets titleOfSelectedItem index m_titles with no upper
    // check: with 3 titles, index 3 selects nothing.
    m_selected = index >= 0 && index < numberOfItems() ? index : -1;
}

std::string QXOutlinePopUpCell::titleOfSelectedItem() const {
    return m_selected >= 0 ? m_titles[size_t(m_selected)] : std::string();
}

std::shared_ptr<platform::Menu> QXOutlinePopUpCell::menu() const {
    auto menu = std::make_shared<platform::Menu>();
    for (size_t i = 0; i < m_titles.size(); ++i) {
        auto item = menu->addItemWithTitle(m_titles[i]);
        item->setTag(int64_t(i));
        if (textColor()) {
            platform::TextAttributes attributes;
            attributes.foregroundColor = textColor();
            item->setAttributedTitle(platform::AttributedString(m_titles[i], attributes));
        }
        if (int64_t(i) == m_selected)
            item->setState(platform::ControlStateValue::On);
    }
    return menu;
}

void QXOutlinePopUpCell::drawWithFrame(const platform::Rect& frame, platform::View&) {
    const platform::Color color = drawingTextColor();
    platform::controlLook::drawLabel(titleOfSelectedItem(), frame.insetBy(2, 0), font(), color, alignment());
    if (m_arrow != ArrowPosition::Bottom)
        return;
    // A small downward arrow at the bottom right: the cell opens a menu.
    const bool flipped = platform::Graphics::current() && platform::Graphics::current()->isFlipped();
    const double cx = frame.maxX() - 8;
    // The base lies 6 points inside the bottom edge, which is maxY when flipped and minY
    // otherwise. Flipped with maxY 20, the base is at 14 and the tip at 17.
    const double base = flipped ? frame.maxY() - 6 : frame.minY() + 6;
    const double tip = flipped ? base + 3 : base - 3;
    platform::BezierPath path;
    path.moveTo({cx - 3.5, base});
    path.lineTo({cx + 3.5, base});
    path.lineTo({cx, tip});
    path.closePath();
    color.setFill();
    path.fill();
}

platform::Size QXOutlinePopUpCell::cellSize() const {
    double width = 0;
    for (const auto& title : m_titles)
        width = std::max(width, platform::controlLook::labelWidth(title, font()));
    // Measured over all titles, so changing the selection leaves the size alone.
    return {std::ceil(width) + 20, std::ceil(font().pointSize() * 1.5)};
}
