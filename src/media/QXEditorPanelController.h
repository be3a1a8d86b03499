#pragma once

#include "platform/ui/Responder.h"

#include <memory>

namespace platform {
class View;
}

// A content panel of the capture editor: its view, the kind of target it remembers, and hooks around
// being placed into and taken out of the editor's main area (empty here).
class QXEditorPanelController : public platform::Responder, public std::enable_shared_from_this<QXEditorPanelController> {
public:
    ~QXEditorPanelController() override = default;

    virtual std::shared_ptr<platform::View> view() = 0;
    int targetType() const { return m_targetType; }
    void setTargetType(int type) { m_targetType = type; }

    virtual void editorViewWillAddToView(platform::View&) {}
    virtual void editorViewDidAddToView() {}
    virtual void editorViewWillRemove() {}
    virtual void editorViewDidRemove() {}
    virtual void editorWillShow() {}
    virtual void editorDidShow() {}

protected:
    int m_targetType = 0;
};
