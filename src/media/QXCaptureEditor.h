#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform
class QXCaptureController;
class QXCaptureCoordinator;
class QXCaptureImageEditor;
class QXCaptureMetaEditor;
class QXCaptureSourceItem;
class QXCaptureTextEditor;
class QXEditorPanelController;

// The window in which a capture is finished: the coordinator's outlines in a sidebar, the source in a
// panel for its kind (image or rich text) above the metadata strip, and Done and Cancel.
class QXCaptureEditor : public platform::WindowController, public platform::WindowDelegate {
public:
    explicit QXCaptureEditor(QXCaptureCoordinator& coordinator);
    ~QXCaptureEditor() override;

    QXCaptureCoordinator& coordinator() const { return m_coordinator; }
    QXCaptureMetaEditor& metaEditor();
    QXCaptureImageEditor& imageEditor();
    QXCaptureTextEditor& textEditor();
    std::vector<QXEditorPanelController*> availableEditors();
    QXEditorPanelController* currentEditor() const { return m_currentEditor; }
    // Null or one of availableEditors().
    void setCurrentEditor(QXEditorPanelController* editor);
    std::shared_ptr<QXCaptureSourceItem> currentResource() const { return m_currentResource; }
    void setCurrentResource(std::shared_ptr<QXCaptureSourceItem> resource);
    QXCaptureController* delegate() const { return m_delegate; }
    void setDelegate(QXCaptureController* delegate) { m_delegate = delegate; }
    bool showSidebar() const { return m_showSidebar; }
    void setShowSidebar(bool show) { m_showSidebar = show; }

    void showWindow();
    void updateUI();
    void adaptViewToResource();
    // Stores the panel's content into the source on show.
    void prepareResult();
    // Done when the sender is the Done button, otherwise Cancel.
    void buttonAction(platform::Button* sender);
    void toggleSidebar();
    void showSidebarWithAnimation(bool animate);
    void hideSidebarWithAnimation(bool animate);
    bool isSidebarVisible() const;

    platform::Button& doneButton() const { return *m_doneButton; }
    platform::Button& cancelButton() const { return *m_cancelButton; }
    platform::View& container() const { return *m_container; }
    platform::View& sidebar() const { return *m_coordinatorContainer; }

    void windowWillClose(platform::Window& window) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    void coordinatorSourceDidChange();
    void placeSidebar(bool shown);

    QXCaptureCoordinator& m_coordinator;
    std::shared_ptr<QXCaptureMetaEditor> m_metaEditor;
    std::shared_ptr<QXCaptureImageEditor> m_imageEditor;
    std::shared_ptr<QXCaptureTextEditor> m_textEditor;
    QXEditorPanelController* m_currentEditor = nullptr;
    bool m_showSidebar = true;
    bool m_observing = false;
    std::shared_ptr<QXCaptureSourceItem> m_currentResource;
    QXCaptureController* m_delegate = nullptr;
    std::shared_ptr<platform::View> m_container, m_coordinatorContainer;
    std::shared_ptr<platform::Button> m_doneButton, m_cancelButton, m_sideButton;
};
