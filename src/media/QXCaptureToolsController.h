#pragma once

#include "utilities/QXPopoverController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The popover of capture commands of a document window's toolbar: region, screen, photo, pasteboard. Each
// button sends its command to the key document window after a zero delay and closes the popover.
class QXCaptureToolsController : public QXPopoverController, public std::enable_shared_from_this<QXCaptureToolsController> {
public:
    QXCaptureToolsController();
    // Button action -> the document window's command.
    static const std::vector<std::pair<std::string, std::string>>& commands();
    // Sends the command of an action to the key document window, then closes.
    void forwardAction(const std::string& action);
    // The popover's view of buttons, made on first use.
    std::shared_ptr<platform::View> toolsView();

protected:
    // Titles of the buttons, in the order of commands().
    virtual std::vector<std::string> titles() const;
    virtual const std::vector<std::pair<std::string, std::string>>& commandTable() const { return commands(); }
};
