#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs a modal alert whose texts are looked up in a string table; answers the index of the button pressed
// (0 the first), -1 when the session ended otherwise.
int64_t QXRunCaptureAlert(const std::string& message, const std::string& informative,
                          const std::vector<std::string>& buttons, const std::string& table = {});
