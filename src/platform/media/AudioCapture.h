#pragma once

#include <memory>
#include <string>

namespace platform {

// Records the default audio input into a new file: 16-bit PCM in a WAVE file, or AAC in an MPEG-4 audio
// file at a bit rate that follows the encoder quality, both 44,100 Hz, stereo (a mono input feeds both
// channels) or mono. The input is opened by start()
// and released by stop(); what it delivers in between reaches the file, without gaps for the stopped time.
// The file is made when the first sound arrives and is complete when the capture is destroyed; a capture
// that never received sound leaves no file.
class AudioCapture {
public:
    enum class FileFormat { Wave, Mpeg4AAC };

    // Encoder qualities of AAC (0 lowest .. 0x7F highest); PCM ignores them.
    static constexpr int QualityMin = 0, QualityLow = 0x20, QualityMedium = 0x40, QualityHigh = 0x60,
                         QualityMax = 0x7F;

    // Nonzero failure status and a message on standard error when the input description or the encoder
    // cannot be set up, -3 when no input description is set and the desktop has no audio input device. Tests
    // may name a source element in PLEXMORA_TEST_AUDIO_SOURCE ("audiotestsrc") in place of the device.
    static std::unique_ptr<AudioCapture> create(const std::string& path, FileFormat format, int* status = nullptr,
                                                int channels = 2, int quality = QualityHigh);
    // The AAC bit rate of a quality and channel count (bits per second).
    static int aacBitRate(int quality, int channels);
    // The AAC encoder element GStreamer has here (fdkaacenc, avenc_aac or voaacenc, in that order); empty
    // when none is installed.
    static std::string aacEncoderName();
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // 0 on success. Start fails (nonzero, with lastErrorMessage()) when the input reports an error or
    // delivers no sound within the start timeout, or when the file cannot be written.
    int start();
    int stop();
    bool isCapturing() const;
    // The reason of the last failure; empty after a success.
    std::string lastErrorMessage() const;

    // The input element used in place of the default device, as a pipeline description (for example a
    // generated tone, so that tests need no sound card); empty restores the default input.
    static void setInputDescription(std::string description);
    // How long start() waits for the first sound (seconds; 5 by default).
    static void setStartTimeout(double seconds);

private:
    struct Pipeline;
    explicit AudioCapture(std::unique_ptr<Pipeline> pipeline);
    std::unique_ptr<Pipeline> m_pipeline;
};

} // namespace platform
