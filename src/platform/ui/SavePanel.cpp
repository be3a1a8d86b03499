/*
 * Asks for a path to save to, from a scripted modal responder or the backend's chooser, and turns
 * the answer into OK or Cancel. Whoever answers leaves the path in m_url, which runModal empties
 * before asking and checks afterwards.
 */
#include "platform/ui/SavePanel.h"

#include "platform/text/TextUtilities.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <filesystem>

namespace platform {

SavePanel::SavePanel() : Panel({0, 0, 480, 320}, Titled | Closable | Resizable) {}

void SavePanel::setURL(const std::string& path) {
    m_url = path;
    if (path.empty() || m_types.empty())
        return;
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::string folded = foldCase(extension);
    // Case is ignored: with types {png, jpg}, "a.PNG" stays as it is, while "a.txt" becomes
    // "a.txt.png".
    bool allowed = std::any_of(m_types.begin(), m_types.end(), [&](auto& t) { return foldCase(t) == folded; });
    if (!allowed)
        m_url += "." + m_types.front();
}

std::string SavePanel::selectedChoice(const std::string& identifier) const {
    for (const Choice& choice : m_choices)
        if (choice.identifier == identifier)
            return choice.selected;
    return {};
}

void SavePanel::setSelectedChoice(const std::string& identifier, const std::string& value) {
    for (Choice& choice : m_choices)
        if (choice.identifier == identifier)
            choice.selected = value;
}

std::vector<std::string> SavePanel::listedFileTypes() const {
    // The first choice whose selected option has an entry in optionFileTypes wins; the double
    // bound covers lists of unequal length.
    for (const Choice& choice : m_choices)
        for (size_t i = 0; i < choice.options.size() && i < choice.optionFileTypes.size(); ++i)
            if (choice.options[i].first == choice.selected)
                return choice.optionFileTypes[i];
    return m_types;
}

int64_t SavePanel::runNative() {
    return Application::shared().backend().runSavePanel(*this);
}

int64_t SavePanel::runModal() {
    // Clears the previous path, so that an old one cannot pass for this run's answer.
    resetChoice();
    auto& application = Application::shared();
    int64_t code = application.hasModalResponder() ? application.runModalForWindow(*this) : runNative();
    // OK without a path counts as a cancel.
    if (code != ModalResponseOK || m_url.empty()) {
        resetChoice();
        return ModalResponseCancel;
    }
    return ModalResponseOK;
}

void SavePanel::beginSheetModalForWindow(Window&, std::function<void(int64_t)> completion) {
    // Blocks until answered, so completion runs before this returns.
    int64_t code = runModal();
    if (completion)
        completion(code);
}

} // namespace platform
