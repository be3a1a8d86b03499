/*
 * Keeps a set of controls and the keyed values of an inspector in step, in both directions. Values
 * flow out through refresh or refreshKey into show, which turns a value or marker into the
 * control's state; user changes flow back through controlDidChange into setValueForKey. Text
 * fields have a second way back, through their begin and end editing notifications. Both
 * directions depend on the current content: without one, controls are shown disabled and changes
 * are not written.
 */
#include "inspectors/QXObjectController.h"

#include "inspectors/QXInspectorController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"

// The owner must already be held by a shared_ptr, because shared_from_this fails otherwise;
// binding from the owner's constructor is therefore too early. A null control is ignored.
void QXObjectController::bind(const std::shared_ptr<platform::Control>& control, std::string key, Kind kind,
                              std::string enabledKey) {
    if (!control)
        return;
    // Labels only display, so they get no action or target.
    if (kind != Kind::Title) {
        control->setAction(BindingAction);
        control->setTarget(std::static_pointer_cast<platform::Responder>(m_owner.shared_from_this()));
    }
    if (auto* field = dynamic_cast<platform::TextField*>(control.get()); field && kind == Kind::Text) {
        // A field left by Tab, a click elsewhere or a command that ends edits (a save, closing) keeps what was typed.
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, platform::ControlTextDidBeginEditingNotification, field,
                           [this, field](const platform::Notification&) {
                               m_textAtBegin[field] = field->stringValue();
                           });
        // The handler stays registered until this object is destroyed, so a shared pointer in it
        // would keep the control alive that long.
        std::weak_ptr<platform::Control> weak = control;
        center.addObserver(this, platform::ControlTextDidEndEditingNotification, field,
                           [this, field, weak](const platform::Notification&) {
                               auto begun = m_textAtBegin.find(field);
                               // An end without a recorded begin has no text to compare with and
                               // writes nothing.
                               if (begun == m_textAtBegin.end())
                                   return;
                               // Only a real difference is written: a field entered with "12" and
                               // left with "12" leaves the content alone, while "12" changed to
                               // "125" goes through controlDidChange.
                               const bool typed = begun->second != field->stringValue();
                               // Erased before the value is written, so a further end notification
                               // set off by that write finds no record and does not write again.
                               m_textAtBegin.erase(begun);
                               if (auto alive = weak.lock(); alive && typed)
                                   controlDidChange(alive.get());
                           });
    }
    m_bindings.push_back(Binding{control, std::move(key), kind, std::move(enabledKey)});
    // A control bound after the content was set shows its value at once. The key is read from the
    // stored binding because the parameter has been moved from.
    if (m_content) {
        auto value = m_content->valueForKey(m_bindings.back().key);
        show(m_bindings.back(), *control, &value);
    }
}

// The editing handlers capture a bare this and would outlive the object if they stayed registered.
QXObjectController::~QXObjectController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The pointer is not owned, so it must be replaced or set to null before the inspector it points
// to goes away.
void QXObjectController::setContent(QXInspectorController* content) {
    m_content = content;
    refresh();
}

// Bindings hold their controls weakly; one whose control is gone is skipped but stays in the list.
// Unlike refreshKey, this also overwrites a field that is being edited.
void QXObjectController::refresh() {
    for (const auto& binding : m_bindings) {
        auto control = binding.control.lock();
        if (!control)
            continue;
        if (!m_content) {
            show(binding, *control, nullptr);
            continue;
        }
        auto value = m_content->valueForKey(binding.key);
        show(binding, *control, &value);
    }
}

void QXObjectController::refreshKey(const std::string& key) {
    if (!m_content)
        return;
    for (const auto& binding : m_bindings) {
        auto control = binding.control.lock();
        if (!control || binding.key != key)
            continue;
        // A field with a current editor is in use, and setting its string would replace what the
        // user is typing.
        if (auto* field = dynamic_cast<platform::TextField*>(control.get()); field && field->currentEditor())
            continue;
        auto value = m_content->valueForKey(binding.key);
        show(binding, *control, &value);
    }
}

// A null value is treated as the no-selection marker. Callers pass a value only while there is a
// content, which is why m_content can be used below without a check.
void QXObjectController::show(const Binding& binding, platform::Control& control, const QXInspectorValue* value) {
    using Marker = QXInspectorValue::Marker;
    const Marker marker = value ? value->marker() : Marker::NoSelection;
    // Differing values leave the control enabled, so the user can set one value for all. The
    // enabledKey can only restrict this further, never enable a control that has nothing to show.
    bool enabled = value && marker != Marker::NoSelection && marker != Marker::NotApplicable;
    if (enabled && !binding.enabledKey.empty())
        enabled = m_content->valueForKey(binding.enabledKey).boolValue();
    if (binding.kind != Kind::Title)
        control.setEnabled(enabled);
    switch (binding.kind) {
    case Kind::Text:
    case Kind::Title:
        if (auto* field = dynamic_cast<platform::TextField*>(&control)) {
            field->setPlaceholderString(marker == Marker::MultipleValues ? "Multiple Values"
                                        : marker == Marker::NoSelection  ? "No Selection"
                                                                         : "");
            field->setStringValue(value ? value->stringValue() : std::string());
        }
        break;
    case Kind::Check:
        if (auto* button = dynamic_cast<platform::Button*>(&control)) {
            // Mixed is allowed only while the values differ, so a box with a single value toggles
            // between on and off.
            button->setAllowsMixedState(marker == Marker::MultipleValues);
            button->setState(marker == Marker::MultipleValues ? platform::ControlStateValue::Mixed
                             : value && value->boolValue()    ? platform::ControlStateValue::On
                                                              : platform::ControlStateValue::Off);
        }
        break;
    case Kind::Tag:
        // With a marker or no value the pop-up keeps its last item.
        if (auto* popUp = dynamic_cast<platform::PopUpButton*>(&control); popUp && value && !value->isMarker())
            popUp->selectItemWithTag(value->integerValue());
        break;
    case Kind::Segment:
        if (auto* segmented = dynamic_cast<platform::SegmentedControl*>(&control)) {
            // -1 means no segment is selected, which is the result for a marker or an unknown tag.
            // With tags 10, 20 and 30, the value 20 selects index 1; if a tag occurs twice, the
            // last one wins.
            int64_t found = -1;
            for (int64_t i = 0; value && !value->isMarker() && i < segmented->segmentCount(); ++i)
                if (segmented->tagForSegment(i) == value->integerValue())
                    found = i;
            segmented->setSelectedSegment(found);
        }
        break;
    case Kind::Color:
        if (auto* well = dynamic_cast<platform::ColorWell*>(&control); well && value)
            if (auto color = value->colorValue())
                well->setColor(*color);
        break;
    case Kind::Number:
        if (value && !value->isMarker())
            control.setDoubleValue(value->doubleValue());
        break;
    }
}

// The first binding of the sender decides and the search ends there, so a control bound to two
// keys writes only to the first. False tells the caller that the sender is not bound here or that
// there is no content.
bool QXObjectController::controlDidChange(platform::UserInterfaceItem* sender) {
    auto* control = dynamic_cast<platform::Control*>(sender);
    if (!control || !m_content)
        return false;
    for (const auto& binding : m_bindings) {
        // A binding whose control is gone yields null here and cannot match, as control was
        // checked above.
        if (binding.control.lock().get() != control)
            continue;
        switch (binding.kind) {
        case Kind::Text:
            m_content->setValueForKey(control->stringValue(), binding.key);
            break;
        case Kind::Check:
            // On writes true; off and mixed both write false.
            if (auto* button = dynamic_cast<platform::Button*>(control))
                m_content->setValueForKey(button->state() == platform::ControlStateValue::On, binding.key);
            break;
        case Kind::Tag:
            if (auto* popUp = dynamic_cast<platform::PopUpButton*>(control))
                m_content->setValueForKey(popUp->selectedTag(), binding.key);
            break;
        case Kind::Segment:
            if (auto* segmented = dynamic_cast<platform::SegmentedControl*>(control))
                m_content->setValueForKey(segmented->selectedSegmentTag(), binding.key);
            break;
        case Kind::Color:
            if (auto* well = dynamic_cast<platform::ColorWell*>(control))
                m_content->setValueForKey(well->color(), binding.key);
            break;
        case Kind::Number:
            m_content->setValueForKey(control->doubleValue(), binding.key);
            break;
        case Kind::Title:
            break;
        }
        return true;
    }
    return false;
}

// Uses the same first match as controlDidChange, so it names the key that a change of the control
// would be written to.
std::string QXObjectController::keyForControl(const platform::Control* control) const {
    for (const auto& binding : m_bindings)
        if (binding.control.lock().get() == control)
            return binding.key;
    return {};
}
