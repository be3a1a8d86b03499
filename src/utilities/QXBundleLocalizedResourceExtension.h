#pragma once

#include "platform/foundation/Bundle.h"

#include <string>
#include <vector>

// Localized resources live in "localized/<localization>/" of the resource folder.
// The localizations to try, in order: the languages of $LANGUAGE, $LC_ALL, $LC_MESSAGES and $LANG (the language
// part, such as "de" of "de_DE.UTF-8"), then "en", the development localization.
std::vector<std::string> preferredLocalizations();

// The path of "<name>.<type>" in `directory` of the first preferred localization that has it; empty when none
// has it (the unlocalized copy is not consulted).
std::string localizedPathForResourceOfTypeInDirectory(const platform::Bundle& bundle, const std::string& name,
                                                      const std::string& type, const std::string& directory = {});
