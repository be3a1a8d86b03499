/*
 * Keeps the list of chosen paths in step with the single choice of SavePanel, which gets the first
 * path, or an empty string when there is none.
 */
#include "platform/ui/OpenPanel.h"

#include "platform/ui/Application.h"

namespace platform {

void OpenPanel::setURLs(std::vector<std::string> paths) {
    if (!m_multiple && paths.size() > 1)
        paths.resize(1);
    m_urls = std::move(paths);
    setChosenURL(m_urls.empty() ? std::string() : m_urls.front());
}

void OpenPanel::resetChoice() {
    SavePanel::resetChoice();
    m_urls.clear();
}

int64_t OpenPanel::runNative() {
    return Application::shared().backend().runOpenPanel(*this);
}

} // namespace platform
