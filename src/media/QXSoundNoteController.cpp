/*
 * Runs the audio note window: recording to a file, playing it back, choosing where it goes and
 * handing the result to the delegate. Button actions change the recorder, the player and two pause
 * flags, then call updateControls, which derives the enabled buttons and label texts from that
 * state and from whether the target file exists. The target is a folder plus a name, and recording
 * needs both set beforehand. At rest a recorder is held only while a recording runs or is paused;
 * a player may stay after its sound has ended. Closing the window releases both and forgets the
 * folder.
 */
#include "media/QXSoundNoteController.h"

#include "media/QXCaptureAlert.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/Sound.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "utilities/HSAudioFileRecorder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using platform::PropertyValue;

// Set during static initialization, so updateControls relies on that happening on the main thread.
std::thread::id soundMainThread = std::this_thread::get_id();

std::string soundLocalized(const std::string& key) {
    return platform::localizedString(key);
}

// The four-character format codes as numbers.
constexpr int64_t fourCharCode(const char (&code)[5]) {
    // The first character lands in the highest byte: "lpcm" gives 0x6C70636D. The array length of
    // 5 admits just four characters plus the terminator, which is why "aac " carries a trailing
    // space.
    return (int64_t(uint8_t(code[0])) << 24) | (int64_t(uint8_t(code[1])) << 16) | (int64_t(uint8_t(code[2])) << 8) |
           int64_t(uint8_t(code[3]));
}

// The order must match the titles and frames in makeWindow, which are read with the same index.
const char* const buttonActions[] = {"browseAction:", "newAction:",  "recordAction:", "playAction:", "attachAction:",
                                     "pauseAction:",  "stopAction:", "cancel:",       "doneAction:"};

} // namespace

std::shared_ptr<QXSoundNoteController> QXSoundNoteController::sharedController() {
    static std::shared_ptr<QXSoundNoteController> shared = [] {
        // The window is asked for after make_shared has finished, because makeWindow calls
        // shared_from_this, which fails inside the constructor.
        auto controller = std::make_shared<QXSoundNoteController>();
        controller->window()->center();
        return controller;
    }();
    return shared;
}

// Binds the action names carried by the buttons to the methods. Attach and Done share one method,
// and Cancel tells the delegate first and then closes the window, if one was ever made.
QXSoundNoteController::QXSoundNoteController() {
    setActionHandler("recordAction:", [this](platform::UserInterfaceItem*) { recordAction(); });
    setActionHandler("pauseAction:", [this](platform::UserInterfaceItem*) { pauseAction(); });
    setActionHandler("playAction:", [this](platform::UserInterfaceItem*) { playAction(); });
    setActionHandler("stopAction:", [this](platform::UserInterfaceItem*) { stopAction(); });
    setActionHandler("newAction:", [this](platform::UserInterfaceItem*) { newAction(); });
    setActionHandler("browseAction:", [this](platform::UserInterfaceItem*) { browseAction(); });
    setActionHandler("doneAction:", [this](platform::UserInterfaceItem*) { doneAction(); });
    setActionHandler("attachAction:", [this](platform::UserInterfaceItem*) { doneAction(); });
    setActionHandler("close:", [this](platform::UserInterfaceItem*) { closeAction(); });
    // Cancel (and Escape) leave the recorder without attaching, whether or not anything was recorded.
    setActionHandler("cancel:", [this](platform::UserInterfaceItem*) {
        closeAction();
        if (isWindowLoaded())
            window()->performClose();
    });
}

QXSoundNoteController::~QXSoundNoteController() {
    // The timer's handler keeps a bare pointer to this controller and must not outlive it.
    if (m_timer)
        m_timer->invalidate();
}

std::optional<std::string> QXSoundNoteController::recordingExtensionForType(int64_t type) {
    if (type >= 1 && type <= 4)
        return "m4a";
    if (type == 5 || type == 6)
        return "wav";
    if (type >= 7 && type <= 10)
        return "mp3";
    // A type outside 1 to 10 has no extension; callers must cope with the missing value.
    return std::nullopt;
}

PropertyValue::Dictionary QXSoundNoteController::recordSetting() const {
    // Defaults that the cases below change in part: type 1 keeps 2 channels with quality 0x20,
    // type 3 has 1 channel with 0x20, and type 4 has 1 channel with 0x60. Types 5 and 6 return a
    // set without a quality key.
    int64_t channels = 2, quality = 0x60;
    switch (m_audioType) {
    case 1:
        quality = 0x20;
        break;
    case 3:
        channels = 1;
        quality = 0x20;
        break;
    case 4:
        channels = 1;
        break;
    case 5:
    case 6:
        return {{"AVFormatIDKey", PropertyValue(fourCharCode("lpcm"))},
                {"AVSampleRateKey", PropertyValue(44100.0)},
                {"AVNumberOfChannelsKey", PropertyValue(int64_t(m_audioType == 5 ? 2 : 1))},
                {"AVLinearPCMBitDepthKey", PropertyValue(int64_t(16))},
                {"AVLinearPCMIsFloatKey", PropertyValue(false)},
                {"AVLinearPCMIsBigEndianKey", PropertyValue(false)},
                {"AVLinearPCMIsNonInterleaved", PropertyValue(false)}};
    default:
        break;
    }
    return {{"AVFormatIDKey", PropertyValue(fourCharCode("aac "))},
            {"AVSampleRateKey", PropertyValue(44100.0)},
            {"AVNumberOfChannelsKey", PropertyValue(channels)},
            {"AVEncoderAudioQualityKey", PropertyValue(quality)}};
}

void QXSoundNoteController::setPathName(const std::optional<std::string>& folder,
                                        const std::optional<std::string>& name) {
    // A missing argument leaves that half of the target as it was, so folder and name can be set
    // separately.
    if (folder)
        m_targetPath = *folder;
    if (name)
        m_targetName = *name;
    // The field exists once the window is built; makeWindow fills it from the same path, so a
    // target set earlier still shows.
    if (m_filePathField)
        m_filePathField->setStringValue(filepath().value_or(""));
}

std::string QXSoundNoteController::setPathPreferedName(const std::string& folder,
                                                       const std::optional<std::string>& preferredName) {
    std::string extension = recordingExtension().value_or("");
    std::string name = preferredName.value_or("Plexmora");
    std::string file = std::filesystem::path(name).extension() == "." + extension ? name : name + "." + extension;
    std::error_code error;
    // Tries numbered names until one is free: with "Memo" and m4a, Memo.m4a, then Memo-1.m4a, then
    // Memo-2.m4a. Nothing is created here, so the name is free only as of this check. An error
    // from the file system ends the search as if the name were free.
    for (int counter = 1; std::filesystem::exists(std::filesystem::path(folder) / file, error); ++counter)
        file = name + "-" + std::to_string(counter) + "." + extension;
    setPathName(folder, file);
    return file;
}

std::optional<std::string> QXSoundNoteController::filepath() const {
    if (m_targetPath.empty())
        return std::nullopt;
    // With an empty name this yields the folder with a trailing separator, which is why
    // hasRecordedFile and doneAction test the name as well.
    return (std::filesystem::path(m_targetPath) / m_targetName).string();
}

bool QXSoundNoteController::hasRecordedFile() const {
    auto path = filepath();
    return path && !m_targetName.empty() && platform::FileManager::defaultManager().fileExists(*path);
}

bool QXSoundNoteController::isRecording() const {
    return m_recorder && m_recorder->isRecording();
}

bool QXSoundNoteController::isPlaying() const {
    return m_player && m_player->isPlaying();
}

// Lets go of player and recorder and clears both pause flags. The file and the target stay
// untouched.
void QXSoundNoteController::resetRecorder() {
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    if (m_recorder) {
        m_recorder->stop();
        m_recorder.reset();
    }
    m_recorderPaused = false;
    m_playerPaused = false;
}

void QXSoundNoteController::showRecorder() {
    auto window = this->window();
    window->center();
    window->makeKeyAndOrderFront();
    updateControls();
}

platform::Button& QXSoundNoteController::button(const std::string& action) const {
    for (const auto& button : m_buttons)
        if (button->action() == action)
            return *button;
    // Also reached when the window has not been built, since makeWindow fills the list.
    throw platform::InternalInconsistencyException("no button for " + action);
}

void QXSoundNoteController::updateControls() {
    // Callable from any thread, for instance from a sound's finish handler: off the main thread
    // the call is queued on the main run loop and the controls are left alone.
    if (std::this_thread::get_id() != soundMainThread) {
        platform::RunLoop::main().performAfterDelay(this, [this] { updateControls(); }, 0);
        return;
    }
    // Builds the window if needed, so that the button lookups below find their buttons.
    window();
    // One reading of the state serves all the rules below. After a finished recording, with a file
    // and nothing running, Record, Play and Done are enabled while Pause and Stop are not.
    bool recording = isRecording(), paused = m_recorderPaused, file = hasRecordedFile(), playing = isPlaying();
    button("recordAction:").setEnabled(!playing);
    button("playAction:").setEnabled(file && !recording && !paused);
    button("pauseAction:").setEnabled(playing || recording);
    button("stopAction:").setEnabled((recording && file) || playing || (file && paused));
    button("doneAction:").setEnabled(file && !recording && !paused);
    // Made once and kept until the destructor, so the labels follow a running recording or
    // playback twice a second.
    if (!m_timer)
        m_timer = platform::Timer::scheduledTimer(0.5, true, [this](platform::Timer&) { statusUpdate(); });
    statusUpdate();
}

std::string QXSoundNoteController::timeText(double seconds) {
    // Rounds to whole seconds first, so 59.6 shows as 01:00. 65 gives 01:05 and 3725 gives
    // 01:02:05. Whole days are dropped from the hours: 90000 seconds, or 25 hours, shows as
    // 01:00:00.
    auto s = int64_t(std::llround(seconds));
    int64_t hours = s / 3600 - 24 * (s / 86400);
    int64_t minutes = s / 60 - 60 * (s / 3600);
    char text[80];
    if (hours < 1)
        std::snprintf(text, sizeof text, "%02ld:%02ld", long(minutes), long(s % 60));
    else
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", long(hours), long(minutes), long(s % 60));
    return text;
}

std::string QXSoundNoteController::stateText() const {
    if (!hasRecordedFile() && !m_recorder)
        return {};
    // The player goes before the recorder, and one that has ended or was stopped reads "ready". A
    // paused sound is expected to report itself as playing still, so the flag tells the two apart.
    if (m_player)
        return soundLocalized(m_player->isPlaying() ? (m_playerPaused ? "paused" : "playing") : "ready");
    if (m_recorder)
        return soundLocalized(m_recorderPaused ? "paused" : "recording");
    return soundLocalized("ready");
}

std::string QXSoundNoteController::timeLabelText() const {
    if (!hasRecordedFile() && !m_recorder)
        return {};
    if (m_player) {
        // During playback the text is position and length, such as 00:03 -- 00:10; otherwise a
        // loaded sound shows its length alone.
        if (m_player->isPlaying())
            return timeText(m_player->currentTime()) + " -- " + timeText(m_player->duration());
        return timeText(m_player->duration());
    }
    if (m_recorder)
        return timeText(m_recorder->duration());
    // The recorder is gone by now, so this is the length stopAction noted before releasing it.
    return timeText(m_finalDuration);
}

// A recording in progress makes no file until its first sound, so the recorder counts as a file here too.
void QXSoundNoteController::statusUpdate() {
    // Both labels are made together in makeWindow, so testing one covers the other.
    if (!m_stateLabel)
        return;
    m_stateLabel->setStringValue(stateText());
    m_timeLabel->setStringValue(timeLabelText());
}

void QXSoundNoteController::recordAction() {
    // Playback ends before recording starts or goes on.
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    // A recorder still held means an unfinished recording, so Record continues it in the same file
    // and asks nothing about overwriting.
    if (m_recorder) {
        m_recorderPaused = false;
        m_recorder->resume();
        updateControls();
        return;
    }
    auto path = filepath();
    if (hasRecordedFile()) {
        int64_t answer = QXRunCaptureAlert("Do you want to overwrite existing recording?",
                                           "Recording file already exists. By pressing Overwrite the old recordng "
                                           "will be lost.",
                                           {"Cancel", "Overwrite", "New"});
        // Answers are positions in the button list: 2 is New, 1 is Overwrite, and whatever else
        // comes back counts as Cancel and leaves the file alone.
        if (answer == 2) {
            newAction();
            return;
        }
        if (answer != 1)
            return;
        platform::FileManager::defaultManager().removeItem(*path);
    }
    if (path && isSupportedAudioType(m_audioType)) {
        auto settings = recordSetting();
        // Of the settings just the channel count and the quality are passed on. Type 6, for
        // example, gives 1 channel and, having no quality key, 0x60.
        const int64_t channels = settings["AVNumberOfChannelsKey"].integerValue();
        auto quality = settings.find("AVEncoderAudioQualityKey");
        m_recorder = HSAudioFileRecorder::withPathFormat(*path, m_audioType >= 5 ? 1 : 0, int(channels),
                                                         quality == settings.end() ? 0x60 : int(quality->second.integerValue()));
    }
    // A missing path or an unsupported type leaves no recorder and so ends in the same alert as a
    // failed start. Dropping the recorder matters: if it were kept, the next press would try to
    // resume it.
    if (!m_recorder || !m_recorder->start()) {
        m_recorder.reset();
        QXRunCaptureAlert("Failed to start recording",
                          "There is a problem when trying to start recording. Check your audio input device and try "
                          "again.",
                          {"OK"});
    }
    updateControls();
}

void QXSoundNoteController::pauseAction() {
    // The flag takes the result of pause(), so a sound that refuses to pause is not shown as
    // paused.
    if (m_player && m_player->isPlaying())
        m_playerPaused = m_player->pause();
    if (isRecording()) {
        m_recorder->pause();
        m_recorderPaused = true;
    }
    updateControls();
}

void QXSoundNoteController::playAction() {
    // The player is kept after the sound ends, so playing again reuses it without loading the
    // file. If loading fails, nothing plays and only the controls are refreshed.
    if (!m_player) {
        if (auto path = filepath()) {
            m_playerPaused = false;
            m_player = platform::Sound::withContentsOfFile(*path);
            if (m_player)
                m_player->setFinishedHandler([this](platform::Sound&, bool) { soundDidFinishPlaying(); });
        }
    }
    m_playerPaused = false;
    if (m_player) {
        // A paused sound still counts as playing here and goes on from its position; one that
        // ended or was never started is played.
        if (m_player->isPlaying())
            m_player->resume();
        else
            m_player->play();
    }
    updateControls();
}

void QXSoundNoteController::stopAction() {
    if (m_player && m_player->isPlaying())
        m_player->stop();
    if (m_recorder) {
        // Read before the recorder is released, because the time label needs the length
        // afterwards.
        m_finalDuration = m_recorder->duration();
        m_recorder->stop();
        // Releasing the recorder completes the file.
        m_recorder.reset();
        m_recorderPaused = false;
    }
    updateControls();
}

// Keeps the target, so the next recording goes to the same path unless another one is set.
void QXSoundNoteController::newAction() {
    resetRecorder();
    updateControls();
}

void QXSoundNoteController::browseAction() {
    auto panel = std::make_shared<platform::SavePanel>();
    panel->setTitle(soundLocalized("Save Audio Note"));
    if (!m_targetPath.empty())
        panel->setDirectoryURL(m_targetPath);
    panel->setNameFieldStringValue(m_targetName);
    if (auto extension = recordingExtension())
        panel->setAllowedFileTypes({*extension});
    if (panel->runModal() == platform::ModalResponseOK && !panel->URL().empty()) {
        std::filesystem::path chosen(panel->URL());
        // The chosen path is split because folder and name are stored apart: /notes/a.m4a becomes
        // /notes and a.m4a. Cancelling leaves the target as it was.
        setPathName(chosen.parent_path().string(), chosen.filename().string());
    }
    // The new target may or may not exist already, which decides whether Play and Done are
    // enabled.
    updateControls();
    window()->makeKeyAndOrderFront();
}

// Reports path, name and a result of 1, or no dictionary at all if folder or name is empty.
// closeAction sends an empty dictionary instead, so the delegate can tell the cases apart. The
// window is not closed here.
void QXSoundNoteController::doneAction() {
    if (!m_delegate)
        return;
    auto path = filepath();
    if (path && !m_targetName.empty())
        m_delegate->audioControllerDoneWithUserInfo(*this, PropertyValue::Dictionary{
                                                               {kAudioPathKey, PropertyValue(*path)},
                                                               {kResultKey, PropertyValue(int64_t(1))},
                                                               {kAudioNameKey, PropertyValue(m_targetName)},
                                                           });
    else
        m_delegate->audioControllerDoneWithUserInfo(*this, std::nullopt);
}

void QXSoundNoteController::closeAction() {
    if (m_delegate)
        m_delegate->audioControllerDoneWithUserInfo(*this, PropertyValue::Dictionary{});
}

void QXSoundNoteController::windowWillClose(platform::Window&) {
    resetRecorder();
    // The name stays, but without a folder filepath() gives nothing, so a folder must be set again
    // before the next recording.
    m_targetPath.clear();
}

// Runs from the sound's finish handler. The player is kept, so the state turns to "ready" and Play
// can start it again.
void QXSoundNoteController::soundDidFinishPlaying() {
    updateControls();
}

// The recorder window, built in code: state and time, the file's path with Browse and New, then the
// transport buttons, Cancel and Done.
std::shared_ptr<platform::Window> QXSoundNoteController::makeWindow() {
    using platform::Rect;
    const double width = 500, height = 150;
    auto window = std::make_shared<platform::Window>(Rect(0, 0, width, height),
                                                     platform::Window::Titled | platform::Window::Closable);
    window->setTitle(soundLocalized("Audio Note"));
    window->setDelegate(this);
    auto content = std::make_shared<platform::View>(Rect(0, 0, width, height));
    window->setContentView(content);
    m_stateLabel = platform::TextField::labelWithString("");
    m_stateLabel->setFrame(Rect(16, height - 34, 180, 20));
    content->addSubview(m_stateLabel);
    m_timeLabel = platform::TextField::labelWithString("");
    m_timeLabel->setFrame(Rect(width - 196, height - 34, 180, 20));
    m_timeLabel->setAlignment(platform::TextAlignment::Right);
    content->addSubview(m_timeLabel);
    m_filePathField = platform::TextField::labelWithString(filepath().value_or(""));
    m_filePathField->setFrame(Rect(16, height - 66, width - 190, 20));
    content->addSubview(m_filePathField);
    // Needs the controller to be owned by a shared pointer already, or shared_from_this throws.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    const char* titles[] = {"Browse...", "New", "Record", "Play", "Attach", "Pause", "Stop", "Cancel", "Done"};
    // Places are measured from the lower left corner. The bottom row leaves gaps of 4: Record
    // spans 16 to 86, Play starts at 90, and Done ends at 484, 16 short of the right edge.
    const Rect frames[] = {{width - 170, height - 70, 76, 28}, {width - 90, height - 70, 74, 28},
                           {16, 16, 70, 28},                   {90, 16, 60, 28},
                           {width - 180, height - 70, 0, 0},   {154, 16, 64, 28},
                           {222, 16, 60, 28},                  {width - 170, 16, 76, 28},
                           {width - 90, 16, 74, 28}};
    // Titles, frames and action names are parallel tables, so a button added to one must be added
    // to all three at the same position.
    for (size_t index = 0; index < std::size(buttonActions); ++index) {
        auto button = platform::Button::buttonWithTitle(soundLocalized(titles[index]), buttonActions[index]);
        button->setFrame(frames[index]);
        button->setTarget(self);
        // Attach does what Done does; it has no place of its own in this layout.
        button->setHidden(frames[index].width() == 0);
        content->addSubview(button);
        // Kept so that button() can find each one by its action name.
        m_buttons.push_back(button);
    }
    return window;
}
