/*
 * Supplies the attach popover's commands and button titles; both lists keep the same order, so
 * entries at the same position belong together.
 */
#include "media/QXAttachToolsController.h"

const std::vector<std::pair<std::string, std::string>>& QXAttachToolsController::commands() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"attachAudioNote:", "addSoundNote:"},
        {"attachFile:", "attachFile:"},
        {"attachHyperlink:", "attachHyperlink:"},
    };
    return table;
}

std::vector<std::string> QXAttachToolsController::titles() const {
    return {"Sound Note", "File", "Hyperlink"};
}
