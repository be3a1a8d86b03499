#pragma once

#include "media/QXCaptureSourceItem.h"
#include "media/QXSoundNoteController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Image;
class Pasteboard;
class Window;
} // namespace platform
class QXCaptureCoordinator;
class QXCaptureEditor;
class QXCaptureTarget;
class QXScreenshotController;

// The hub of capture: whole screens, a dragged region, a camera picture, pasteboard text and given
// pictures become sources; the capture editor lets the user pick the source, the document window and the
// kind of target; Done inserts the edited item and, when it carries metadata, a bibliography source with a
// citation of it. One edit at a time. Sound notes enter here too (the recorder attaches them).
class QXCaptureController : public QXSoundNoteControllerDelegate,
                            public std::enable_shared_from_this<QXCaptureController> {
public:
    // The application's one controller, made on first use.
    static std::shared_ptr<QXCaptureController> shared();
    QXCaptureController();
    ~QXCaptureController() override;

    QXCaptureEditor& captureEditor();
    QXCaptureCoordinator& captureCoordinator();
    QXScreenshotController& screenshotController();
    bool isEditorActive() const { return m_editorActive; }
    QXCaptureTarget* currentController() const;
    void setCurrentController(QXCaptureTarget* controller);

    // Entry points.
    void captureScreenshot(bool hide = false);
    void captureScreenshotAndHide() { captureScreenshot(true); }
    void captureScreenshotRegion(bool hide = false);
    void captureScreenshotRegionAndHide() { captureScreenshotRegion(true); }
    void capturePhoto();
    void captureText();
    bool captureTextFromPasteboard(platform::Pasteboard& pasteboard) {
        return captureTextFromPasteboardMeta(pasteboard, nullptr);
    }
    bool captureTextFromPasteboardMeta(platform::Pasteboard& pasteboard, const platform::PropertyValue::Dictionary* meta);
    void captureImages(const std::vector<QXCaptureImage>& images);
    void captureSound();

    // The camera picture ends here: code 1 with a picture adds it as a source.
    void pictureTakerDidEnd(int64_t returnCode, std::optional<QXCaptureImage> picture);
    // What takes a camera picture and calls pictureTakerDidEnd: the camera unless replaced; without one a photo
    // request beeps.
    using PictureTaker = std::function<void(QXCaptureController&)>;
    void setPictureTaker(PictureTaker taker) { m_pictureTaker = std::move(taker); }

    // Editor cycle.
    bool showEditor();
    void closeEditor();
    void captureEditorDoneEditing(QXCaptureEditor& editor);
    void captureEditorCancelEditing(QXCaptureEditor& editor);
    void captureEditorWillClose(QXCaptureEditor& editor);

    // Sound notes.
    void setupAudioSettings();
    void audioControllerDoneWithUserInfo(QXSoundNoteController& recorder,
                                         const std::optional<platform::PropertyValue::Dictionary>& info) override;
    // The user's audio-notes folder (the preferences give it); empty when none.
    using FolderProvider = std::function<std::string()>;
    static void setAudioNotesFolderProvider(FolderProvider provider);

    // The kinds of target a window and a resource type allow, and the title of the window's selection.
    static std::vector<int> allowTargetsForControllerForType(QXCaptureTarget* controller, int type);
    static std::optional<std::string> titleGroupSelectionForController(QXCaptureTarget* controller);
    // "YYYY MM dd hh:mm:ss a" of now.
    static std::string captureDateText();

private:
    // The busy alert and the editor brought front; true when an edit is open.
    bool refuseWhenBusy();
    void takeScreens(bool hide);
    std::vector<std::shared_ptr<platform::Window>> hideVisibleWindows(bool hide);
    static void showWindows(const std::vector<std::shared_ptr<platform::Window>>& windows);

    std::shared_ptr<QXScreenshotController> m_screenshotController;
    std::shared_ptr<QXCaptureEditor> m_captureEditor;
    std::shared_ptr<QXCaptureCoordinator> m_captureCoordinator;
    PictureTaker m_pictureTaker;
    bool m_pictureTakerOpen = false;
    bool m_editorActive = false;
};
