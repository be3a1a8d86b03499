#pragma once

#include "platform/ui/Panel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Asks where to save a file. runModal returns ModalResponseOK with URL() set, or ModalResponseCancel.
// A scripted modal responder answers it when the application has one (setting the URL through setURL);
// otherwise the backend's native file chooser does (headless: cancel).
class SavePanel : public Panel {
public:
    SavePanel();

    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt) { m_prompt = std::move(prompt); }
    const std::string& directoryURL() const { return m_directory; }
    void setDirectoryURL(std::string directory) { m_directory = std::move(directory); }
    const std::string& nameFieldStringValue() const { return m_name; }
    void setNameFieldStringValue(std::string name) { m_name = std::move(name); }
    // Extensions without the dot; empty allows any.
    const std::vector<std::string>& allowedFileTypes() const { return m_types; }
    void setAllowedFileTypes(std::vector<std::string> types) { m_types = std::move(types); }
    bool canCreateDirectories() const { return m_canCreateDirectories; }
    void setCanCreateDirectories(bool can) { m_canCreateDirectories = can; }

    // A pop-up of choices shown with the panel (the native chooser's choice), such as the type to save as; the
    // person's choice is read back after the panel ends. No pop-up when there are no titles.
    const std::string& choiceLabel() const { return m_choiceLabel; }
    const std::vector<std::string>& choiceTitles() const { return m_choiceTitles; }
    void setChoices(std::string label, std::vector<std::string> titles, int64_t selected) {
        m_choiceLabel = std::move(label);
        m_choiceTitles = std::move(titles);
        m_selectedChoice = selected;
    }
    int64_t selectedChoice() const { return m_selectedChoice; }
    void setSelectedChoice(int64_t index) { m_selectedChoice = index; }

    // The chosen path; the first allowed extension is added when the name has none of them.
    const std::string& URL() const { return m_url; }
    void setURL(const std::string& path);

    int64_t runModal();
    void beginSheetModalForWindow(Window& window, std::function<void(int64_t)> completion);

protected:
    virtual int64_t runNative();
    virtual void resetChoice() { m_url.clear(); }
    void setChosenURL(std::string path) { m_url = std::move(path); }

private:
    std::string m_message, m_prompt, m_directory, m_name, m_url, m_choiceLabel;
    std::vector<std::string> m_choiceTitles;
    int64_t m_selectedChoice = -1;
    std::vector<std::string> m_types;
    bool m_canCreateDirectories = true;
};

} // namespace platform
