// The desktop's keyboard layout on Windows: the active layout of the thread
// that runs the window (the program's main thread) asked for the character of
// a key with the keyboard's current state. SDL's own mouse query already asks
// the system directly here, so the pointer is left to it.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstring>

#include "platform/sdl/desktop_input.h"

namespace tmx::platform {

namespace {

// The virtual key of an engine key code (set-1 scan code, 128 added for
// extended keys) in the layout `hkl`, 0 for keys not asked about here (the
// same as on other desktops: the main block and the keypad). With Num Lock on
// the keypad's keys are its digits and decimal point.
UINT virtual_key_of_code(int code, HKL hkl, bool num_lock) {
  if (num_lock) {
    switch (code) {
      case 71: return VK_NUMPAD7;
      case 72: return VK_NUMPAD8;
      case 73: return VK_NUMPAD9;
      case 75: return VK_NUMPAD4;
      case 76: return VK_NUMPAD5;
      case 77: return VK_NUMPAD6;
      case 79: return VK_NUMPAD1;
      case 80: return VK_NUMPAD2;
      case 81: return VK_NUMPAD3;
      case 82: return VK_NUMPAD0;
      case 83: return VK_DECIMAL;
      default: break;
    }
  }
  // The keypad's Enter and divide keys are the same virtual keys in every
  // layout (and not every system maps their extended scan codes).
  if (code == 156) return VK_RETURN;
  if (code == 181) return VK_DIVIDE;
  if (code < 1 || code > 88) return 0;
  return MapVirtualKeyExW(static_cast<UINT>(code), MAPVK_VSC_TO_VK_EX, hkl);
}

// The characters a key names other than by ToUnicodeEx's text: none of
// Control's control codes (Control with a letter still names the letter, as
// the key's symbol does elsewhere).
long character_of_text(const wchar_t* text, int n) {
  if (n <= 0) return 0;
  long ch = text[0];
  if (n >= 2 && ch >= 0xD800 && ch <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
    ch = 0x10000 + ((ch - 0xD800) << 10) + (text[1] - 0xDC00);
  if (ch < 0x20 && ch != 8 && ch != 9 && ch != 13 && ch != 27) return 0;
  return ch;
}

}  // namespace

long desktop_key_character(void* window, int code, bool plain) {
  if (window == nullptr) return -1;
  const HKL hkl = GetKeyboardLayout(0);
  BYTE state[256];
  std::memset(state, 0, sizeof state);
  if (!plain && !GetKeyboardState(state)) return -1;
  // Control alone would turn letters into control codes; Control with Alt is
  // AltGr and picks the third level.
  const bool alt = (state[VK_MENU] & 0x80) != 0;
  if (!alt) state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_RCONTROL] = 0;
  const bool num_lock = !plain && (state[VK_NUMLOCK] & 1) != 0;
  const UINT vk = virtual_key_of_code(code, hkl, num_lock);
  if (vk == 0) return -1;
  const UINT scan = MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, hkl);
  wchar_t text[8];
  // Flag 4: the keyboard's state (a pending dead key) is left as it was.
  int n = ToUnicodeEx(vk, scan, state, text, 8, 4, hkl);
  if (n < 0) {
    // A dead key: it types nothing by itself. Where the flag is not known the
    // call stored the dead key; a second call takes it out again.
    ToUnicodeEx(vk, scan, state, text, 8, 4, hkl);
    return 0;
  }
  return character_of_text(text, n);
}

bool desktop_pointer(void*, int&, int&, unsigned&) { return false; }

}  // namespace tmx::platform
