#pragma once

#include <memory>
#include <string>

namespace platform {

// Records the default audio input into a new file: 16-bit PCM in a WAVE file, or AAC in an MPEG-4 audio
// file, both 44,100 Hz stereo (a mono input feeds both channels). The input runs from creation; only
// the time between start() and stop() reaches the file, without gaps for the stopped time. The file is
// complete when the capture is destroyed.
class AudioCapture {
public:
    enum class FileFormat { Wave, Mpeg4AAC };

    // Nonzero failure status and a message on standard error when the input or the file cannot be set up.
    static std::unique_ptr<AudioCapture> create(const std::string& path, FileFormat format, int* status = nullptr);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // 0 on success.
    int start();
    int stop();
    bool isCapturing() const;

    // The input element used in place of the default device, as a pipeline description (for example a
    // generated tone, so that tests need no sound card); empty restores the default input.
    static void setInputDescription(std::string description);

private:
    struct Pipeline;
    explicit AudioCapture(std::unique_ptr<Pipeline> pipeline);
    std::unique_ptr<Pipeline> m_pipeline;
};

} // namespace platform
