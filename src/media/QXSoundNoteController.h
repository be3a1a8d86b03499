#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Sound;
class TextField;
class Timer;
} // namespace platform
class HSAudioFileRecorder;
class QXSoundNoteController;

inline constexpr const char kAudioPathKey[] = "path";
inline constexpr const char kAudioNameKey[] = "name";
inline constexpr const char kResultKey[] = "result";

class QXSoundNoteControllerDelegate {
public:
    virtual ~QXSoundNoteControllerDelegate() = default;
    // Done sends { "path", "result": 1, "name" } (none without a path and a name); Close an empty dictionary.
    virtual void audioControllerDoneWithUserInfo(QXSoundNoteController& recorder,
                                                 const std::optional<platform::PropertyValue::Dictionary>& info) = 0;
};

// The sound-note recorder window: records the audio input into a file of the chosen type (1-4 AAC in
// ".m4a", 5 and 6 PCM in ".wav"; 3, 4 and 6 mono), plays it back, shows state and time, and hands the file
// to its delegate on Done.
class QXSoundNoteController : public platform::WindowController, public platform::WindowDelegate {
public:
    static std::shared_ptr<QXSoundNoteController> sharedController();
    QXSoundNoteController();
    ~QXSoundNoteController() override;

    static std::optional<std::string> recordingExtensionForType(int64_t type);
    std::optional<std::string> recordingExtension() const { return recordingExtensionForType(m_audioType); }
    static bool isSupportedAudioType(int64_t type) { return type >= 1 && type <= 6; }
    static std::vector<int64_t> allowTypes() { return {1, 2, 3, 4, 6, 5}; }
    // The recording settings of the type, with the platform's keys.
    platform::PropertyValue::Dictionary recordSetting() const;
    int64_t audioType() const { return m_audioType; }
    void setAudioType(int64_t type) { m_audioType = type; }
    QXSoundNoteControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QXSoundNoteControllerDelegate* delegate) { m_delegate = delegate; }

    // Each one given is set; then the path field shows filepath().
    void setPathName(const std::optional<std::string>& folder, const std::optional<std::string>& name);
    // Picks a free name in the folder from the preferred one and returns it.
    std::string setPathPreferedName(const std::string& folder, const std::optional<std::string>& preferredName);
    std::optional<std::string> filepath() const;
    const std::string& targetName() const { return m_targetName; }
    bool hasRecordedFile() const;

    void resetRecorder();
    void showRecorder();
    void updateControls();
    void statusUpdate();
    // "mm:ss", or "hh:mm:ss" from one hour (hours restart at 24).
    static std::string timeText(double seconds);

    // Actions.
    void recordAction();
    void pauseAction();
    void playAction();
    void stopAction();
    void newAction();
    void browseAction();
    void doneAction();
    void closeAction();

    // State, for the window and its tests.
    bool isRecording() const;
    bool isRecorderPaused() const { return m_recorderPaused; }
    bool hasRecorder() const { return m_recorder != nullptr; }
    bool isPlaying() const;
    bool isPlayerPaused() const { return m_playerPaused; }
    bool hasPlayer() const { return m_player != nullptr; }
    double finalDuration() const { return m_finalDuration; }
    std::string stateText() const;
    std::string timeLabelText() const;
    platform::Button& button(const std::string& action) const;
    platform::TextField& filePathField() const { return *m_filePathField; }

    void windowWillClose(platform::Window& window) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    void soundDidFinishPlaying();

    std::shared_ptr<platform::TextField> m_stateLabel, m_timeLabel, m_filePathField;
    std::vector<std::shared_ptr<platform::Button>> m_buttons;
    std::string m_targetPath;
    std::string m_targetName;
    std::unique_ptr<HSAudioFileRecorder> m_recorder;
    bool m_recorderPaused = false;
    std::shared_ptr<platform::Sound> m_player;
    bool m_playerPaused = false;
    double m_finalDuration = 0;
    QXSoundNoteControllerDelegate* m_delegate = nullptr;
    std::shared_ptr<platform::Timer> m_timer;
    int64_t m_audioType = 0;
};
