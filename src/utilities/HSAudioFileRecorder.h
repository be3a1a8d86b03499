#pragma once

#include "platform/media/AudioCapture.h"

#include <chrono>
#include <memory>
#include <string>

// Records the default audio input into a new file: format 1 gives 16-bit PCM in a WAVE file, any other
// value AAC in an MPEG-4 audio file. Pausing and resuming leave no gap in the file, and the duration
// counts only the recorded time. The file is complete once the recorder is destroyed.
class HSAudioFileRecorder {
public:
    // Null, with a logged message, when the folder of `path` does not exist or recording cannot be set up.
    // Two channels, or one when `channels` is 1; AAC (format 0) at the encoder quality (0 .. 0x7F).
    static std::unique_ptr<HSAudioFileRecorder> withPathFormat(const std::string& path, int format, int channels = 2,
                                                               int quality = 0x60);
    static std::unique_ptr<HSAudioFileRecorder> withPath(const std::string& path) { return withPathFormat(path, 0); }
    ~HSAudioFileRecorder();

    // A running recording is stopped first; the duration starts again from 0 (the file keeps growing).
    bool start();
    // True when not recording, else whether stopping succeeded; the recorded time is kept.
    bool stop();
    bool pause();
    // False when not paused.
    bool resume();
    // Seconds recorded: the time before the last start or resume, plus the time since while recording.
    double duration() const;
    bool isRecording() const { return m_recording; }
    bool isPaused() const { return m_pause; }

private:
    using Clock = std::chrono::steady_clock;
    explicit HSAudioFileRecorder(std::unique_ptr<platform::AudioCapture> capture) : m_prec(std::move(capture)) {}

    std::unique_ptr<platform::AudioCapture> m_prec;
    Clock::time_point m_lastStartDate;
    bool m_recording = false;
    bool m_pause = false;
    double m_duration = 0;
};
