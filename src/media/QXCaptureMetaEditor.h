#pragma once

#include "platform/ui/Responder.h"

#include <memory>

namespace platform {
class TextField;
class View;
} // namespace platform
class QXCaptureSourceItem;

// The metadata strip under the panel: title, url and keywords of the source on show.
class QXCaptureMetaEditor : public platform::Responder, public std::enable_shared_from_this<QXCaptureMetaEditor> {
public:
    std::shared_ptr<platform::View> view();
    QXCaptureSourceItem* resource() const { return m_resource; }
    // Not owned; refreshes when it changes.
    void setResource(QXCaptureSourceItem* resource);
    void updateUI();
    // A field's action: its text under its key.
    void action(platform::TextField& field);
    platform::TextField& titleField();
    platform::TextField& urlField();
    platform::TextField& keywordsField();

private:
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::TextField> m_titleField, m_urlField, m_keywordsField;
    QXCaptureSourceItem* m_resource = nullptr;
};
