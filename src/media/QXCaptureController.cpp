/*
 * Gathers screenshots, camera pictures, pasteboard text and sound notes and puts them into the
 * document of the selected capture target. Apart from sound, a capture is added to the coordinator
 * as one or more sources, then showEditor opens the editor on them; when editing is done,
 * captureEditorDoneEditing creates the node and its citation. m_editorActive is set when the
 * editor opens and cleared when its window closes, and while it is set refuseWhenBusy turns
 * screen, photo and text captures away. Sound notes skip the editor: the recorder reports back
 * here and its file becomes a branch attachment.
 */
#include "media/QXCaptureController.h"

#include "document/QXDocument.h"
#include "media/QXCaptureAlert.h"
#include "media/QXCaptureCoordinator.h"
#include "media/QXCaptureEditor.h"
#include "media/QXCaptureTarget.h"
#include "media/QXScreenshotController.h"
#include "model/QXBibliographySourceNode.h"
#include "model/QXBranchNode.h"
#include "model/QXCitationNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CameraCapture.h"
#include "platform/media/PictureTaker.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Window.h"
#include "utilities/ConvenientSaving.h"
#include "utilities/HSDateTime.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace {

using platform::PropertyValue;

constexpr const char captureTable[] = "Capture_Localizable";
constexpr const char urlNameType[] = "public.url-name";

std::string captureLocalized(const std::string& key) {
    return platform::localizedString(key, captureTable);
}

// A localized format with one "%ld", filled without handing table text to printf.
std::string formatCount(const std::string& key, int64_t count) {
    std::string text = captureLocalized(key);
    // Only the first "%ld" is replaced: "Screen %ld" with 2 gives "Screen 2". A translation
    // without it comes back unchanged.
    if (auto at = text.find("%ld"); at != std::string::npos)
        text.replace(at, 3, std::to_string(count));
    return text;
}

// Held both when the provider is set and while it runs in setupAudioSettings, so a provider must
// not call setAudioNotesFolderProvider itself.
std::mutex providerMutex;
QXCaptureController::FolderProvider audioNotesFolderProvider;

// The user's Documents folder, else the Desktop; empty without a home.
std::string documentsOrDesktop() {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    std::error_code error;
    for (const char* name : {"Documents", "Desktop"}) {
        auto folder = std::filesystem::path(home) / name;
        if (std::filesystem::is_directory(folder, error))
            return folder.string();
    }
    return {};
}

} // namespace

// The controller is made on first use and lives until the program exits. It has to be owned by a
// shared_ptr, because the delayed and region captures reach it through weak_from_this and add
// nothing when that can't be locked.
std::shared_ptr<QXCaptureController> QXCaptureController::shared() {
    static auto controller = std::make_shared<QXCaptureController>();
    return controller;
}

// The camera window shows the chosen camera live and hands on the picture taken; where there is no camera an alert
// says so and nothing is added.
QXCaptureController::QXCaptureController()
    : m_pictureTaker([](QXCaptureController& controller) {
          if (!platform::CameraCapture::isAvailable()) {
              // Ending the session before the modal alert runs clears m_pictureTakerOpen first, so
              // a photo asked for meanwhile isn't taken for one with the camera window already
              // open.
              controller.pictureTakerDidEnd(0, std::nullopt);
              QXRunCaptureAlert("The photo was not taken.", "No camera was found.", {"OK"}, captureTable);
              return;
          }
          platform::PictureTaker::sharedPictureTaker()->begin([&controller](std::optional<platform::Image> image) {
              if (image)
                  controller.pictureTakerDidEnd(1, QXCaptureImage{std::move(*image), {}});
              else
                  controller.pictureTakerDidEnd(0, std::nullopt);
          });
      }) {}

QXCaptureController::~QXCaptureController() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

QXCaptureEditor& QXCaptureController::captureEditor() {
    if (!m_captureEditor) {
        m_captureEditor = std::make_shared<QXCaptureEditor>(captureCoordinator());
        m_captureEditor->setDelegate(this);
    }
    return *m_captureEditor;
}

QXCaptureCoordinator& QXCaptureController::captureCoordinator() {
    if (!m_captureCoordinator)
        m_captureCoordinator = std::make_shared<QXCaptureCoordinator>();
    return *m_captureCoordinator;
}

QXScreenshotController& QXCaptureController::screenshotController() {
    if (!m_screenshotController)
        m_screenshotController = std::make_shared<QXScreenshotController>();
    return *m_screenshotController;
}

QXCaptureTarget* QXCaptureController::currentController() const {
    return m_captureCoordinator ? m_captureCoordinator->selectedController() : nullptr;
}

void QXCaptureController::setCurrentController(QXCaptureTarget* controller) {
    captureCoordinator().setSelectedController(controller);
}

void QXCaptureController::setAudioNotesFolderProvider(FolderProvider provider) {
    std::lock_guard lock(providerMutex);
    audioNotesFolderProvider = std::move(provider);
}

// The type is a resource type, 1 for pictures and 2 for text, and the answers are the target kinds
// captureEditorDoneEditing acts on: 0 text note, 1 floating comment, 2 branch comment, 3 floating
// picture, 4 branch picture, 5 attachment. Without selected branches only the floating kinds
// remain, so text gives {1} and a picture {3}. Other types have no targets.
std::vector<int> QXCaptureController::allowTargetsForControllerForType(QXCaptureTarget* controller, int type) {
    auto selection = controller ? controller->captureSelection() : nullptr;
    bool branches = selection && selection->isBranches();
    if (type == 1)
        return branches ? std::vector<int>{3, 4, 5} : std::vector<int>{3};
    if (type == 2)
        return branches ? std::vector<int>{0, 1, 2} : std::vector<int>{1};
    return {};
}

std::optional<std::string> QXCaptureController::titleGroupSelectionForController(QXCaptureTarget* controller) {
    auto selection = controller ? controller->captureSelection() : nullptr;
    if (!selection)
        return std::nullopt;
    if (selection->isBranches())
        return "Branch";
    if (selection->isDocument())
        return "Document";
    return std::nullopt;
}

// Local time on a twelve-hour clock, so 14:07:09 ends as 02:07:09 PM where the locale writes PM;
// it goes into the names of region shots and unnamed photos.
std::string QXCaptureController::captureDateText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y %m %d %I:%M:%S %p", &local);
    return text;
}

bool QXCaptureController::refuseWhenBusy() {
    if (!m_editorActive)
        return false;
    QXRunCaptureAlert("Capturing is impossible.",
                      "The previous editing was not completed. You should to finalize editing and try again.", {"OK"},
                      captureTable);
    // With the editor already active, showEditor only brings its window to the front; nothing is
    // reopened and the sources being edited stay.
    showEditor();
    return true;
}

// ---- Whole screens and regions ----

std::vector<std::shared_ptr<platform::Window>> QXCaptureController::hideVisibleWindows(bool hide) {
    // The list records which windows were visible, so that showWindows brings back just these.
    // With hide false it is empty and showWindows does nothing.
    std::vector<std::shared_ptr<platform::Window>> hidden;
    if (!hide)
        return hidden;
    for (const auto& window : platform::Application::shared().windows())
        if (window->isVisible())
            hidden.push_back(window);
    for (const auto& window : hidden)
        window->orderOut();
    return hidden;
}

// Goes from last to first, so the first window listed is fronted last and ends on top: A, B, C are
// fronted as C, B, A.
void QXCaptureController::showWindows(const std::vector<std::shared_ptr<platform::Window>>& windows) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->orderFront();
}

void QXCaptureController::captureScreenshot(bool hide) {
    if (refuseWhenBusy())
        return;
    auto self = weak_from_this();
    // The command returns at once and the screens are taken half a second later on the main run
    // loop. The block holds only a weak pointer, so a pending capture doesn't keep the controller
    // alive.
    platform::RunLoop::main().performAfterDelay(
        this,
        [self, hide] {
            if (auto controller = self.lock())
                controller->takeScreens(hide);
        },
        0.5);
}

void QXCaptureController::takeScreens(bool hide) {
    auto hidden = hideVisibleWindows(hide);
    auto images = screenshotController().captureAllScreens();
    // The windows come back before the result is checked, so a failed capture doesn't leave them
    // hidden.
    showWindows(hidden);
    if (!images || images->empty())
        return;
    int64_t index = 1;
    for (auto& image : *images) {
        std::string title = formatCount("Screen %ld", index++);
        captureCoordinator().addSourceResource(QXCaptureSourceItem::withImage(
            std::move(image.image), std::move(image.name), {{kMetaKeyTitle, PropertyValue(title)}}));
    }
    showEditor();
}

void QXCaptureController::captureScreenshotRegion(bool hide) {
    if (refuseWhenBusy())
        return;
    auto hidden = hideVisibleWindows(hide);
    auto self = weak_from_this();
    // The block owns the hidden windows through its copy of the list and shows them first, whether
    // the capture succeeded, was cancelled or outlived the controller. Only then does it need the
    // controller.
    screenshotController().captureRegionUsingBlock(
        [self, hidden](std::optional<platform::Image> image, bool cancelled) {
            showWindows(hidden);
            auto controller = self.lock();
            if (!controller || !image || cancelled)
                return;
            std::string name = captureLocalized("Screen Shot") + " - " + captureDateText();
            controller->captureCoordinator().addSourceResource(QXCaptureSourceItem::withImage(std::move(*image), name));
            controller->showEditor();
        });
}

// ---- Camera ----

void QXCaptureController::capturePhoto() {
    if (refuseWhenBusy())
        return;
    if (m_pictureTakerOpen) {
        if (auto taker = platform::PictureTaker::sharedPictureTaker(); taker->isRunning())
            taker->window()->makeKeyAndOrderFront();
        return;
    }
    if (!m_pictureTaker) {
        platform::Application::shared().beep();
        return;
    }
    // Set before the call because the taker may end at once, as it does without a camera; set
    // afterwards, the flag would stay on and block later photos.
    m_pictureTakerOpen = true;
    m_pictureTaker(*this);
}

void QXCaptureController::pictureTakerDidEnd(int64_t returnCode, std::optional<QXCaptureImage> picture) {
    // Cleared for every outcome, cancelled ones included, since capturePhoto checks it. Only code
    // 1 with a picture goes on to the editor.
    m_pictureTakerOpen = false;
    if (returnCode != 1 || !picture)
        return;
    if (picture->name.empty())
        picture->name = captureLocalized("Picture - ") + " - " + captureDateText();
    captureCoordinator().addSourceResource(
        std::make_shared<QXCaptureSourceItem>(std::move(*picture), kImageFormat));
    showEditor();
}

// ---- Text ----

void QXCaptureController::captureText() {
    auto& pasteboard = platform::Pasteboard::generalPasteboard();
    auto types = pasteboard.types();
    auto has = [&](const char* type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    if (has(platform::PasteboardTypeString) || has(platform::PasteboardTypeRTF) || has(platform::PasteboardTypeRTFD))
        captureTextFromPasteboard(pasteboard);
    else
        // A beep alone goes unnoticed where the desktop plays no sound.
        QXRunCaptureAlert("Capturing is impossible.", "The paste buffer is empty or doesn't contain supported types.",
                          {"OK"}, captureTable);
}

bool QXCaptureController::captureTextFromPasteboardMeta(platform::Pasteboard& pasteboard,
                                                         const PropertyValue::Dictionary* meta) {
    if (refuseWhenBusy())
        return false;
    auto types = pasteboard.types();
    auto has = [&](const std::string& type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    PropertyValue::Dictionary metadata;
    // Looks a key up in the caller's meta. A value found there wins over the pasteboard's own
    // title or URL, which are read only when the key is missing.
    auto given = [&](const char* key) -> std::optional<PropertyValue> {
        if (!meta)
            return std::nullopt;
        auto found = meta->find(key);
        return found == meta->end() ? std::nullopt : std::optional(found->second);
    };
    if (auto title = given(kMetaKeyTitle))
        metadata[kMetaKeyTitle] = *title;
    else if (has(urlNameType))
        if (auto text = pasteboard.stringForType(urlNameType))
            metadata[kMetaKeyTitle] = PropertyValue(*text);
    if (auto url = given(kMetaKeyURL))
        metadata[kMetaKeyURL] = *url;
    else if (has(platform::PasteboardTypeURL))
        if (auto text = pasteboard.stringForType(platform::PasteboardTypeURL))
            metadata[kMetaKeyURL] = PropertyValue(*text);

    // Each representation that can be read becomes its own source with the same metadata, in the
    // order plain text, HTML, RTFD, RTF. Text copied as both plain and RTF gives two sources, the
    // plain one added first. The order matters because showEditor selects the front of the
    // coordinator's list.
    bool found = false;
    if (has(platform::PasteboardTypeString))
        if (auto text = pasteboard.stringForType(platform::PasteboardTypeString)) {
            captureCoordinator().addSourceResource(std::make_shared<QXCaptureSourceItem>(*text, kTextFormat, metadata));
            found = true;
        }
    const std::pair<const char*, const char*> dataTypes[] = {{platform::PasteboardTypeHTML, kHTMLDataFormat},
                                                             {platform::PasteboardTypeRTFD, kRTFDDataFormat},
                                                             {platform::PasteboardTypeRTF, kRTFDataFormat}};
    for (const auto& [type, format] : dataTypes)
        if (has(type))
            if (auto data = pasteboard.dataForType(type)) {
                captureCoordinator().addSourceResource(std::make_shared<QXCaptureSourceItem>(*data, format, metadata));
                found = true;
            }
    if (!found)
        return false;
    if (!showEditor()) {
        QXRunCaptureAlert("Capturing is impossible.", "The paste buffer is empty or doesn't contain supported types.",
                          {"OK"}, captureTable);
        return false;
    }
    return true;
}

void QXCaptureController::captureImages(const std::vector<QXCaptureImage>& images) {
    if (images.empty())
        return;
    int64_t counter = 1;
    for (const auto& image : images) {
        std::string title = image.name;
        // The counter moves only for unnamed images: the names "", "Map", "" give the titles Image
        // 1, Map, Image 2.
        if (title.empty())
            title = formatCount("Image %ld", counter++);
        captureCoordinator().addSourceResource(
            QXCaptureSourceItem::withImage(image.image, image.name, {{kMetaKeyTitle, PropertyValue(title)}}));
    }
    showEditor();
}

// ---- Editor cycle ----

bool QXCaptureController::showEditor() {
    // An open editor is just brought forward and the answer is false, as it is with no sources;
    // true means this call opened it.
    if (m_editorActive) {
        captureEditor().window()->makeKeyAndOrderFront();
        return false;
    }
    auto& coordinator = captureCoordinator();
    if (coordinator.sources().empty()) {
        platform::Application::shared().beep();
        return false;
    }
    // From here refuseWhenBusy refuses new captures until captureEditorWillClose clears the flag.
    // The check for an empty list above is what makes front() valid below.
    m_editorActive = true;
    coordinator.activateCoordinator();
    coordinator.setSelectedResource(coordinator.sources().front().get());
    captureEditor().setShowSidebar(true);
    captureEditor().showWindow();
    return true;
}

// Uses the member rather than captureEditor(), so closing never builds an editor. The state isn't
// reset here but in captureEditorWillClose.
void QXCaptureController::closeEditor() {
    if (m_captureEditor)
        m_captureEditor->window()->performClose();
}

void QXCaptureController::captureEditorCancelEditing(QXCaptureEditor&) {
    closeEditor();
}

// The one place where m_editorActive is cleared; if it were skipped, each later screen, photo or
// text capture would be refused as still being edited.
void QXCaptureController::captureEditorWillClose(QXCaptureEditor&) {
    captureCoordinator().resetCoordinator();
    m_editorActive = false;
}

// Turns the edited resource into a node of the target kind picked in the coordinator, records a
// citation when it carries metadata, and closes the editor. The kind must suit the resource type;
// a mismatch, or kind 2 or 4 with no branch selected, inserts nothing and closes all the same.
void QXCaptureController::captureEditorDoneEditing(QXCaptureEditor& editor) {
    auto& coordinator = captureCoordinator();
    const int kind = coordinator.selectedTargetType();
    auto resource = editor.currentResource();
    QXCaptureTarget* window = coordinator.selectedController();
    QXDocumentNode* documentNode = window ? window->captureDocumentNode() : nullptr;
    if (!resource || !window || !documentNode) {
        closeEditor();
        return;
    }
    const auto& metadata = resource->metadata();
    auto selection = window->captureSelection();
    auto branches = selection ? selection->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
    std::shared_ptr<QXBranchNode> branch = branches.empty() ? nullptr : branches.front();
    std::shared_ptr<QXNode> inserted;

    if (resource->resourceType() == 2) {
        // Text arrives plain or rich. Only the text note keeps the formatting; both comment kinds
        // get the bare string.
        const auto* plain = std::get_if<std::string>(&resource->resource());
        const auto* rich = std::get_if<platform::AttributedString>(&resource->resource());
        std::string text = plain ? *plain : rich ? rich->string() : std::string();
        if (kind == 0 && (plain || rich)) {
            auto note = window->addTextNoteWithText(rich ? *rich : platform::AttributedString(*plain));
            if (auto title = resource->metadataString(kMetaKeyTitle); note && title)
                if (auto* reference = dynamic_cast<QXReferenceNode*>(note.get()))
                    reference->setTitle(*title);
            inserted = note;
        } else if (kind == 1 && (plain || rich)) {
            auto comment = std::make_shared<QXCommentNode>();
            documentNode->addFloatingNode(comment);
            comment->setTextString(text);
            comment->setFloatingTargetNode(branch.get());
            inserted = comment;
            QXRunCaptureAlert("Text was added as a floating comment.",
                              "The floating comment is not available for Outline and Gantt views.", {"OK"});
        } else if (kind == 2 && (plain || rich) && branch) {
            auto comment = branch->addComment();
            comment->setTextString(text);
            inserted = comment;
        }
    } else if (resource->resourceType() == 1) {
        if (const auto* image = std::get_if<QXCaptureImage>(&resource->resource())) {
            // The metadata's title comes first, then the image's own name when the metadata has
            // none; if the one chosen is empty, "Image" stands in.
            std::string title = resource->metadataString(kMetaKeyTitle).value_or(image->name);
            if (title.empty())
                title = "Image";
            if (kind == 5) {
                inserted = window->addAttachmentImageToBranchName(image->image, branch.get(), title);
            } else if (kind == 4 && branch) {
                auto picture = branch->addPicture();
                picture->addPictureDataWithPictureName(image->image.tiffRepresentation(), title);
                inserted = picture;
            } else if (kind == 3) {
                auto picture = std::make_shared<QXPictureNode>();
                documentNode->addFloatingNode(picture);
                // The floating picture's file name comes from its unique id, so two pictures with
                // the same title don't share one; the title is stored apart. The branch picture
                // above uses the title itself as its name.
                picture->addPictureDataWithPictureName(PNGRepresentation(image->image), picture->uniqueId() + ".png");
                picture->setFloatingTargetNode(branch.get());
                picture->setTitle(title);
                inserted = picture;
            }
        }
    }

    // Metadata turns into a bibliography source, and a citation ties that source to the inserted
    // node. A non-empty URL makes it an Internet site, with the title stored also as the site
    // title; anything else is a journal article. The date is the day of insertion, written without
    // leading zeros, so March is 3.
    if (inserted && !metadata.empty()) {
        auto title = resource->metadataString(kMetaKeyTitle);
        auto url = resource->metadataString(kMetaKeyURL);
        auto keywords = resource->metadataString(kMetaKeyKeywords);
        bool site = url && !url->empty();
        std::string type = site ? QXBibliographyTypeInternetSite : QXBibliographyTypeJournalArticle;
        std::map<std::string, std::string> attributes;
        if (title) {
            attributes["title"] = *title;
            if (site)
                attributes["internetsitetitle"] = *title;
        }
        HSDateTime today = HSDateTime::systemDate();
        attributes["month"] = std::to_string(today.month());
        attributes["year"] = std::to_string(today.year());
        attributes["day"] = std::to_string(today.day());
        if (keywords)
            attributes["comments"] = *keywords;
        if (url)
            attributes["url"] = *url;
        // A source the document already finds for this type and these attributes is reused, and
        // only a new citation is added; otherwise one is made and joins the document before the
        // citation refers to its id.
        auto source = documentNode->bibliographySourceForTypeAttributes(type, attributes);
        if (!source) {
            source = QXBibliographySourceNode::withTypeAttributes(
                type, QXBibliographyAttributes(attributes.begin(), attributes.end()));
            documentNode->addBibliographySource(source);
        }
        if (source)
            documentNode->addCitation(std::make_shared<QXCitationNode>(source->uniqueId(), inserted->uniqueId()));
    }
    closeEditor();
}

// ---- Sound notes ----

void QXCaptureController::captureSound() {
    // The recorder is shared, so it is pointed at this controller and reset on each use; it is
    // shown last, with its audio type and save path already set.
    auto recorder = QXSoundNoteController::sharedController();
    recorder->setDelegate(this);
    recorder->resetRecorder();
    setupAudioSettings();
    recorder->showRecorder();
}

void QXCaptureController::setupAudioSettings() {
    auto recorder = QXSoundNoteController::sharedController();
    int64_t type = platform::UserDefaults::standardUserDefaults().integerForKey("QXAudioNoteType");
    if (QXSoundNoteController::isSupportedAudioType(type))
        recorder->setAudioType(type);
    QXCaptureTarget* target = currentController();
    QXDocument* document = target ? target->captureDocument() : nullptr;
    std::string base, folder;
    if (document && !document->fileURL().empty()) {
        // For a saved document the sound goes beside its file: /maps/Trip.ext gives the folder
        // /maps and the preferred name "Trip - AudioNote".
        std::filesystem::path file(document->fileURL());
        base = file.stem().string();
        folder = file.parent_path().string();
    } else {
        if (document) {
            base = document->displayName();
            // Names over nine UTF-16 units are cut to their first ten, so "Presentation" becomes
            // "Presentati" and a ten-unit name stays whole.
            if (platform::utf16Length(base) > 9)
                base = platform::substringWithRange(base, platform::Range(0, 10));
        }
        {
            std::lock_guard lock(providerMutex);
            if (audioNotesFolderProvider)
                folder = audioNotesFolderProvider();
        }
        if (folder.empty())
            folder = documentsOrDesktop();
    }
    std::string preferred = (base.empty() ? std::string("Plexmora") : base) + " - AudioNote";
    recorder->setPathPreferedName(folder, preferred);
}

void QXCaptureController::audioControllerDoneWithUserInfo(QXSoundNoteController& recorder,
                                                          const std::optional<PropertyValue::Dictionary>& info) {
    if (!info)
        return;
    auto result = info->find(kResultKey);
    if (result == info->end() || !result->second.isInteger() || result->second.integerValue() != 1)
        return;
    auto pathEntry = info->find(kAudioPathKey);
    std::string path = pathEntry != info->end() && pathEntry->second.isString() ? pathEntry->second.stringValue() : "";
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        // A missing file only beeps; the recorder is still reset and put away below.
        platform::Application::shared().beep();
    } else {
        QXCaptureTarget* target = currentController();
        auto selection = target ? target->captureSelection() : nullptr;
        auto branch = selection ? selection->topmostBranchNode() : nullptr;
        if (!branch) {
            QXRunCaptureAlert("The audio note was not attached.",
                              "Neither branch is not selected. Select a target branch and try again.", {"OK"},
                              captureTable);
            // Returning here skips the reset and the hiding below, so the recorder stays as it is
            // while the user selects a branch and tries again.
            return;
        }
        auto attachment = branch->addAttachmentWithType(QXAttachmentSound);
        attachment->setFilePath(path);
        attachment->setTitle(std::filesystem::path(path).filename().string());
        if (auto* node = target->captureDocumentNode(); node && node->isDocumentPacked())
            attachment->packResource();
    }
    recorder.resetRecorder();
    recorder.window()->orderOut();
}
