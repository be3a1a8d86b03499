/*
 * Declares an editor panel that pairs a lazily built text view with a target choice and an
 * inspector bar flag.
 */
#pragma once

#include "media/QXEditorPanelController.h"

namespace platform {
class TextView;
}

// The rich-text panel: the captured text in a text view.
class QXCaptureTextEditor : public QXEditorPanelController {
public:
    std::shared_ptr<platform::View> view() override;
    platform::TextView& textView();

    void editorViewWillAddToView(platform::View& container) override;
    void editorViewDidAddToView() override {}
    void editorViewWillRemove() override;
    // Changes only the member; the choice reaches the user defaults in editorViewWillRemove().
    void chooseTarget(int64_t tag) { m_targetType = int(tag); }
    bool showsInspectorBar() const { return m_inspectorBar; }
    void setShowsInspectorBar(bool shows) { m_inspectorBar = shows; }

private:
    std::shared_ptr<platform::View> m_view;
    // Null until view() has run; textView() runs it first.
    std::shared_ptr<platform::TextView> m_textView;
    bool m_inspectorBar = false;
};
