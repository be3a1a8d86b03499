#pragma once

#include <cstdint>

namespace platform {

// Virtual key codes of the keyboard as events carry them (positions on a US keyboard); a windowing
// backend maps the keys of its own keyboard onto these.
namespace keycode {
constexpr uint16_t A = 0, S = 1, D = 2, F = 3, H = 4, G = 5, Z = 6, X = 7, C = 8, V = 9, B = 11, Q = 12, W = 13, E = 14,
                   R = 15, Y = 16, T = 17, One = 18, Two = 19, Three = 20, Four = 21, Six = 22, Five = 23, Equal = 24,
                   Nine = 25, Seven = 26, Minus = 27, Eight = 28, Zero = 29, RightBracket = 30, O = 31, U = 32,
                   LeftBracket = 33, I = 34, P = 35, Return = 36, L = 37, J = 38, Quote = 39, K = 40, Semicolon = 41,
                   Backslash = 42, Comma = 43, Slash = 44, N = 45, M = 46, Period = 47, Tab = 48, Space = 49,
                   Grave = 50, Delete = 51, Escape = 53, RightCommand = 54, Command = 55, Shift = 56, CapsLock = 57,
                   Option = 58, Control = 59, RightShift = 60, RightOption = 61, RightControl = 62, Function = 63,
                   F17 = 64, KeypadDecimal = 65, KeypadMultiply = 67, KeypadPlus = 69, KeypadClear = 71, VolumeUp = 72,
                   VolumeDown = 73, Mute = 74, KeypadDivide = 75, KeypadEnter = 76, KeypadMinus = 78, F18 = 79,
                   F19 = 80, KeypadEquals = 81, Keypad0 = 82, Keypad1 = 83, Keypad2 = 84, Keypad3 = 85, Keypad4 = 86,
                   Keypad5 = 87, Keypad6 = 88, Keypad7 = 89, F20 = 90, Keypad8 = 91, Keypad9 = 92, F5 = 96, F6 = 97,
                   F7 = 98, F3 = 99, F8 = 100, F9 = 101, F11 = 103, F13 = 105, F16 = 106, F14 = 107, F10 = 109,
                   F12 = 111, F15 = 113, Help = 114, Home = 115, PageUp = 116, ForwardDelete = 117, F4 = 118, End = 119,
                   F2 = 120, PageDown = 121, F1 = 122, LeftArrow = 123, RightArrow = 124, DownArrow = 125,
                   UpArrow = 126;
} // namespace keycode

// Modifier flags of events (device-independent bits).
enum EventModifierFlags : uint64_t {
    AlphaShiftKeyMask = 1 << 16,
    ShiftKeyMask = 1 << 17,
    ControlKeyMask = 1 << 18,
    AlternateKeyMask = 1 << 19,
    CommandKeyMask = 1 << 20,
    NumericPadKeyMask = 1 << 21,
    HelpKeyMask = 1 << 22,
    FunctionKeyMask = 1 << 23,
    DeviceIndependentModifierFlagsMask = 0xffff0000ULL,
};

// The older modifier encoding of global hot keys.
enum CarbonModifierFlags : uint32_t {
    CarbonCommandKey = 0x100,
    CarbonShiftKey = 0x200,
    CarbonAlphaLock = 0x400,
    CarbonOptionKey = 0x800,
    CarbonControlKey = 0x1000,
};

// Characters of function keys in key equivalents (private-use code points).
enum FunctionKeyCharacter : char32_t {
    UpArrowFunctionKey = 0xF700,
    DownArrowFunctionKey = 0xF701,
    LeftArrowFunctionKey = 0xF702,
    RightArrowFunctionKey = 0xF703,
    F1FunctionKey = 0xF704,
    DeleteFunctionKey = 0xF728,
    HomeFunctionKey = 0xF729,
    EndFunctionKey = 0xF72B,
    PageUpFunctionKey = 0xF72C,
    PageDownFunctionKey = 0xF72D,
};

} // namespace platform
