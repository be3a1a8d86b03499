#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Plays a sound file through the default audio output. A paused sound still reports playing; the end of
// the sound is told once on the main run loop (finished true), and a stop before the end tells nothing.
class Sound {
public:
    // Null when the file cannot be read as sound.
    static std::shared_ptr<Sound> withContentsOfFile(const std::string& path);
    // A sound of the resources ("sounds/<name>.wav"), or null.
    static std::shared_ptr<Sound> soundNamed(const std::string& name);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Plays from the start; false when the output cannot be opened.
    bool play();
    // True when it was playing and is now paused.
    bool pause();
    bool resume();
    void stop();
    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_paused; }
    // Seconds.
    double currentTime() const;
    double duration() const;
    const std::string& path() const { return m_path; }

    // Told on the main run loop when the sound has played to its end.
    void setFinishedHandler(std::function<void(Sound&, bool finished)> handler) { m_finished = std::move(handler); }

    // The output element in place of the default device, as a pipeline description (tests use
    // "fakesink sync=true"); empty restores the default output.
    static void setOutputDescription(std::string description);

private:
    struct Player;
    Sound(std::string path, std::unique_ptr<Player> player);
    void watch();

    std::string m_path;
    std::unique_ptr<Player> m_player;
    bool m_playing = false;
    bool m_paused = false;
    std::function<void(Sound&, bool)> m_finished;
};

} // namespace platform
