#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>

namespace officexml {

// The platform's reader of the older binary Office formats is LibreOffice, run headless without a shell in a
// private folder with a private profile and killed after the timeout.
constexpr uint64_t kMaximumBinaryDocumentSize = uint64_t(256) << 20;
constexpr int kConversionTimeoutSeconds = 120;

// Converts the data, written as "document.<inputExtension>", with "--convert-to <format>" and answers the
// file LibreOffice wrote ("document.<outputExtension>"); none with the reason when anything fails.
std::optional<platform::Data> convertWithLibreOffice(const platform::Data& data, const std::string& inputExtension,
                                                     const std::string& format, const std::string& outputExtension,
                                                     std::string& reason);

} // namespace officexml
