#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>

namespace officexml {

// The platform's reader of the older binary Office formats is LibreOffice, run headless without a shell in a
// private folder and killed (with everything it started) after the timeout. It keeps one profile in the user's
// cache folder ("libreoffice-profile"), made on first use and made again when damaged; a lock beside it lets one
// run at a time use it, across threads and processes. Conversions go through one LibreOffice kept running for the
// rest of the program's run (`LibreOfficeSession`, started from a copy of that profile), one at a time; when it
// cannot be started, or fails, LibreOffice runs alone on the kept profile.
constexpr uint64_t kMaximumBinaryDocumentSize = uint64_t(256) << 20;
constexpr int kConversionTimeoutSeconds = 120;

// Converts the data, written as "document.<inputExtension>", with "--convert-to <format>" and answers the
// file LibreOffice wrote ("document.<outputExtension>"); none with the reason when anything fails.
std::optional<platform::Data> convertWithLibreOffice(const platform::Data& data, const std::string& inputExtension,
                                                     const std::string& format, const std::string& outputExtension,
                                                     std::string& reason);

// The folder of the kept profile (not created).
std::string libreOfficeProfilePath();

} // namespace officexml
