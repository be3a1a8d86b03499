#include "utilities/HSColorPane.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BezierPath.h"
#include "utilities/HSColorPaneCell.h"
#include "utilities/HSMatrix.h"
#include "utilities/QXColorComparing.h"

using namespace platform;

HSColorPane::Layout HSColorPane::layoutForDefaults() {
    if (UserDefaults::standardUserDefaults().boolForKey("QXUseExtendedColorPalette"))
        return {10, 12, {12, 12}, "palette"};
    return {5, 6, {40, 20}, "palette-short"};
}

HSColorPane::HSColorPane(Rect frame) : View(frame) {
    setActionHandler("onAction:", [this](UserInterfaceItem* sender) { onAction(sender); });
    construct();
}

void HSColorPane::construct() {
    const Layout layout = layoutForDefaults();
    const int64_t R = layout.rows, C = layout.columns;
    const double w = layout.swatch.width, h = layout.swatch.height;
    if (m_colors.empty()) {
        PropertyValue list;
        std::string path = Bundle::main().pathForResource(layout.file, "plist");
        if (!path.empty() && PropertyValue::fromXMLPropertyListFile(path, list) && list.isArray())
            for (const auto& entry : list.arrayValue())
                if (entry.isString())
                    m_colors.push_back(entry.stringValue());
    }

    auto prototype = std::make_shared<HSColorPaneCell>();
    prototype->setButtonType(ButtonType::Toggle);
    prototype->setAllowsMixedState(false);
    prototype->setBordered(false);
    prototype->setAction("onAction:");

    const Rect matrixFrame{4, 4, C * w + (C - 1), R * h + (R + 1)};
    m_matrix = std::make_shared<HSMatrix>(matrixFrame, MatrixMode::Highlight, prototype, R, C);
    m_matrix->setMode(MatrixMode::Radio);
    m_matrix->setAllowsEmptySelection(true);
    m_matrix->setCellSize({w, h});
    m_matrix->setIntercellSpacing({1, 1});
    m_matrix->sizeToCells();
    for (int64_t row = 0; row < R; ++row)
        for (int64_t column = 0; column < C; ++column) {
            auto cell = std::static_pointer_cast<HSColorPaneCell>(m_matrix->cellAtRowColumn(row, column));
            const size_t k = size_t(row * C + column);
            cell->setEnabled(true);
            cell->setState(ControlStateValue::Off);
            cell->setTag(int64_t(k));
            // A short palette file leaves the rest of the grid without colours.
            if (k < m_colors.size()) {
                Color color = colorFromRGBACommaString(m_colors[k]);
                cell->setBackgroundColor(color);
                cell->setRepresentedObject(m_colors[k]);
            }
        }
    m_matrix->deselectAllCells();
    addSubview(m_matrix);
    setFrame({0, 1, matrixFrame.width() + 8, matrixFrame.height() + 6});
}

void HSColorPane::viewDidMoveToWindow() {
    for (int64_t row = 0; row < m_matrix->numberOfRows(); ++row)
        for (int64_t column = 0; column < m_matrix->numberOfColumns(); ++column)
            m_matrix->cellAtRowColumn(row, column)->setTarget(weak_from_this());
}

void HSColorPane::drawRect(const Rect&) {
    Color::whiteColor().setFill();
    BezierPath::fillRect(bounds());
}

Color HSColorPane::color() const {
    auto cell = std::dynamic_pointer_cast<HSColorPaneCell>(
        m_matrix->cellAtRowColumn(m_matrix->selectedRow(), m_matrix->selectedColumn()));
    return cell && cell->backgroundColor() ? *cell->backgroundColor() : Color::whiteColor();
}

void HSColorPane::selectColor(const Color& color) {
    std::optional<std::string> text = RGBACommaString(color.toRGB());
    if (text) {
        for (size_t k = 0; k < m_colors.size(); ++k)
            if (m_colors[k] == *text && m_matrix->selectCellWithTag(int64_t(k)))
                return;
    }
    m_matrix->deselectAllCells();
}

void HSColorPane::onAction(UserInterfaceItem* sender) {
    auto cell = std::dynamic_pointer_cast<HSColorPaneCell>(
        m_matrix->cellAtRowColumn(m_matrix->selectedRow(), m_matrix->selectedColumn()));
    bool fromMatrix = sender == m_matrix.get() || (cell && sender == cell.get());
    if (!fromMatrix || !cell || !cell->backgroundColor())
        return;
    Color color = *cell->backgroundColor();
    NotificationCenter::defaultCenter().post(HSColorPaneColorDidChangeNotification, this);
    if (m_delegate)
        m_delegate->colorPaneDidChangeColor(*this, color);
}
