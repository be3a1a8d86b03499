#pragma once

#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"
#include "window/QXXMLSuggesionSource.h"

#include <fstream>

namespace windowtest {

// Automatic suggestions switched on or off, with one XML source of the phrases "plan the week" and "plant trees";
// the defaults are put back afterwards.
struct PhraseSuggestions {
    testsupport::TemporaryFolder folder;

    explicit PhraseSuggestions(bool active = true) {
        std::ofstream(folder.path() / "phrases.xml") << "<l><p>plan the week</p><p>plant trees</p></l>";
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setBoolForKey(active, QXActiveSuggestions);
        defaults.removeObjectForKey(QXSuggestionSources);
        auto& suggestions = QXSuggestionController::sharedInstance();
        suggestions.reload();
        auto source = suggestions.addSourceWithType(QXSuggestionSource::XMLType, 9);
        auto& xml = static_cast<QXXMLSuggesionSource&>(*source);
        xml.setFilepath((folder.path() / "phrases.xml").string());
        xml.setXpath("//p");
        xml.setEnable(true);
    }
    ~PhraseSuggestions() {
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(QXActiveSuggestions);
        defaults.removeObjectForKey(QXSuggestionSources);
        QXSuggestionController::sharedInstance().reload();
    }
};

} // namespace windowtest
