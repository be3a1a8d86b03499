#pragma once

#include "importexport/ExportOptions.h"
#include "platform/foundation/Error.h"

#include <optional>
#include <string>
#include <vector>

// The `--option KEY=VALUE` settings of an export: KEY is a short name of the type's option ("depth", "map",
// "notes", ...) or a full key of its option set ("RTFExport_NumberingUntil"); VALUE is yes/no, a number or a
// text. The settings are written over the document's option set of the type for this export only.
// False with the error for a setting that is malformed or names no option of the type.
bool applyExportOptionSettings(int32_t type, const std::vector<std::string>& settings, ExportOptions& options,
                               platform::Error* error);
// The prefix of a site template's option in `--option html.NAME=VALUE` (NAME: a "HTMLTemplateOption_" key with or
// without that prefix); applyExportOptionSettings leaves these settings to templateOptionSettings.
inline constexpr const char* TemplateOptionPrefix = "html.";
// Adds the template options among the settings to a customisation set (as the document keeps one); false with the
// error for a name outside the template options or a value that does not read as its type.
bool templateOptionSettings(const std::vector<std::string>& settings, platform::PropertyValue::Dictionary& customization,
                            platform::Error* error);
// The short names of the type's options, for messages and the help.
std::string exportOptionNames(int32_t type);
