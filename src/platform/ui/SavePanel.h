#pragma once

#include "platform/ui/Panel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Asks where to save a file. runModal returns ModalResponseOK with URL() set, or ModalResponseCancel.
// A scripted modal responder answers it when the application has one (setting the URL through setURL);
// otherwise the backend's native file chooser does (headless: cancel).
class SavePanel : public Panel {
public:
    // A setting offered beside the files (the native chooser's choices): a pop-up of options, or an on/off check
    // box when it has none ("true" or "false"). An editable choice also takes a typed value, in a text field
    // beside its pop-up where the chooser is a window of the application's own.
    // A choice whose options carry file types decides which files the panel lists: choosing an option narrows the
    // listed files to its types (the native chooser shows them as its file filters too).
    struct Choice {
        std::string identifier, label;
        std::vector<std::pair<std::string, std::string>> options; // value, title
        std::string selected;
        bool editable = false;
        std::vector<std::vector<std::string>> optionFileTypes = {}; // empty, or the extensions of each option
    };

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
    // The extensions the panel lists now: those of the selected option of a choice with file types, else the
    // allowed ones.
    std::vector<std::string> listedFileTypes() const;
    bool canCreateDirectories() const { return m_canCreateDirectories; }
    void setCanCreateDirectories(bool can) { m_canCreateDirectories = can; }


    // The chosen path; the first allowed extension is added when the name has none of them.
    const std::string& URL() const { return m_url; }
    void setURL(const std::string& path);

    const std::vector<Choice>& choices() const { return m_choices; }
    void addChoice(Choice choice) { m_choices.push_back(std::move(choice)); }
    // The selected value of a choice; empty for one the panel does not have.
    std::string selectedChoice(const std::string& identifier) const;
    void setSelectedChoice(const std::string& identifier, const std::string& value);

    int64_t runModal();
    void beginSheetModalForWindow(Window& window, std::function<void(int64_t)> completion);

protected:
    virtual int64_t runNative();
    virtual void resetChoice() { m_url.clear(); }
    void setChosenURL(std::string path) { m_url = std::move(path); }

private:
    std::string m_message, m_prompt, m_directory, m_name, m_url;
    std::vector<std::string> m_types;
    std::vector<Choice> m_choices;
    bool m_canCreateDirectories = true;
};

} // namespace platform
