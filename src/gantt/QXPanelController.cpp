#include "gantt/QXPanelController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "project/QXCalendarNode.h"
#include "project/QXWeekDayNode.h"
#include "views/QXWindowControlling.h"

namespace {

constexpr const char* SelectionChanged = "QXSelectionChanged";

} // namespace

QXPanelController::QXPanelController() = default;

QXPanelController::~QXPanelController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QXDocumentNode* QXPanelController::documentNode() const {
    return m_controller ? m_controller->documentNode() : nullptr;
}

void QXPanelController::setController(QXWindowControlling* controller, platform::Window* window) {
    if (controller == m_controller)
        return;
    controllerWillChange();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    m_controller = controller;
    m_parentWindow = window;
    if (controller)
        center.addObserver(this, SelectionChanged, nullptr, [this](const platform::Notification&) {
            reloadSelection();
        });
    controllerDidChange();
    reloadSelection();
}

void QXPanelController::reloadSelection() {
    selectionWillChange();
    m_selection = m_controller ? m_controller->selection() : nullptr;
    selectionDidChange();
    refreshKeyFields();
}

void QXPanelController::invalidate() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    setController(nullptr);
}

std::optional<HSDateTime> QXPanelController::endOfWorkOfDay(const QXCalendarNode& calendar, const HSDateTime& date) {
    auto day = calendar.day(date, false);
    const int64_t end = day ? day->endWorkingSeconds() : 0;
    return HSDateTime::withYearsMonthDay(date.year(), date.month(), date.day()).timeByIncreasingOnSeconds(end);
}

void QXPanelController::beginSheet(const std::string& title, platform::Size size, const std::vector<KeyRow>& rows) {
    retainWhileOpen();
    platform::Window* parent = parentWindow();
    if (!parent)
        return;
    m_sheet = std::make_shared<platform::Window>(platform::Rect{{0, 0}, size}, platform::Window::Titled);
    m_sheet->setTitle(platform::localizedString(title));
    std::weak_ptr<platform::Responder> target =
        std::shared_ptr<platform::Responder>(shared_from_this(), static_cast<platform::Responder*>(this));
    auto doneButton = platform::Button::buttonWithTitle(platform::localizedString("Done"), "done:");
    doneButton->setFrame({size.width - 100, 16, 84, 28});
    doneButton->setTarget(target);
    setActionHandler("done:", [this](auto*) { done(); });
    m_sheet->contentView()->addSubview(doneButton);
    // The rows from the top of the sheet down, on its right half.
    constexpr double RowHeight = 28, LabelWidth = 110, FieldWidth = 150;
    const double left = size.width - LabelWidth - FieldWidth - 24;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double y = size.height - 16 - double(i + 1) * RowHeight;
        auto label = platform::TextField::labelWithString(platform::localizedString(rows[i].title));
        label->setFrame({left, y + 3, LabelWidth - 6, 18});
        m_sheet->contentView()->addSubview(label);
        auto field = platform::TextField::textFieldWithString({});
        field->setFrame({left + LabelWidth, y, FieldWidth, 22});
        field->setTag(int64_t(i));
        field->setAction("panelKeyField:");
        field->setTarget(target);
        m_sheet->contentView()->addSubview(field);
        m_keyFields.emplace_back(rows[i].key, field);
    }
    setActionHandler("panelKeyField:", [this](platform::UserInterfaceItem* sender) {
        if (!sender || sender->tag() < 0 || size_t(sender->tag()) >= m_keyFields.size())
            return;
        const auto& [key, field] = m_keyFields[size_t(sender->tag())];
        setValueForKey(QXPanelValue(field->stringValue()), key);
        refreshKeyFields();
    });
    refreshKeyFields();
    std::weak_ptr<QXPanelController> weak = shared_from_this();
    parent->beginSheet(m_sheet, [weak](int64_t) {
        if (auto self = weak.lock()) {
            self->invalidate();
            self->m_sheet.reset();
            self->releaseAfterClose();
        }
    });
}

platform::TextField* QXPanelController::fieldForKey(const std::string& key) const {
    for (const auto& [name, field] : m_keyFields)
        if (name == key)
            return field.get();
    return nullptr;
}

void QXPanelController::refreshKeyFields() {
    for (const auto& [key, field] : m_keyFields) {
        const QXPanelValue value = valueForKey(key);
        if (value.isMarker()) {
            field->setStringValue({});
            field->setPlaceholderString(value.marker() == QXPanelValue::Marker::MultipleValues
                                            ? platform::localizedString("Multiple Values")
                                            : std::string());
            continue;
        }
        field->setPlaceholderString({});
        field->setStringValue(value.stringValue());
    }
}

void QXPanelController::done() {
    platform::Window* parent = parentWindow();
    if (parent && m_sheet && parent->attachedSheet() == m_sheet.get()) {
        parent->endSheet(*m_sheet, 1);
        return;
    }
    invalidate();
    releaseAfterClose();
}

void QXPanelController::releaseAfterClose() {
    // The last owner may be this very call's caller: let go on the next turn of the run loop.
    if (auto self = std::move(m_selfRetain))
        platform::RunLoop::main().performAfterDelay(nullptr, [self] {}, 0);
}

void QXPanelController::addKey(const std::string& key, Getter getter, Setter setter) {
    m_keys[key] = {std::move(getter), std::move(setter)};
}

bool QXPanelController::isReadOnlyKey(const std::string& key) const {
    auto found = m_keys.find(key);
    return found != m_keys.end() && !found->second.setter;
}

QXPanelValue QXPanelController::valueForKey(const std::string& key) const {
    auto found = m_keys.find(key);
    return found == m_keys.end() ? QXPanelValue() : found->second.getter();
}

void QXPanelController::setValueForKey(const QXPanelValue& value, const std::string& key) {
    auto found = m_keys.find(key);
    if (found == m_keys.end() || !found->second.setter) {
        platform::logf("QXPanelController: no writable key \"%s\"", key.c_str());
        return;
    }
    if (m_loading)
        return;
    found->second.setter(value);
}
