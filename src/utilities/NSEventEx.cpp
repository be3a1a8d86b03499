#include "utilities/NSEventEx.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/KeyCodes.h"

#include <map>

namespace {

const std::map<uint16_t, std::string>& names() {
    static const std::map<uint16_t, std::string> table = {
        {0, "A"},
        {1, "S"},
        {2, "D"},
        {3, "F"},
        {4, "H"},
        {5, "G"},
        {6, "Z"},
        {7, "X"},
        {8, "C"},
        {9, "V"},
        {11, "B"},
        {12, "Q"},
        {13, "W"},
        {14, "E"},
        {15, "R"},
        {16, "Y"},
        {17, "T"},
        {18, "1"},
        {19, "2"},
        {20, "3"},
        {21, "4"},
        {22, "6"},
        {23, "5"},
        {24, "="},
        {25, "9"},
        {26, "7"},
        {27, "-"},
        {28, "8"},
        {29, "0"},
        {30, "]"},
        {31, "O"},
        {32, "U"},
        {33, "["},
        {34, "I"},
        {35, "P"},
        {36, "RETURN"},
        {37, "L"},
        {38, "J"},
        {39, "'"},
        {40, "K"},
        {41, ";"},
        {42, "\\"},
        {43, ","},
        {44, "/"},
        {45, "N"},
        {46, "M"},
        {47, "."},
        {48, "TAB"},
        {49, "SPACE"},
        {50, "'"},
        {51, "DEL"},
        {53, "ESC"},
        {54, "RIGHT COMMAND"},
        {55, "LEFT COMMAND"},
        {56, "LEFT SHIFT"},
        {57, "CAPS LOCK"},
        {58, "LEFT OPTION"},
        {59, "LEFT CONTROL"},
        {60, "RIGHT SHIFT"},
        {61, "RIGHT OPTION"},
        {62, "RIGHT CONTROL"},
        {63, "FN"},
        {64, "F17"},
        {65, "."},
        {67, "*"},
        {69, "+"},
        {71, "CLEAR"},
        {72, "VOL UP"},
        {73, "VOL DOWN"},
        {74, "MUTE"},
        {75, "/"},
        {76, "ENTER"},
        {78, "-"},
        {79, "F18"},
        {80, "F19"},
        {81, "="},
        {82, "0"},
        {83, "1"},
        {84, "2"},
        {85, "3"},
        {86, "4"},
        {87, "5"},
        {88, "6"},
        {89, "7"},
        {90, "F20"},
        {91, "8"},
        {92, "9"},
        {96, "F5"},
        {97, "F6"},
        {98, "F7"},
        {99, "F3"},
        {100, "F8"},
        {101, "F9"},
        {103, "F11"},
        {105, "F13"},
        {106, "F16"},
        {107, "F14"},
        {109, "F10"},
        {111, "F12"},
        {113, "F15"},
        {114, "HELP"},
        {115, "HOME"},
        {116, "PAGE UP"},
        {117, "FORWARD DELETE"},
        {118, "F4"},
        {119, "END"},
        {120, "F2"},
        {121, "PAGE DOWN"},
        {122, "F1"},
        {123, "LEFT ARROW"},
        {124, "RIGHT ARROW"},
        {125, "DOWN ARROW"},
        {126, "UP ARROW"},
    };
    return table;
}

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

std::optional<std::string> nameForKeyCode(uint16_t code) {
    auto it = names().find(code);
    if (it == names().end())
        return std::nullopt;
    return it->second;
}

std::string localizedNameForKeyCode(uint16_t code) {
    auto name = nameForKeyCode(code);
    return name ? platform::localizedString(*name) : std::string();
}

std::string keyEquivalentForCode(uint16_t code) {
    using namespace platform;
    static const std::map<uint16_t, char32_t> characters = [] {
        std::map<uint16_t, char32_t> m = {
            {keycode::Return, 0x0D},
            {keycode::Tab, 0x09},
            {keycode::Space, 0x20},
            {keycode::Delete, DeleteFunctionKey},
            {keycode::Escape, 0x1B},
            {keycode::KeypadEnter, 0x03},
            {keycode::Home, HomeFunctionKey},
            {keycode::PageUp, PageUpFunctionKey},
            {keycode::End, EndFunctionKey},
            {keycode::PageDown, PageDownFunctionKey},
            {keycode::LeftArrow, LeftArrowFunctionKey},
            {keycode::RightArrow, RightArrowFunctionKey},
            {keycode::DownArrow, DownArrowFunctionKey},
            {keycode::UpArrow, UpArrowFunctionKey},
        };
        const uint16_t functionKeys[] = {keycode::F1,  keycode::F2,  keycode::F3,  keycode::F4,  keycode::F5,
                                         keycode::F6,  keycode::F7,  keycode::F8,  keycode::F9,  keycode::F10,
                                         keycode::F11, keycode::F12, keycode::F13, keycode::F14, keycode::F15};
        for (size_t i = 0; i < std::size(functionKeys); ++i)
            m[functionKeys[i]] = char32_t(F1FunctionKey + i);
        return m;
    }();
    if (auto it = characters.find(code); it != characters.end())
        return utf8(it->second);
    return nameForKeyCode(code).value_or(std::string());
}

uint64_t flagForKeyCode(uint16_t code) {
    switch (code) {
    case 54:
        return 16;
    case 55:
        return 8;
    case 56:
        return 2;
    case 58:
        return 32;
    case 59:
        return 1;
    case 60:
        return 4;
    case 61:
        return 64;
    case 62:
        return 8192;
    default:
        return 0;
    }
}

namespace {
constexpr std::pair<uint64_t, uint64_t> kModifierPairs[] = {
    {platform::CommandKeyMask, platform::CarbonCommandKey},
    {platform::ShiftKeyMask, platform::CarbonShiftKey},
    {platform::AlternateKeyMask, platform::CarbonOptionKey},
    {platform::ControlKeyMask, platform::CarbonControlKey},
};
} // namespace

namespace {
uint64_t mapModifiers(uint64_t flags, bool toCarbon) {
    uint64_t out = 0;
    for (auto [cocoa, carbon] : kModifierPairs)
        if (flags & (toCarbon ? cocoa : carbon))
            out |= toCarbon ? carbon : cocoa;
    return out;
}
} // namespace

uint64_t carbonModifiersFromCocoa(uint64_t flags) {
    return mapModifiers(flags, true);
}

uint64_t modifiersFromCarbon(uint64_t flags) {
    return mapModifiers(flags, false);
}
