// What SDL does not tell about the keyboard and the pointer, asked from the
// windowing system directly: the characters of the active keyboard layout on
// every shift level, and the pointer of the whole desktop. One implementation
// per windowing system (desktop_input_x11.cpp on X11, win32/desktop_input.cpp
// on Windows), chosen when the build is configured.
#pragma once

namespace tmx::platform {

// The character (a Unicode code point) that the key with the engine key code
// `code` (set-1 scan code, 128 added for extended keys) gives in the active
// layout with the keyboard's current modifiers (every shift level: Shift,
// Caps Lock, Num Lock, AltGr), 0 when it gives none (a dead key, a function
// key). With `plain` the modifiers are left out (the key's first level).
// -1 when the windowing system of `window` (an SDL_Window*) cannot describe
// its keyboard, or when the key is not one it is asked about (the main block
// and the keypad: codes 1..88, keypad Enter 156 and divide 181); SDL's key
// code then answers.
long desktop_key_character(void* window, int code, bool plain);

// The pointer position on the desktop and the button bits (1 left, 2 right,
// 4 middle), asked from the windowing system of `window` (an SDL_Window*)
// itself; false when it has no such query (SDL's global mouse state then
// answers).
bool desktop_pointer(void* window, int& x, int& y, unsigned& buttons);

}  // namespace tmx::platform
