#include "utilities/HSAudioFileRecorder.h"

#include "platform/foundation/Log.h"

#include <filesystem>

std::unique_ptr<HSAudioFileRecorder> HSAudioFileRecorder::withPathFormat(const std::string& path, int format, int channels,
                                                                         int quality) {
    std::filesystem::path file(path);
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    if (file.filename().empty() || !std::filesystem::is_directory(folder, error)) {
        platform::log("Failed to get FRRef for path " + folder.string());
        return nullptr;
    }
    int status = 0;
    auto capture = platform::AudioCapture::create(
        path, format == 1 ? platform::AudioCapture::FileFormat::Wave : platform::AudioCapture::FileFormat::Mpeg4AAC,
        &status, channels, quality);
    if (!capture) {
        platform::log("Failed to configure recorder (" + std::to_string(status) + ")");
        return nullptr;
    }
    return std::unique_ptr<HSAudioFileRecorder>(new HSAudioFileRecorder(std::move(capture)));
}

HSAudioFileRecorder::~HSAudioFileRecorder() {
    stop();
}

bool HSAudioFileRecorder::start() {
    if (m_recording)
        stop();
    m_pause = false;
    if (m_prec->start() == 0)
        m_recording = true;
    else if (!m_recording)
        return false;
    m_duration = 0;
    m_lastStartDate = Clock::now();
    return m_recording;
}

bool HSAudioFileRecorder::stop() {
    if (!m_recording)
        return true;
    int status = m_prec->stop();
    // Keep the time recorded since the last start or resume, so the duration stays right after stopping.
    m_duration = duration();
    m_recording = false;
    return status == 0;
}

bool HSAudioFileRecorder::pause() {
    if (!m_recording)
        return true;
    int status = m_prec->stop();
    m_duration = duration();
    m_recording = false;
    m_pause = true;
    return status == 0;
}

bool HSAudioFileRecorder::resume() {
    if (!m_pause)
        return false;
    m_pause = false;
    if (m_prec->start() == 0)
        m_recording = true;
    else if (!m_recording)
        return false;
    m_lastStartDate = Clock::now();
    return m_recording;
}

double HSAudioFileRecorder::duration() const {
    if (!m_recording || m_pause)
        return m_duration;
    return m_duration + std::chrono::duration<double>(Clock::now() - m_lastStartDate).count();
}
