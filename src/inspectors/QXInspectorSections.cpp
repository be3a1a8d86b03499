/*
 * Builds an inspector's panels in code, either as a section of rows stacked downwards or as a bar
 * of items side by side, and ties their controls to the inspector's keys. A view is made first and
 * then filled by calls that take its present size as the place for the next item and enlarge it
 * afterwards. Controls with a key are handed to the object controller, whose content is the
 * inspector itself while values are shown. The same object holds the inspector's observation of
 * model nodes and styles, which lasts until it is stopped or this object is destroyed.
 */
#include "inspectors/QXInspectorSections.h"

#include "inspectors/QXInspectedWindow.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Cell.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

// Stopping needs only the owner's address. The shared_from_this call that observe makes would
// throw once the owner is being destroyed.
QXInspectorSections::~QXInspectorSections() {
    stopObserving();
}

// The starting height of 8 is both the top margin and the y of the first row. With rows of 24 the
// first lies at 8, the second at 32, and the section is then 56 high.
std::shared_ptr<platform::View> QXInspectorSections::make(const std::string& name) {
    auto section = std::make_shared<platform::View>(platform::Rect{0, 0, Width, 8});
    section->setFlipped(true);
    section->setAutoresizingMask(platform::View::WidthSizable);
    m_sections[name] = section;
    return section;
}

double QXInspectorSections::rowHeight(const platform::Font& font) {
    // A control holds one line with room above and below; the row leaves a gap between controls.
    return std::max(RowHeight, std::ceil(platform::controlLook::lineHeight(font)) + 8);
}

// Without a label the column still counts as 104 wide, so such controls line up with labelled
// ones: x is 16 + 104 + 4 = 124 and the control is 272 - 16 - 124 = 132 wide. A row of 24 holds a
// control of 20, placed 2 below the row's top.
QXInspectorSections::Row QXInspectorSections::rowAt(double y, const platform::TextField* label) {
    Row row;
    row.height = rowHeight(label ? label->font() : platform::Font::systemFont());
    const double controlHeight = row.height - 4;
    const double labelWidth = label ? label->fittingWidth(104) : 104;
    const double x = 16 + labelWidth + 4;
    row.label = {16, y + 4, labelWidth, controlHeight - 2};
    // A wide label must not use up the control's room: with a label of 220, x is 240 and the 16
    // left over becomes 40.
    row.control = {x, y + 2, std::max(40.0, Width - 16 - x), controlHeight};
    row.check = {16, y + 2, Width - 32, controlHeight};
    return row;
}

// Appends at the view's present end, so the order of calls is the order on screen. The control is
// returned for further setup, such as filling a pop-up button through addItems.
std::shared_ptr<platform::Control> QXInspectorSections::bind(platform::View& section, const std::string& label,
                                                             const std::string& key, Kind kind) {
    const double y = section.frame().height();
    const std::string title = platform::localizedString(label);
    std::shared_ptr<platform::TextField> text;
    // A checkbox carries its title itself, so it gets no separate label and may use the full row
    // width.
    if (kind != Kind::Check && !title.empty())
        text = platform::TextField::labelWithString(title);
    const Row row = rowAt(y, text.get());
    const platform::Rect field = row.control;
    std::shared_ptr<platform::Control> control;
    switch (kind) {
    case Kind::Check: {
        auto check = platform::Button::checkboxWithTitle(title);
        check->setFrame(row.check);
        control = check;
        break;
    }
    case Kind::Color:
        control = std::make_shared<platform::ColorWell>(platform::Rect{field.minX(), field.minY(), 44, field.height()});
        break;
    case Kind::Tag:
        control = std::make_shared<platform::PopUpButton>(field);
        break;
    case Kind::Segment:
        control = std::make_shared<platform::SegmentedControl>(field);
        break;
    case Kind::Number:
        control = std::make_shared<platform::Slider>(field);
        break;
    case Kind::Text:
        control = platform::TextField::textFieldWithString({});
        control->setFrame(field);
        break;
    case Kind::Title:
        control = platform::TextField::labelWithString({});
        control->setFrame(field);
        break;
    }
    // Assistive applications name the control by its row's title.
    control->setAccessibilityLabel(title);
    if (text) {
        text->setFrame(row.label);
        section.addSubview(text);
    }
    section.addSubview(control);
    // In a bar the frames set above are replaced and the bar grows in width, while a section grows
    // in height. Without this growth the next call would place its item on top of this one.
    if (m_bars.count(&section))
        placeInBar(section, text.get(), *control, kind);
    else
        section.setFrameSize({Width, y + row.height});
    // A control without a key can be reached through the returned pointer but not through
    // controlForKey. When a key is used twice, the lookup keeps the later control.
    if (!key.empty()) {
        m_controls[key] = control;
        m_binder.bind(control, key, kind);
    }
    return control;
}

// The button stands in the control column with nothing beside it. The owner must already be held
// by a shared_ptr, since shared_from_this throws otherwise, so this cannot run in the owner's
// constructor.
std::shared_ptr<platform::Control> QXInspectorSections::button(platform::View& section, const std::string& title,
                                                               const std::string& action) {
    const double y = section.frame().height();
    auto push = platform::Button::buttonWithTitle(platform::localizedString(title), action);
    const Row row = rowAt(y, nullptr);
    push->setFrame(row.control);
    push->setTarget(std::static_pointer_cast<platform::Responder>(m_owner.shared_from_this()));
    section.addSubview(push);
    section.setFrameSize({Width, y + row.height});
    return push;
}

// The control must be a pop-up button, as bind makes for Kind::Tag, because the cast is not
// checked at run time.
void QXInspectorSections::addItems(platform::Control& control,
                                   std::initializer_list<std::pair<const char*, int64_t>> items) {
    auto& popUp = static_cast<platform::PopUpButton&>(control);
    for (const auto& [title, tag] : items) {
        popUp.addItemWithTitle(platform::localizedString(title));
        // The tag goes to the item just added, so it must be set before the next title is added.
        popUp.lastItem()->setTag(tag);
    }
}

// A view already kept under the name is returned as it is, and the keys are then ignored.
// Otherwise each well takes 44: two keys give wells at 4 and 48 and a bar 92 wide. The wells are
// bound but not entered for controlForKey.
std::shared_ptr<platform::View> QXInspectorSections::colorBar(const std::string& name,
                                                              const std::vector<std::string>& keys) {
    if (auto found = section(name))
        return found;
    auto view = makeBar(name);
    double x = 0;
    for (const auto& key : keys) {
        auto well = std::make_shared<platform::ColorWell>(
            platform::Rect{x + 4, std::floor((barHeight() - 20) / 2), 40, 20});
        m_binder.bind(well, key, Kind::Color);
        view->addSubview(well);
        x += 44;
    }
    view->setFrameSize({x + 4, barHeight()});
    return view;
}

std::shared_ptr<platform::View> QXInspectorSections::makeBar(const std::string& name) {
    auto bar = std::make_shared<platform::View>(platform::Rect{0, 0, 0, barHeight()});
    bar->setFlipped(true);
    m_sections[name] = bar;
    // Membership in this set is what makes bind lay items out sideways instead of adding rows.
    m_bars.insert(bar.get());
    return bar;
}

double QXInspectorSections::barHeight() {
    return platform::controlLook::scaled(27);
}

// The bar's width marks where the next item starts. At the usual font size, an empty bar and a
// label measuring 30.2 put the label at 4 with width 31 + 4 = 35, a text field at 43 with width
// 48, and leave the bar 95 wide.
void QXInspectorSections::placeInBar(platform::View& bar, platform::TextField* label, platform::Control& control,
                                     Kind kind) {
    const double height = barHeight(), controlHeight = platform::controlLook::scaled(20);
    const double y = std::floor((height - controlHeight) / 2);
    double x = bar.frame().width() + 4;
    if (label) {
        const double width = std::ceil(platform::controlLook::labelWidth(label->stringValue(), label->font())) + 4;
        label->setFrame({x, y, width, controlHeight});
        x += width + 4;
    }
    double width = platform::controlLook::scaled(120);
    if (kind == Kind::Check)
        width = std::ceil(control.cell().cellSize().width);
    else if (kind == Kind::Color)
        width = 40;
    else if (kind == Kind::Text)
        width = platform::controlLook::scaled(48);
    control.setFrame({x, y, width, controlHeight});
    bar.setFrameSize({x + width + 4, height});
}

std::shared_ptr<platform::View> QXInspectorSections::section(const std::string& name) const {
    auto found = m_sections.find(name);
    return found == m_sections.end() ? nullptr : found->second;
}

// The view is matched by address, in a search through the sections.
std::string QXInspectorSections::nameOf(const platform::View* view) const {
    for (const auto& [name, section] : m_sections)
        if (section.get() == view)
            return name;
    return {};
}

std::shared_ptr<platform::Control> QXInspectorSections::controlForKey(const std::string& key) const {
    auto found = m_controls.find(key);
    return found == m_controls.end() ? nullptr : found->second;
}

// The pointer handed over addresses the owner's HSObserver part but shares the owner's existing
// reference count, so no second count arises for the same object.
void QXInspectorSections::observe(QXNode* node) {
    m_observed.observe(node,
                       std::shared_ptr<HSObserver>(m_owner.shared_from_this(), static_cast<HSObserver*>(&m_owner)));
}

void QXInspectorSections::stopObserving() {
    m_observed.stopObserving(&m_owner);
}

bool QXInspectorSections::isObserving(const QXNode* node) const {
    return m_observed.contains(node);
}

// A missing or unreadable list gives an empty result, not an error.
std::vector<std::string> QXInspectorSections::imageFileTypes() {
    platform::PropertyValue types;
    std::vector<std::string> extensions;
    auto path = platform::Bundle::main().pathForResource("RefFileTypes", "plist");
    if (path.empty() || !platform::PropertyValue::fromXMLPropertyListFile(path, types))
        return extensions;
    for (const auto& extension : types["IMAGE"].arrayValue())
        extensions.push_back(extension.stringValue());
    return extensions;
}

// Styles are appended to the lists without clearing them. As missing styles are skipped, a
// position in a style list need not match the position in nodes.
void QXInspectorSections::observeNodesAndStyles(QXInspectedWindow& window, const std::vector<QXNode*>& nodes,
                                                std::vector<std::shared_ptr<QXStyleNode>>& layoutStyles,
                                                std::vector<std::shared_ptr<QXStyleNode>>& documentStyles) {
    auto layout = window.layoutNode();
    auto layoutSheet = layout ? layout->styleSheet() : nullptr;
    auto* document = window.documentNode();
    auto documentSheet = document ? document->styleSheet() : nullptr;
    for (auto* node : nodes) {
        if (layoutSheet)
            if (auto style = layoutSheet->styleForNode(node))
                layoutStyles.push_back(style);
        if (documentSheet)
            if (auto style = documentSheet->styleForNode(node))
                documentStyles.push_back(style);
    }
    for (auto* node : nodes)
        observe(node);
    // These loops run over the whole lists, including styles that were in them before the call.
    for (const auto& style : layoutStyles)
        observe(style.get());
    for (const auto& style : documentStyles)
        observe(style.get());
}

// Going through null makes the second call a real change of content, not the same owner set again.
void QXInspectorSections::reloadControls() {
    m_binder.setContent(nullptr);
    m_binder.setContent(&m_owner);
}

// Notifications and delayed calls are cut off first, so that none of them reaches the owner while
// its content is being taken away.
void QXInspectorSections::invalidate() {
    platform::NotificationCenter::defaultCenter().removeObserver(&m_owner);
    platform::RunLoop::main().cancelPreviousPerformRequests(&m_owner);
    stopObserving();
    m_binder.setContent(nullptr);
    m_owner.setController(nullptr);
}

// Each removal changes the list, so it is asked for again on every pass instead of being iterated
// over.
void QXRemoveSubviews(platform::View& view) {
    while (!view.subviews().empty())
        view.subviews().back()->removeFromSuperview();
}
