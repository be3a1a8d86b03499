#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>

namespace officexml {

// The platform's reader of the older binary Office formats is LibreOffice, run headless without a shell in a
// private folder and killed (with everything it started) after the timeout. It keeps one profile in the user's
// cache folder ("libreoffice-profile"), made on first use and made again when damaged, so that later runs start
// in seconds; a lock beside it lets one conversion at a time use it, across threads and processes.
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
