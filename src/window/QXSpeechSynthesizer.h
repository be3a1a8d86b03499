#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

// Speaks text aloud. The shared synthesizer runs the desktop's speech program (espeak-ng, else
// speech-dispatcher's spd-say) with the text on its standard input, never on its command line; tests put a
// recording one in its place.
class QXSpeechSynthesizer {
public:
    virtual ~QXSpeechSynthesizer();

    static QXSpeechSynthesizer& shared();
    // Null brings back the desktop synthesizer.
    static void setShared(std::shared_ptr<QXSpeechSynthesizer> synthesizer);

    virtual bool isSpeaking();
    // False when no speech program could be started.
    virtual bool startSpeakingString(const std::string& text);
    virtual void stopSpeaking();

private:
    pid_t m_pid = 0;
};
