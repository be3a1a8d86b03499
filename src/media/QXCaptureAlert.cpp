/*
 * Builds a localized modal alert and turns the platform's button code into a zero-based index.
 */
#include "media/QXCaptureAlert.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

int64_t QXRunCaptureAlert(const std::string& message, const std::string& informative,
                          const std::vector<std::string>& buttons, const std::string& table) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(message, table));
    alert->setInformativeText(platform::localizedString(informative, table));
    for (const auto& title : buttons)
        alert->addButtonWithTitle(platform::localizedString(title, table));
    // With two buttons, the second gives 1; a code below the first button's, or past the last one
    // added, becomes -1.
    int64_t code = alert->runModal() - platform::AlertFirstButtonReturn;
    return code >= 0 && code < int64_t(buttons.size()) ? code : -1;
}
