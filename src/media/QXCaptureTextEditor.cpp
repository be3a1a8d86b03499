/*
 * Builds a scrolling text view on first use and carries the chosen target type from one showing of
 * the panel to the next. The type is read from the user defaults when the panel is about to appear
 * and written back when it goes, with the inspector bar flag switched on and off at the same
 * moments.
 */
#include "media/QXCaptureTextEditor.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

namespace {
constexpr const char textTargetTypeKey[] = "QXCaptureTextEditor.targetType";
}

std::shared_ptr<platform::View> QXCaptureTextEditor::view() {
    if (m_view)
        return m_view;
    using platform::View;
    const platform::Rect frame(0, 0, 520, 360);
    auto scroll = std::make_shared<platform::ScrollView>(frame);
    scroll->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    m_textView = std::make_shared<platform::TextView>(frame);
    m_textView->setAutoresizingMask(View::WidthSizable);
    scroll->setDocumentView(m_textView);
    m_view = scroll;
    return m_view;
}

platform::TextView& QXCaptureTextEditor::textView() {
    view();
    return *m_textView;
}

void QXCaptureTextEditor::editorViewWillAddToView(platform::View&) {
    auto value = platform::UserDefaults::standardUserDefaults().objectForKey(textTargetTypeKey);
    // A missing or non-numeric default falls back to target type 0.
    m_targetType = value.isNumber() ? int(value.integerValue()) : 0;
    m_inspectorBar = true;
}

void QXCaptureTextEditor::editorViewWillRemove() {
    m_inspectorBar = false;
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(m_targetType, textTargetTypeKey);
}
