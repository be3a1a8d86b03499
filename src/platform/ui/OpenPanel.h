#pragma once

#include "platform/ui/SavePanel.h"

namespace platform {

// Asks for files or folders to open; URLs() holds the choice after ModalResponseOK.
class OpenPanel : public SavePanel {
public:
    bool canChooseFiles() const { return m_files; }
    void setCanChooseFiles(bool can) { m_files = can; }
    bool canChooseDirectories() const { return m_directories; }
    void setCanChooseDirectories(bool can) { m_directories = can; }
    bool allowsMultipleSelection() const { return m_multiple; }
    void setAllowsMultipleSelection(bool allows) { m_multiple = allows; }

    const std::vector<std::string>& URLs() const { return m_urls; }
    // The choice of a responder or backend; only the first path is kept unless several are allowed.
    void setURLs(std::vector<std::string> paths);

protected:
    int64_t runNative() override;
    void resetChoice() override;

private:
    bool m_files = true;
    bool m_directories = false;
    bool m_multiple = false;
    std::vector<std::string> m_urls;
};

} // namespace platform
