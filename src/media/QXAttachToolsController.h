#pragma once

#include "media/QXCaptureToolsController.h"

// The popover of attach commands: sound note, file, hyperlink.
class QXAttachToolsController : public QXCaptureToolsController {
public:
    static const std::vector<std::pair<std::string, std::string>>& commands();

protected:
    std::vector<std::string> titles() const override;
    const std::vector<std::pair<std::string, std::string>>& commandTable() const override { return commands(); }
};
