// The desktop's keyboard layout and pointer on X11: XKB and the core pointer
// query, through the X connection SDL's video driver opened.
#include "platform/sdl/desktop_input.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <dlfcn.h>

namespace tmx::platform {

namespace {

// The X library is loaded by SDL's video driver when it runs on X11; its
// keyboard and pointer calls are taken from there, so nothing links against
// it.
using GetStateFn = Status (*)(Display*, unsigned int, XkbStatePtr);
using LookupKeySymFn = Bool (*)(Display*, KeyCode, unsigned int, unsigned int*, KeySym*);
using QueryPointerFn = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*);
using RootWindowFn = Window (*)(Display*);

struct XCalls {
  GetStateFn get_state = nullptr;
  LookupKeySymFn lookup = nullptr;
  QueryPointerFn query_pointer = nullptr;
  RootWindowFn root_window = nullptr;
  XCalls() {
    if (void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
      get_state = reinterpret_cast<GetStateFn>(dlsym(lib, "XkbGetState"));
      lookup = reinterpret_cast<LookupKeySymFn>(dlsym(lib, "XkbLookupKeySym"));
      query_pointer = reinterpret_cast<QueryPointerFn>(dlsym(lib, "XQueryPointer"));
      root_window = reinterpret_cast<RootWindowFn>(dlsym(lib, "XDefaultRootWindow"));
    }
  }
};

const XCalls& calls() {
  static const XCalls c;
  return c;
}

// The X display of the SDL window, nullptr when it is not on X11.
Display* x_display(void* window) {
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

// The X key code of an engine key code (set-1 scan code, 128 added for
// extended keys) on a server with the usual evdev key codes, 0 for keys
// without one here.
int x_keycode_of_key_code(int code) {
  // evdev key codes are the set-1 codes of the main block and keypad plus 8.
  if (code >= 1 && code <= 88) return code + 8;
  switch (code) {
    case 156: return 104;  // keypad Enter
    case 181: return 106;  // keypad divide
    default: return 0;
  }
}

// A key symbol to the character it types (0 for none).
long character_of_keysym(KeySym ks) {
  if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return static_cast<long>(ks);  // Latin-1
  if (ks >= 0x01000000 && ks <= 0x0110FFFF) return static_cast<long>(ks - 0x01000000);  // Unicode
  if (ks >= 0xFFB0 && ks <= 0xFFB9) return '0' + static_cast<long>(ks - 0xFFB0);        // keypad digits
  switch (ks) {
    case 0xFF08: return 8;       // BackSpace
    case 0xFF09: return 9;       // Tab
    case 0xFF0D: return 13;      // Return
    case 0xFF1B: return 27;      // Escape
    case 0xFFFF: return 127;     // Delete
    case 0xFF80: return ' ';     // KP_Space
    case 0xFF89: return 9;       // KP_Tab
    case 0xFF8D: return 13;      // KP_Enter
    case 0xFFAA: return '*';
    case 0xFFAB: return '+';
    case 0xFFAC: return ',';     // KP_Separator
    case 0xFFAD: return '-';
    case 0xFFAE: return '.';     // KP_Decimal
    case 0xFFAF: return '/';
    case 0xFFBD: return '=';
    case 0x20AC: return 0x20AC;  // EuroSign
    default: return 0;           // dead keys, functions, other legacy sets
  }
}

}  // namespace

long desktop_key_character(void* window, int code, bool plain) {
  const int x_keycode = x_keycode_of_key_code(code);
  if (x_keycode == 0) return -1;
  // Asked only once SDL's X11 driver runs: the X library is loaded then.
  Display* dpy = x_display(window);
  if (dpy == nullptr) return -1;
  const XCalls& c = calls();
  if (c.get_state == nullptr || c.lookup == nullptr) return -1;
  XkbStateRec state;
  if (c.get_state(dpy, XkbUseCoreKbd, &state) != Success) return -1;
  const unsigned mods = plain ? 0u : state.mods;
  KeySym ks = NoSymbol;
  unsigned consumed = 0;
  if (!c.lookup(dpy, static_cast<KeyCode>(x_keycode), XkbBuildCoreState(mods, state.group), &consumed, &ks))
    return 0;
  return character_of_keysym(ks);
}

// SDL caches the desktop pointer position and only refreshes it on raw input
// events, which synthetic and warped motion do not always produce; on X11 the
// pointer is asked directly.
bool desktop_pointer(void* window, int& x, int& y, unsigned& buttons) {
  Display* dpy = x_display(window);
  if (dpy == nullptr) return false;
  const XCalls& c = calls();
  if (c.query_pointer == nullptr || c.root_window == nullptr) return false;
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  if (!c.query_pointer(dpy, c.root_window(dpy), &root, &child, &x, &y, &wx, &wy, &mask)) return false;
  buttons = ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u) | ((mask & Button2Mask) ? 4u : 0u);
  return true;
}

}  // namespace tmx::platform
