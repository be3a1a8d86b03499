/*
 * Builds the picture grids for styles, shapes, connections and colours, shows them in popovers or
 * inspectors, and applies the chosen document or colour style. Shipped lists become Choice
 * records, makeGrid turns those into a matrix whose action is sent to the window controller, and
 * popoverForGrid or collectionFor wraps the matrix. For styles the cell's tag is its place in the
 * list, and the switch methods read that list again and index it, so grid and list must keep the
 * same order. Popovers and inspector collections are made on first use and kept until dropPickers
 * closes and releases them.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "document/QXDocument.h"
#include "exporting/QXMapPreview.h"
#include "inspectors/QXBackgroundInspector.h"
#include "inspectors/QXCollectionInspector.h"
#include "inspectors/QXIconsInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleDocument.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/AccessibilityButtonCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"
#include "utilities/HSMatrix.h"
#include "utilities/QXPopoverController.h"
#include "views/QXOutlineMapView.h"
#include "window/QXPagingControl.h"
#include "window/QXPickerPreview.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::PropertyValue;

// One cell of a picker grid: its picture, what it carries and the name assistive applications read.
struct Choice {
    // Empty when there is neither a shipped picture nor a drawn preview; the cell then shows no
    // image.
    std::optional<platform::Image> image;
    // The place in the list for styles, task shapes and connections, but the FrameType number for
    // branch and root shapes.
    int64_t tag = 0;
    // The dictionary of values of a task shape or connection style; left unset for the other grids
    // and when the values cannot be read.
    PropertyValue represented;
    std::string name;
};

// An image cell of a picker grid, named for assistive applications.
class PickerCell : public platform::ButtonCell, public platform::AccessibilityButtonCell {
public:
    using ButtonCell::ButtonCell;
    // Keeps a clone made through the base type a PickerCell. makeGrid relies on this when it casts
    // the grid's cells to give them their names, and the ring would be lost without it.
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<PickerCell>(*this); }
    // The choice the selection shows (the cell on) is framed in the accent colour.
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override {
        // The ordinary drawing comes first so that the ring lies on top of the picture.
        ButtonCell::drawWithFrame(frame, view);
        if (state() != platform::ControlStateValue::On || !image())
            return;
        // Restores the graphics state on leaving, so the accent stroke colour does not leak into
        // the drawing of the next cell.
        platform::Graphics::StateGuard guard;
        auto ring = platform::BezierPath::withRoundedRect(frame.insetBy(1.5, 1.5), 3, 3);
        ring.setLineWidth(3);
        platform::controlLook::accent().setStroke();
        ring.stroke();
    }
    void setAccessibilityName(std::string name) { m_name = std::move(name); }
    // Answers only the title here; every other attribute falls through to the general button
    // behaviour.
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override {
        if (attribute == platform::AccessibilityTitleAttribute)
            return m_name;
        return AccessibilityButtonCell::accessibilityAttributeValue(attribute);
    }

protected:
    // Gives the accessibility base class the button cell it has to describe, which is this same
    // object.
    platform::ButtonCell& accessibilityButtonCell() override { return *this; }

private:
    std::string m_name;
};

// The localized name of a shipped picture, "Choice N" when the list gives none.
std::string choiceName(const std::string& picture, size_t index) {
    if (!picture.empty())
        return platform::localizedString(picture);
    // The index counts from 0 and the label from 1, so the first unnamed picture reads "Choice 1".
    return platform::localizedString("Choice") + " " + std::to_string(index + 1);
}

// A file name from a shipped list, used only as a plain name inside its folder.
bool isPlainName(const std::string& name) {
    // Separators of both kinds, the two dot names and an embedded null character are refused, so a
    // name cannot lead out of its folder or be cut short as a path. "a.b" passes, "a/b" does not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// A missing key and a value that is not a string both read as empty. Callers need no separate
// check, because isPlainName refuses an empty name and choiceName falls back to a number.
std::string stringOf(const PropertyValue::Dictionary& entry, const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

// Gives nothing when the name is not plain, when the bundle has no such list, or when the file
// cannot be parsed; callers cannot tell these apart.
std::optional<PropertyValue> bundlePropertyList(const std::string& name, const std::string& folder = {}) {
    if (!isPlainName(name))
        return std::nullopt;
    const std::string path = platform::Bundle::main().pathForResource(name, "plist", folder);
    PropertyValue value;
    // The empty path is tested first, so no parse is tried when the bundle found nothing.
    if (path.empty() || !PropertyValue::fromXMLPropertyListFile(path, value))
        return std::nullopt;
    return value;
}

// The entries (dictionaries) of a shipped list of shapes; none when it cannot be read.
std::optional<std::vector<PropertyValue::Dictionary>> shapeList(const std::string& name) {
    auto list = bundlePropertyList(name);
    if (!list || !list->isArray())
        return std::nullopt;
    std::vector<PropertyValue::Dictionary> entries;
    // An entry that is not a dictionary becomes an empty one instead of being skipped, so entry i
    // of the result is still entry i of the list and the tags made from positions stay right.
    for (const auto& entry : list->arrayValue())
        entries.push_back(entry.isDictionary() ? entry.dictionaryValue() : PropertyValue::Dictionary{});
    return entries;
}

// The image the bundle holds under the entry's "ToolbarImage", else the drawn one.
std::optional<platform::Image> namedOr(const std::string& name, const std::function<platform::Image()>& draw) {
    // The drawing function runs only when no shipped image is found, and always before this
    // returns. That is why callers may pass lambdas that capture their locals by reference.
    if (isPlainName(name))
        if (auto image = platform::Image::named(name))
            return image;
    return draw();
}

// Style previews take a while to draw; each is drawn once per file, layout and size.
std::optional<platform::Image> cachedStylePreview(const std::string& path, const std::string& layoutName,
                                                  platform::Size size) {
    // Lives as long as the process and is shared by all windows. A preview that could not be drawn
    // is stored as empty too, so the attempt is not repeated.
    static std::map<std::string, std::optional<platform::Image>> cache;
    // The line breaks keep path, layout and size apart, so that two different combinations do not
    // run together into one key.
    const std::string key =
        path + "\n" + layoutName + "\n" + std::to_string(size.width) + "x" + std::to_string(size.height);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, QXPickerPreview::stylePreview(path, layoutName, size)).first;
    return found->second;
}

// A size with either side zero or negative counts as not given and becomes 64 by 48. Both the
// previews and makeGrid pass through here, so drawn pictures match the cells they go into.
platform::Size cellSizeOr(platform::Size size) {
    return size.width <= 0 || size.height <= 0 ? platform::Size{64, 48} : size;
}

// The grid of a list: columns or rows as asked (a negative count derived from the other), filled row by row.
std::shared_ptr<platform::Matrix> makeGrid(const std::vector<Choice>& choices, int64_t columns, int64_t rows,
                                           double spacing, platform::Size size, const std::string& action,
                                           const std::shared_ptr<platform::Responder>& target) {
    const auto n = int64_t(choices.size());
    size = cellSizeOr(size);
    // A negative spacing stands for the default of 6; zero is accepted as it is.
    if (spacing < 0)
        spacing = 6;
    // Rounds the quotient up in whole numbers: 7 choices in 5 columns give (7 + 4) / 5 = 2 rows.
    // The divisor must be positive, which the limits below ensure.
    auto ceilDiv = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    if (columns >= 0) {
        // With columns given, the rows argument is ignored and worked out from the count. Columns
        // are capped at the number of choices, and the lower limit of 1 means an empty list still
        // makes a grid of one cell.
        columns = std::max<int64_t>(1, std::min(columns, n));
        rows = std::max<int64_t>(1, ceilDiv(n, columns));
    } else {
        // With negative columns the rows lead: 7 choices in 2 rows give 4 columns, leaving one
        // cell over. Rows are held between 1 and the number of choices.
        rows = std::max<int64_t>(1, std::min(std::max<int64_t>(rows, 1), n));
        columns = std::max<int64_t>(1, ceilDiv(n, rows));
    }
    auto prototype = std::make_shared<PickerCell>();
    prototype->setButtonType(platform::ButtonType::Toggle);
    prototype->setAllowsMixedState(true);
    prototype->setBordered(false);
    prototype->setTarget(target);
    // Counts one gap more than there are cells in each direction: 5 columns of 64 with a spacing
    // of 6 give 6 * 6 + 5 * 64 = 356.
    const platform::Rect frame{0, 0, double(columns + 1) * spacing + double(columns) * size.width,
                               double(rows + 1) * spacing + double(rows) * size.height};
    auto grid = std::make_shared<HSMatrix>(frame, platform::MatrixMode::Highlight, prototype, rows, columns);
    grid->setCellSize(size);
    grid->setIntercellSpacing({spacing, spacing});
    // Must follow the cell size and the spacing, since the fitted size is worked out from both.
    grid->sizeToCells();
    grid->setAction(action);
    grid->setTarget(target);
    const auto& cells = grid->cells();
    // The matrix can hold more cells than there are choices. Every cell starts switched off, and
    // those past the last choice get no picture, tag or name.
    for (size_t i = 0; i < cells.size(); ++i) {
        auto& cell = cells[i];
        cell->setEnabled(true);
        cell->setState(platform::ControlStateValue::Off);
        if (i >= choices.size())
            continue;
        cell->setImage(choices[i].image);
        cell->setTag(choices[i].tag);
        cell->setRepresentedObject(choices[i].represented);
        if (auto* named = dynamic_cast<PickerCell*>(cell.get()))
            named->setAccessibilityName(choices[i].name);
    }
    return grid;
}

// A popover whose view is the grid with a margin of its cell spacing all round.
std::shared_ptr<QXPopoverController> popoverForGrid(const std::shared_ptr<platform::Matrix>& grid) {
    auto controller = std::make_shared<QXPopoverController>();
    // The grid's own spacing serves as the margin. With a spacing of 6 the container is 12 wider
    // and 12 higher than the grid, which sits at 6, 6.
    const platform::Size margin = grid->intercellSpacing();
    platform::Rect frame = grid->frame();
    auto container =
        std::make_shared<platform::View>(platform::Rect{0, 0, frame.width() + 2 * margin.width,
                                                        frame.height() + 2 * margin.height});
    // Flipped, so that the grid's origin is measured from the top left corner.
    container->setFlipped(true);
    grid->setFrameOrigin({margin.width, margin.height});
    container->addSubview(grid);
    controller->setView(container);
    return controller;
}

// The grid a popover made by popoverForGrid shows.
platform::Matrix* gridOf(QXPopoverController& popover) {
    // The pointer is borrowed from the popover's view and must not be kept beyond it. Null means
    // that there is no view yet or no matrix directly inside it.
    if (!popover.view())
        return nullptr;
    for (const auto& view : popover.view()->subviews())
        if (auto* grid = dynamic_cast<platform::Matrix*>(view.get()))
            return grid;
    return nullptr;
}

} // namespace

// ---- Grids ----

std::shared_ptr<platform::Matrix> QXWindowController::documentStylesViewColRowSpacingIconSize(int64_t columns,
                                                                                            int64_t rows,
                                                                                            double spacing,
                                                                                            platform::Size size) {
    auto list = QXStyleDocument::stylesForLayout(m_documentLayout);
    if (!list)
        return nullptr;
    // Worked out once for all entries, since it depends only on the window's layout and not on the
    // style.
    const std::string layoutName = QXMapPreview::pictureLayoutName(m_documentLayout);
    std::vector<Choice> choices;
    for (const auto& entry : *list) {
        Choice choice;
        // Taken before the choice is added, so the first tag is 0. switchDocumentStyle indexes the
        // same list with it, which is why even a malformed entry must get a cell.
        choice.tag = int64_t(choices.size());
        const std::string file = entry.isDictionary() ? stringOf(entry.dictionaryValue(), "File") : std::string();
        // Drops the extension: "a.b" gives "a". Without a dot rfind returns npos and substr keeps
        // the whole name.
        const std::string stem = file.substr(0, file.rfind('.'));
        choice.name = choiceName(entry.isDictionary() ? stringOf(entry.dictionaryValue(), "Title") : std::string(),
                                 choices.size());
        if (isPlainName(stem))
            choice.image = platform::Image::named("Styles/" + stem);
        // Only without a shipped picture is the style file itself looked up and drawn. If it is
        // not installed either, the cell stays without a picture but keeps its tag.
        if (!choice.image)
            if (auto path = QXDocument::installedStylePath(file))
                choice.image = cachedStylePreview(*path, layoutName, cellSizeOr(size));
        choices.push_back(std::move(choice));
    }
    return makeGrid(choices, columns, rows, spacing, size, "switchDocumentStyle:", std::static_pointer_cast<platform::Responder>(shared_from_this()));
}

std::shared_ptr<platform::Matrix> QXWindowController::branchShapesViewForRoot(bool root, int64_t columns,
                                                                              int64_t rows, double spacing,
                                                                              platform::Size size) {
    auto list = shapeList(root ? "rootshapes" : "branchshapes");
    if (!list)
        return nullptr;
    std::vector<Choice> choices;
    for (const auto& entry : *list) {
        auto type = entry.find("FrameType");
        Choice choice;
        // Here the tag is the entry's own FrameType and not its position, so reordering the list
        // does not change what a cell carries. A missing type, or one that is not a number, gives
        // 0.
        choice.tag = type != entry.end() && type->second.isNumber() ? type->second.integerValue() : 0;
        choice.name = choiceName(stringOf(entry, "ToolbarImage"), choices.size());
        // Runs inside namedOr at once, if at all, so capturing the choice by reference holds even
        // though it is moved into the list afterwards.
        choice.image = namedOr(stringOf(entry, "ToolbarImage"), [&] {
            return QXPickerPreview::shapePreview(int32_t(choice.tag), root, cellSizeOr(size));
        });
        choices.push_back(std::move(choice));
    }
    return makeGrid(choices, columns, rows, spacing, size, root ? "switchRootShape:" : "setBranchShape:",
                    std::static_pointer_cast<platform::Responder>(shared_from_this()));
}

// Each entry of the list names a second property list in the Shapes folder. Its dictionary travels
// with the cell as the represented object, so whoever handles the action can take the values from
// the cell without reading the file again.
std::shared_ptr<platform::Matrix> QXWindowController::taskShapesViewForSum(bool sum, int64_t columns, int64_t rows,
                                                                           double spacing, platform::Size size) {
    auto list = shapeList(sum ? "sumshapes" : "stdshapes");
    if (!list)
        return nullptr;
    std::vector<Choice> choices;
    for (const auto& entry : *list) {
        auto values = bundlePropertyList(stringOf(entry, "File"), "Shapes");
        Choice choice;
        choice.tag = int64_t(choices.size());
        // Anything but a dictionary is left out; the preview is then drawn from an empty
        // dictionary, and the cell still appears.
        if (values && values->isDictionary())
            choice.represented = *values;
        choice.name = choiceName(stringOf(entry, "ToolbarImage"), choices.size());
        choice.image = namedOr(stringOf(entry, "ToolbarImage"), [&] {
            return QXPickerPreview::taskShapePreview(choice.represented.isDictionary()
                                                         ? choice.represented.dictionaryValue()
                                                         : PropertyValue::Dictionary{},
                                                     sum, cellSizeOr(size));
        });
        choices.push_back(std::move(choice));
    }
    return makeGrid(choices, columns, rows, spacing, size, sum ? "switchSumTaskShape:" : "switchTaskShape:",
                    std::static_pointer_cast<platform::Responder>(shared_from_this()));
}

// Works as taskShapesViewForSum does, with values read from the Shapes folder and carried by the
// cell, but from a single list with a single action.
std::shared_ptr<platform::Matrix> QXWindowController::connectionStylesViewColRowSpacingIconSize(int64_t columns,
                                                                                              int64_t rows,
                                                                                              double spacing,
                                                                                              platform::Size size) {
    auto list = shapeList("connectionStyles");
    if (!list)
        return nullptr;
    std::vector<Choice> choices;
    for (const auto& entry : *list) {
        auto values = bundlePropertyList(stringOf(entry, "File"), "Shapes");
        Choice choice;
        choice.tag = int64_t(choices.size());
        if (values && values->isDictionary())
            choice.represented = *values;
        choice.name = choiceName(stringOf(entry, "ToolbarImage"), choices.size());
        choice.image = namedOr(stringOf(entry, "ToolbarImage"), [&] {
            return QXPickerPreview::connectionPreview(choice.represented.isDictionary()
                                                          ? choice.represented.dictionaryValue()
                                                          : PropertyValue::Dictionary{},
                                                      cellSizeOr(size));
        });
        choices.push_back(std::move(choice));
    }
    return makeGrid(choices, columns, rows, spacing, size, "switchConnectionStyle:", std::static_pointer_cast<platform::Responder>(shared_from_this()));
}

std::shared_ptr<platform::Matrix> QXWindowController::documentStylesView() {
    // Five columns lead and the -1 for rows plays no part: 12 styles make 3 rows.
    return documentStylesViewColRowSpacingIconSize(5, -1, 6, {64, 48});
}

std::shared_ptr<platform::Matrix> QXWindowController::documentStylesInspectorView() {
    // Two rows lead and the columns grow with the list: 12 styles make 6 columns.
    return documentStylesViewColRowSpacingIconSize(-1, 2, 14, {64, 48});
}

std::shared_ptr<platform::Matrix> QXWindowController::branchShapesView() {
    // Since columns are given, makeGrid works the rows out itself and the 3 has no effect: 8
    // shapes would make 4 rows.
    return branchShapesViewForRoot(false, 2, 3, 6, {48, 32});
}

std::shared_ptr<platform::Matrix> QXWindowController::rootShapesView() {
    return branchShapesViewForRoot(true, 2, 3, 6, {48, 32});
}

std::shared_ptr<platform::Matrix> QXWindowController::branchShapesInspectorView(bool root) {
    // Laid out like the document styles in the inspector, in two rows growing sideways, for either
    // kind of branch.
    return branchShapesViewForRoot(root, -1, 2, 14, {64, 48});
}

std::shared_ptr<platform::Matrix> QXWindowController::standardTaskShapesView() {
    return taskShapesViewForSum(false, 2, 3, 6, {48, 32});
}

std::shared_ptr<platform::Matrix> QXWindowController::summaryTaskShapesView() {
    return taskShapesViewForSum(true, 2, 3, 6, {48, 32});
}

std::shared_ptr<platform::Matrix> QXWindowController::taskShapesInspectorView(bool sum) {
    return taskShapesViewForSum(sum, -1, 2, 14, {64, 48});
}

std::shared_ptr<platform::Matrix> QXWindowController::connectionStylesInspectorView() {
    return connectionStylesViewColRowSpacingIconSize(-1, 2, 14, {64, 48});
}

// Returns the same matrix on every call until dropPickers resets it. A failed build leaves the
// member null, so the next call tries again.
std::shared_ptr<platform::Matrix> QXWindowController::colorStylesView() {
    if (!m_colorStylesMatrix)
        m_colorStylesMatrix = makeColorStylesGrid(7);
    return m_colorStylesMatrix;
}

// Keeps a matrix of its own beside that of colorStylesView, because a view can sit in only one
// superview at a time and the sidebar and the popover each need one.
std::shared_ptr<platform::View> QXWindowController::colorSchemesView() {
    // The sidebar is narrower than the popover: four columns fill it.
    if (!m_colorSchemesMatrix)
        m_colorSchemesMatrix = makeColorStylesGrid(4);
    return m_colorSchemesMatrix;
}

std::shared_ptr<platform::Matrix> QXWindowController::makeColorStylesGrid(int64_t mostColumns) {
    auto list = QXStyleDocument::defaultColorStyles();
    // An empty list counts as a failure here, so callers get null and not a grid with a single
    // blank cell.
    if (!list || list->empty())
        return nullptr;
    const platform::Size size{54, 40};
    const std::string layoutName = QXMapPreview::pictureLayoutName(m_documentLayout);
    std::vector<Choice> choices;
    for (const auto& entry : *list) {
        Choice choice;
        choice.tag = int64_t(choices.size());
        // An entry that is not a string still yields a numbered choice without a picture, so that
        // tags agree with the positions switchColorStyle uses.
        const std::string name = entry.isString() ? entry.stringValue() : std::string();
        choice.name = choiceName(name, choices.size());
        if (isPlainName(name)) {
            choice.image = platform::Image::named("ColorStyles/" + name);
            const std::string path = platform::Bundle::main().pathForResource(name, "qxstyle", "ColorStyles");
            // The style file is drawn only when the bundle has no ready picture of it.
            if (!choice.image && !path.empty())
                choice.image = cachedStylePreview(path, layoutName, size);
        }
        choices.push_back(std::move(choice));
    }
    const auto n = int64_t(choices.size());
    return makeGrid(choices, std::min(n, mostColumns), -1, 6, size, "switchColorStyle:",
                    std::static_pointer_cast<platform::Responder>(shared_from_this()));
}

// ---- Showing ----

std::optional<std::pair<platform::View*, platform::Rect>>
QXWindowController::pickerAnchor(platform::UserInterfaceItem* sender) {
    // The cases are tried in order, and the first that fits wins. A view counts only while it is
    // in a window, as a popover needs one to be placed against; its whole bounds are then the
    // anchor.
    if (auto* view = dynamic_cast<platform::View*>(sender); view && view->window())
        return std::make_pair(view, view->bounds());
    // The loaded check comes first, so that window() is not dereferenced before there is a window.
    if (!isWindowLoaded() || !window()->contentView())
        return std::nullopt;
    platform::View* content = window()->contentView().get();
    const platform::Rect bounds = content->bounds();
    // A toolbar item: a 20-point square on the middle of the item where the toolbar shows it, else at the top of
    // the content.
    if (auto* item = dynamic_cast<platform::ToolbarItem*>(sender)) {
        // An empty rectangle is taken to mean that the toolbar is not showing the item, which
        // leads to the fallback below.
        const platform::Rect shown = window()->rectOfToolbarItem(*item);
        if (!shown.isEmpty()) {
            // A null source view means window coordinates, which are converted to those of the
            // content view.
            const platform::Rect at = content->convertRectFromView(shown, nullptr);
            return std::make_pair(content, platform::Rect{at.midX() - 10, at.midY() - 10, 20, 20});
        }
        // The top edge is the smallest y in a flipped view and the largest otherwise. The square
        // is centred on that edge, reaching 10 points to either side of it.
        const double top = content->isFlipped() ? bounds.minY() : bounds.maxY();
        return std::make_pair(content, platform::Rect{bounds.midX() - 10, top - 10, 20, 20});
    }
    // A menu item or a key: beside the last selected branch, else at the top of the map.
    auto view = documentView();
    if (!view)
        return std::nullopt;
    auto* context = layoutContext();
    auto branches = selection()->allBranches();
    // A cell's rectangle is in the coordinates of the map view itself, inside the window's scroll view.
    auto* mapView = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
    // The last branch may have no cell in the current layout, or there may be no map view at all;
    // both fall through to the top of the visible area.
    if (mapView && !branches.empty())
        if (auto* cell = context->branchCellForNode(branches.back().get()))
            return std::make_pair(mapView, context->convertRectFromCell(cell->bounds(), cell).standardized());
    // Uses the visible part and not the whole bounds, so the anchor stays on screen when the map
    // is scrolled.
    const platform::Rect visible = view->visibleRect();
    // The square starts at its smallest y. In an unflipped view it therefore begins 20 below the
    // top: with a top of 600 it covers 580 to 600.
    const double top = view->isFlipped() ? visible.minY() : visible.maxY() - 20;
    return std::make_pair(view.get(), platform::Rect{visible.midX() - 10, top, 20, 20});
}

// Returns false, having changed nothing, when there is no place to show the popover.
bool QXWindowController::showPickerPopover(QXPopoverController& popover, platform::UserInterfaceItem* sender) {
    auto anchor = pickerAnchor(sender);
    if (!anchor)
        return false;
    auto* grid = gridOf(popover);
    // The popover is kept between showings and its cells are toggles, so the last choice would
    // still be framed unless all are switched off first.
    if (grid)
        for (const auto& cell : grid->cells())
            cell->setState(platform::ControlStateValue::Off);
    // Shown before the keyboard is handed over, because the focus is set on the popover's window,
    // which has to exist by then.
    popover.showWithPositioningView(*anchor->first, anchor->second);
    // The grid takes the keyboard: arrows move among the choices, Return or Space takes one.
    if (auto* shown = popover.popover(); shown && shown->window() && grid)
        shown->window()->makeFirstResponder(grid);
    return true;
}

void QXWindowController::showDocumentStyles(platform::UserInterfaceItem* sender) {
    // The grid is asked for before the slot below is touched. Indexing the map creates a slot, and
    // a null left in it would break dropPickers, which closes every entry without a check.
    auto grid = documentStylesView();
    if (!grid)
        return;
    // One popover per layout, since the list of styles depends on the layout.
    auto& controller = m_stylesControllers[m_documentLayout];
    if (!controller)
        controller = popoverForGrid(grid);
    showPickerPopover(*controller, sender);
}

void QXWindowController::showBranchShapes(platform::UserInterfaceItem* sender) {
    // In the Gantt layout the same command offers the shapes of standard tasks.
    const bool gantt = m_documentLayout == QXLayoutGantt;
    // A reference to the chosen member, so the assignment below fills that slot and the next call
    // finds the popover ready. When the list cannot be read the slot stays null and the next call
    // tries again.
    auto& controller = gantt ? m_stdTaskShapeController : m_branchShapeController;
    if (!controller) {
        auto grid = gantt ? standardTaskShapesView() : branchShapesView();
        if (!grid)
            return;
        controller = popoverForGrid(grid);
    }
    showPickerPopover(*controller, sender);
}

void QXWindowController::showRootShape(platform::UserInterfaceItem* sender) {
    // The counterpart of showBranchShapes: in the Gantt layout the root's place is taken by the
    // summary tasks.
    const bool gantt = m_documentLayout == QXLayoutGantt;
    auto& controller = gantt ? m_sumTaskShapeController : m_rootShapeController;
    if (!controller) {
        auto grid = gantt ? summaryTaskShapesView() : rootShapesView();
        if (!grid)
            return;
        controller = popoverForGrid(grid);
    }
    showPickerPopover(*controller, sender);
}

void QXWindowController::showColorStyles(platform::UserInterfaceItem* sender) {
    // The matrix ends up inside this popover, so the two belong together; dropPickers releases
    // both, and the next showing builds them afresh.
    if (!m_colorStylesController) {
        auto grid = colorStylesView();
        if (!grid)
            return;
        m_colorStylesController = popoverForGrid(grid);
    }
    showPickerPopover(*m_colorStylesController, sender);
}

void QXWindowController::fillBackgroundPattern(platform::UserInterfaceItem* sender) {
    if (!m_backgroundInspector) {
        m_backgroundInspector = std::make_shared<QXBackgroundInspector>();
        // The inspector gets a raw pointer back to this window, which dropPickers clears before
        // letting go of it.
        m_backgroundInspector->setController(this);
    }
    // Without an anchor nothing appears, but the inspector stays ready for the next call.
    if (auto anchor = pickerAnchor(sender)) {
        m_backgroundInspector->showWithPositioningView(*anchor->first, anchor->second);
        if (auto* shown = m_backgroundInspector->popover(); shown && shown->window() && m_backgroundInspector->matrix())
            shown->window()->makeFirstResponder(m_backgroundInspector->matrix());
    }
}

void QXWindowController::showIconsForView(platform::View& view, const platform::Rect& rect,
                                          QXSelection::Ptr selection) {
    if (!m_iconsController) {
        m_iconsController = std::make_shared<QXIconsPopoverController>(this);
        m_iconsController->setPreferedPosition(platform::RectEdge::MinX);
    }
    // A null selection leaves the inspector with the one it already had.
    if (selection)
        m_iconsController->iconsInspector()->setSelection(selection);
    // A cell's rectangle from the map's flipped canvas comes with a negative height.
    const platform::Rect at = rect.standardized();
    // Standardizing turns a rectangle at y 50 with height -20 into one at y 30 with height 20. One
    // that is still empty is replaced by the whole view, so the popover has something to point at.
    m_iconsController->showWithPositioningView(view, at.width() > 0 && at.height() > 0 ? at : view.bounds());
}

void QXWindowController::showIcons(platform::UserInterfaceItem* sender) {
    auto* view = dynamic_cast<platform::View*>(sender);
    // A toolbar item or a control on screen is itself the anchor. A menu item or a key is neither,
    // and goes on to the place of the selected branch.
    if (dynamic_cast<platform::ToolbarItem*>(sender) || (view && view->window())) {
        if (auto anchor = pickerAnchor(sender))
            showIconsForView(*anchor->first, anchor->second);
        return;
    }
    auto branches = selection()->allBranches();
    if (branches.empty())
        return;
    const int L = m_documentLayout;
    // These layouts are worked through an outline, so the anchor is a cell in the selected row and
    // not a branch on the map.
    if (L == QXLayoutOutline || L == QXLayoutTimeline || L == QXLayoutGantt) {
        auto* outline = activeOutlineView();
        if (!outline || outline->selectedRow() < 0)
            return;
        int64_t column = outline->columnWithIdentifier(QXOutlineColumnIcons);
        // When the outline has no icons column, the first column stands in for it.
        if (column < 0)
            column = 0;
        const platform::Rect rect = outline->frameOfCellAtColumnRow(column, outline->selectedRow());
        // Scrolls before showing, so that the cell is on screen when the popover is placed against
        // it.
        outline->scrollRectToVisible(rect);
        showIconsForView(*outline, rect);
        return;
    }
    auto* context = layoutContext();
    auto* map = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
    auto* cell = context ? context->branchCellForNode(branches.back().get()) : nullptr;
    // A branch without a cell in the layout gives no place to point at, so nothing is shown.
    if (!map || !cell)
        return;
    // The converted rectangle may have a negative height; showIconsForView straightens it.
    showIconsForView(*map, context->convertRectFromCell(cell->bounds(), cell));
}

// ---- Applying ----

void QXWindowController::switchDocumentStyle(int64_t index) {
    auto list = QXStyleDocument::stylesForLayout(m_documentLayout);
    auto* document = qxDocument();
    // The range is checked before the entry is looked at, and the order of these tests matters. An
    // index of -1, passed when the sender has no number, ends here as well.
    if (!list || !document || index < 0 || index >= int64_t(list->size()) || !(*list)[size_t(index)].isDictionary())
        return;
    // A style that is not installed leaves the document as it is.
    if (auto path = QXDocument::installedStylePath(stringOf((*list)[size_t(index)].dictionaryValue(), "File")))
        document->applyDocumentStyleAtPath(*path);
}

void QXWindowController::switchColorStyle(int64_t index) {
    auto list = QXStyleDocument::defaultColorStyles();
    auto* document = qxDocument();
    if (!list || !document || index < 0 || index >= int64_t(list->size()) || !(*list)[size_t(index)].isString())
        return;
    const std::string name = (*list)[size_t(index)].stringValue();
    // The name comes from a list, so it is checked before it becomes part of a path; a refused
    // name ends in the same early return as a missing file.
    const std::string path =
        isPlainName(name) ? platform::Bundle::main().pathForResource(name, "qxstyle", "ColorStyles") : std::string();
    if (path.empty())
        return;
    // An empty list of branches stands for the whole map. It is what the document receives when
    // nothing is selected as well as when only the root is. The root together with another branch
    // stays a list of two.
    auto branches = selection()->allBranches();
    // Only the root selected: the whole map.
    if (branches.size() == 1 && branches.front()->level() == 0)
        branches.clear();
    document->applyColorStyleAtPath(path, branches);
}

QXPopoverController* QXWindowController::documentStylesController(int layout) const {
    // Uses find, not indexing, so that asking about a layout never leaves an empty slot behind for
    // dropPickers to trip over. The pointer is borrowed and valid until the pickers are dropped.
    auto found = m_stylesControllers.find(layout);
    return found == m_stylesControllers.end() ? nullptr : found->second.get();
}

// Null until showBranchShapes has built the popover outside the Gantt layout.
QXPopoverController* QXWindowController::branchShapeController() const {
    return m_branchShapeController.get();
}

QXPopoverController* QXWindowController::rootShapeController() const {
    return m_rootShapeController.get();
}

// Filled by showBranchShapes, but only when it is called in the Gantt layout.
QXPopoverController* QXWindowController::standardTaskShapeController() const {
    return m_stdTaskShapeController.get();
}

// Filled by showRootShape in the Gantt layout; null before that and after dropPickers.
QXPopoverController* QXWindowController::summaryTaskShapeController() const {
    return m_sumTaskShapeController.get();
}

QXPopoverController* QXWindowController::colorStylesController() const {
    return m_colorStylesController.get();
}

// ---- Choosers of the inspectors ----

QXCollectionInspector* QXWindowController::collectionFor(const std::string& key, const std::string& title,
                                                         const std::function<std::shared_ptr<platform::Matrix>()>& grid) {
    // Indexing adds an empty slot for a new key, which is either filled below or erased again, so
    // no null collection stays in the map.
    auto& collection = m_styleCollections[key];
    if (!collection) {
        // Grid and title are used only when the key is new. A later call with the same key gets
        // the first collection back, with its first title.
        auto content = grid();
        if (!content) {
            // Erasing ends the life of the slot the reference points to, so the method must return
            // without touching it again.
            m_styleCollections.erase(key);
            return nullptr;
        }
        collection = std::make_shared<QXCollectionInspector>();
        collection->setTitleInspector(platform::localizedString(title.empty() ? "Styles" : title));
        collection->setPageButton(std::make_shared<QXPagingControl>());
        collection->setContentView(content);
    }
    return collection.get();
}

QXCollectionInspector* QXWindowController::stylesControllerForKeyWithTitle(const std::string& key,
                                                                        const std::string& title) {
    // An empty key is replaced by that of the current layout, which gives each layout its own
    // collection. A given key only names the slot: the grid is always built for the layout in
    // force at that moment.
    return collectionFor(key.empty() ? keyForDocumentLayout(m_documentLayout) : key, title,
                         [this] { return documentStylesInspectorView(); });
}

QXCollectionInspector* QXWindowController::stylesController() {
    return stylesControllerForKeyWithTitle({}, {});
}

QXCollectionInspector* QXWindowController::branchStylesControllerForRoot(bool root, const std::string& title) {
    // Separate keys keep the two grids apart, since they come from different lists and send
    // different actions.
    return collectionFor(root ? "root" : "branch", title, [this, root] { return branchShapesInspectorView(root); });
}

QXCollectionInspector* QXWindowController::taskShapesControllerForSum(bool sum, const std::string& title) {
    // Supplies its own default title, because collectionFor would otherwise put "Styles" there.
    return collectionFor(sum ? "summary" : "standard", title.empty() ? "Shapes" : title,
                         [this, sum] { return taskShapesInspectorView(sum); });
}

QXCollectionInspector* QXWindowController::connectionStylesController() {
    // With no title of its own, the collection is headed "Styles".
    return collectionFor("connection", {}, [this] { return connectionStylesInspectorView(); });
}

// Returns the pickers to their unbuilt state, so the next use makes them anew. Each popover is
// closed before its last reference held here is given up.
void QXWindowController::dropPickers() {
    for (auto& [layout, controller] : m_stylesControllers)
        controller->close();
    m_stylesControllers.clear();
    // Goes through the addresses of the members, so that the reset empties the members themselves
    // and not copies. Slots never filled are passed over.
    for (auto* slot : {&m_branchShapeController, &m_rootShapeController, &m_stdTaskShapeController,
                       &m_sumTaskShapeController, &m_colorStylesController})
        if (*slot) {
            (*slot)->close();
            slot->reset();
        }
    m_colorStylesMatrix.reset();
    m_styleCollections.clear();
    if (m_iconsController)
        m_iconsController->close();
    m_iconsController.reset();
    if (m_backgroundInspector) {
        m_backgroundInspector->close();
        // Clears the raw pointer back to this window, in case something else still holds the
        // inspector after the reset.
        m_backgroundInspector->setController(nullptr);
    }
    m_backgroundInspector.reset();
}

// Connects the action names with the methods above. The handlers capture this controller, so they
// must not be called once it is gone.
void QXWindowController::registerPickerActions() {
    setActionHandler("showDocumentStyles:", [this](auto* sender) { showDocumentStyles(sender); });
    setActionHandler("showBranchShapes:", [this](auto* sender) { showBranchShapes(sender); });
    setActionHandler("showRootShape:", [this](auto* sender) { showRootShape(sender); });
    setActionHandler("showColorStyles:", [this](auto* sender) { showColorStyles(sender); });
    setActionHandler("fillBackgroundPattern:", [this](auto* sender) { fillBackgroundPattern(sender); });
    setActionHandler("showIcons:", [this](auto* sender) { showIcons(sender); });
    // The chosen cell's number arrives through the sender. When there is none, -1 is passed and
    // the switch method turns it away.
    setActionHandler("switchDocumentStyle:",
                     [this](auto* sender) { switchDocumentStyle(numberFromSender(sender, -1)); });
    setActionHandler("switchColorStyle:", [this](auto* sender) { switchColorStyle(numberFromSender(sender, -1)); });
}
