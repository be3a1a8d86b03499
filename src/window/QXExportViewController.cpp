/*
 * Builds an option pane's view and the controls that edit an option set in place. Loading runs a
 * subclass hook, creates the view, then runs a second hook where controls can be added. Each
 * control takes its starting state from one key, and its handler, registered on the parent view,
 * writes the user's choice back under that key. The handlers hold the option set by reference, so
 * it must outlive the parent's handlers.
 */
#include "window/QXExportViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/View.h"

QXExportViewController::QXExportViewController(const ExportOptions& options, std::string nibName, int32_t exportType,
                                               QXWindowController* windowController)
    : m_exportOptions(options), m_nibName(std::move(nibName)), m_exportType(exportType),
      m_windowController(windowController) {}

void QXExportViewController::loadView() {
    // Runs while m_exportView is still unset on a first load, and before viewSize() is asked, so a
    // subclass can prepare here whatever its size depends on.
    viewWillLoad();
    m_exportView = std::make_shared<platform::View>(platform::Rect{{0, 0}, viewSize()});
    viewDidLoad();
}

std::shared_ptr<platform::Button> QXExportViewController::optionCheckBox(platform::View& parent, platform::Rect frame,
                                                                         const std::string& title,
                                                                         ExportOptions& options, const std::string& key,
                                                                         Changed changed) {
    auto box = std::make_shared<platform::Button>(frame, platform::localizedString(title));
    box->setButtonType(platform::ButtonType::Switch);
    box->setState(exportOptionBool(options, key) ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
    const std::string action = "exportOption:" + key;
    box->setAction(action);
    // shared_from_this() needs the parent to be owned by a shared_ptr already, so a view on the
    // stack can't be passed.
    box->setTarget(std::static_pointer_cast<platform::Responder>(parent.shared_from_this()));
    // The handler holds the box weakly, so the handler stored with the parent doesn't keep the box
    // alive.
    std::weak_ptr<platform::Button> weak = box;
    parent.setActionHandler(action, [weak, &options, key, changed](auto*) {
        if (auto button = weak.lock()) {
            options[key] = button->state() == platform::ControlStateValue::On;
            if (changed)
                changed();
        }
    });
    parent.addSubview(box);
    return box;
}

std::shared_ptr<platform::PopUpButton> QXExportViewController::optionPopUp(platform::View& parent, platform::Rect frame,
                                                                           const std::vector<std::string>& titles,
                                                                           ExportOptions& options,
                                                                           const std::string& key, int64_t offset,
                                                                           Changed changed) {
    auto popUp = std::make_shared<platform::PopUpButton>(frame);
    for (const auto& title : titles)
        popUp->addItemWithTitle(platform::localizedString(title));
    const int64_t index = exportOptionInt(options, key) - offset;
    // With offset 1, a stored 3 selects item 2; a stored 0 gives -1 and falls back to item 0. The
    // fallback only changes what is shown: the stored value stays until the user picks an item.
    popUp->selectItemAtIndex(index >= 0 && index < int64_t(titles.size()) ? index : 0);
    const std::string action = "exportOption:" + key;
    popUp->setAction(action);
    popUp->setTarget(std::static_pointer_cast<platform::Responder>(parent.shared_from_this()));
    std::weak_ptr<platform::PopUpButton> weak = popUp;
    parent.setActionHandler(action, [weak, &options, key, offset, changed](auto*) {
        if (auto button = weak.lock()) {
            // Reverses the subtraction above: item 2 with offset 1 is stored as 3.
            options[key] = int64_t(button->indexOfSelectedItem() + offset);
            if (changed)
                changed();
        }
    });
    parent.addSubview(popUp);
    return popUp;
}
