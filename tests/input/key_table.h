// The keys the keyboard tests press on every system: the key's name (the X
// keysym name xdotool types on Linux; a label on Windows, where the code itself
// is sent as the scan code) and the set-one code the engine must report.
#pragma once

namespace keytest {

struct KeyCase {
  const char* key;
  int code;
};

inline constexpr KeyCase kKeys[] = {
    // The codes the game and the engine read.
    {"Escape", 1}, {"w", 17}, {"a", 30}, {"s", 31}, {"d", 32}, {"z", 44}, {"x", 45}, {"Alt_L", 56},
    {"space", 57}, {"F4", 62}, {"Up", 200}, {"Left", 203}, {"Right", 205}, {"Down", 208},
    // A broad sample of the rest, the extended keys among them.
    {"1", 2}, {"0", 11}, {"minus", 12}, {"BackSpace", 14}, {"Tab", 15}, {"q", 16}, {"p", 25},
    {"bracketleft", 26}, {"Return", 28}, {"Control_L", 29}, {"semicolon", 39}, {"grave", 41},
    {"Shift_L", 42}, {"backslash", 43}, {"m", 50}, {"slash", 53}, {"Shift_R", 54}, {"KP_Multiply", 55},
    {"Caps_Lock", 58}, {"F1", 59}, {"F10", 68}, {"KP_7", 71}, {"KP_Subtract", 74}, {"KP_Add", 78},
    {"KP_0", 82}, {"F11", 87}, {"F12", 88}, {"KP_Enter", 156}, {"Control_R", 157}, {"KP_Divide", 181},
    {"Home", 199}, {"Prior", 201}, {"End", 207}, {"Next", 209}, {"Insert", 210}, {"Delete", 211},
    {"Super_L", 219},
};

}  // namespace keytest
