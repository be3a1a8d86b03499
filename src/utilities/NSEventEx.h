#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Names and menu key equivalents of key codes, and the two modifier encodings.

// The key's name ("A", "RETURN", "LEFT ARROW"); none for a code without one.
std::optional<std::string> nameForKeyCode(uint16_t code);
// The name translated through the application's default string table; empty without a name.
std::string localizedNameForKeyCode(uint16_t code);
// The one-character key equivalent of a non-character key (UTF-8), else the key's name; empty
// without one.
std::string keyEquivalentForCode(uint16_t code);
// The device modifier bit of a modifier key; 0 for other keys.
uint64_t flagForKeyCode(uint16_t code);
// Shift, control, option and command between the event encoding and the older hot-key encoding;
// every other bit is dropped.
uint64_t carbonModifiersFromCocoa(uint64_t flags);
uint64_t modifiersFromCarbon(uint64_t flags);
