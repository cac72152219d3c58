/*
 * Keyboard and mouse services over SDL for the engine, which names keys by set-1 scan codes with
 * 128 added for extended keys. A fixed table, turned once into two lookup arrays, converts between
 * those codes and SDL scancodes; the keyboard snapshot, the per-key queries and key_character all
 * go through it. key_character first asks the desktop's active layout through
 * desktop_key_character, then falls back to SDL's key code and the US shifted symbols. Layout and
 * desktop pointer queries use the window given to pointer_window, and most queries answer zero or
 * false until SDL's video subsystem is initialised.
 */
#include "platform/keyboard_mouse.h"

#include "platform/sdl/desktop_input.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <cstring>

namespace tmx::platform {

namespace {

// One row of the table: an SDL scancode and its engine key code, for example right Control as 157,
// which is 29 (left Control) plus 128 for an extended key.
struct KeyPair {
  SDL_Scancode sc;
  uint8_t code;
};

// SDL scancodes name the physical key position, as the set-1 codes do.
constexpr KeyPair kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},             {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},            {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},            {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},            {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},            {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},   {SDL_SCANCODE_GRAVE, 41},      {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_Z, 44},          {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},            {SDL_SCANCODE_V, 47},          {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},            {SDL_SCANCODE_M, 50},          {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},       {SDL_SCANCODE_SLASH, 53},      {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},  {SDL_SCANCODE_LALT, 56},       {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},     {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},           {SDL_SCANCODE_F4, 62},         {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},           {SDL_SCANCODE_F7, 65},         {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},           {SDL_SCANCODE_F10, 68},        {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},   {SDL_SCANCODE_KP_7, 71},       {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},         {SDL_SCANCODE_KP_MINUS, 74},   {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},         {SDL_SCANCODE_KP_6, 77},       {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},         {SDL_SCANCODE_KP_2, 80},       {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},         {SDL_SCANCODE_KP_PERIOD, 83},  {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},          {SDL_SCANCODE_F12, 88},        {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},         {SDL_SCANCODE_F15, 102},       {SDL_SCANCODE_INTERNATIONAL2, 112},
    {SDL_SCANCODE_INTERNATIONAL1, 115}, {SDL_SCANCODE_INTERNATIONAL4, 121}, {SDL_SCANCODE_INTERNATIONAL5, 123},
    {SDL_SCANCODE_INTERNATIONAL3, 125}, {SDL_SCANCODE_KP_EQUALS, 141}, {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_AUDIONEXT, 153},   {SDL_SCANCODE_KP_ENTER, 156},  {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_AUDIOMUTE, 160},   {SDL_SCANCODE_CALCULATOR, 161}, {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},   {SDL_SCANCODE_VOLUMEDOWN, 174}, {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},     {SDL_SCANCODE_KP_COMMA, 179},  {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},      {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},        {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},        {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},        {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},      {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221}, {SDL_SCANCODE_POWER, 222},     {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229},   {SDL_SCANCODE_AC_BOOKMARKS, 230}, {SDL_SCANCODE_AC_REFRESH, 231},
    {SDL_SCANCODE_AC_STOP, 232},     {SDL_SCANCODE_AC_FORWARD, 233}, {SDL_SCANCODE_AC_BACK, 234},
    {SDL_SCANCODE_COMPUTER, 235},    {SDL_SCANCODE_MAIL, 236},      {SDL_SCANCODE_MEDIASELECT, 237},
};

// Both arrays hold 0 for "no key": code_of is indexed by SDL scancode, scancode_of by engine code
// (0..255, so one byte of code always indexes it), and SDL_SCANCODE_UNKNOWN is 0 as well.
struct KeyMaps {
  std::array<uint8_t, SDL_NUM_SCANCODES> code_of{};
  std::array<uint16_t, 256> scancode_of{};
  KeyMaps() {
    for (const KeyPair& p : kKeyTable) {
      code_of[p.sc] = p.code;
      scancode_of[p.code] = static_cast<uint16_t>(p.sc);
    }
  }
};
// Built from kKeyTable on the first call and shared by every lookup afterwards.
const KeyMaps& maps() {
  static const KeyMaps m;
  return m;
}

SDL_Window* win(void* w) { return static_cast<SDL_Window*>(w); }

// Windows virtual-key values of the fallback table to SDL key codes.
SDL_Keycode keycode_of_virtual_key(int vk) {
  // SDL key codes of the digit keys are their ASCII characters, and those of the letter keys the
  // lowercase ones, so 'Q' (81) gives 'q' (113).
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  // Virtual keys 112..123 are F1..F12, which follow one another in SDL too: 114 gives SDLK_F1 + 2,
  // that is F3.
  if (vk >= 112 && vk <= 123) return SDLK_F1 + (vk - 112);
  // Numpad 0..9 are 96..105, but SDL puts KP_0 after KP_9, so 96 is handled apart and 97 gives
  // KP_1.
  if (vk >= 96 && vk <= 105) return vk == 96 ? SDLK_KP_0 : SDLK_KP_1 + (vk - 97);
  switch (vk) {
    case 8: return SDLK_BACKSPACE;
    case 9: return SDLK_TAB;
    case 13: return SDLK_RETURN;
    case 16: return SDLK_LSHIFT;
    case 17: return SDLK_LCTRL;
    case 18: return SDLK_LALT;
    case 27: return SDLK_ESCAPE;
    case 32: return SDLK_SPACE;
    case 33: return SDLK_PAGEUP;
    case 34: return SDLK_PAGEDOWN;
    case 35: return SDLK_END;
    case 36: return SDLK_HOME;
    case 37: return SDLK_LEFT;
    case 38: return SDLK_UP;
    case 39: return SDLK_RIGHT;
    case 40: return SDLK_DOWN;
    case 45: return SDLK_INSERT;
    case 46: return SDLK_DELETE;
    case 91: return SDLK_LGUI;
    case 92: return SDLK_RGUI;
    case 93: return SDLK_APPLICATION;
    case 106: return SDLK_KP_MULTIPLY;
    case 107: return SDLK_KP_PLUS;
    case 109: return SDLK_KP_MINUS;
    case 110: return SDLK_KP_PERIOD;
    case 111: return SDLK_KP_DIVIDE;
    case 144: return SDLK_NUMLOCKCLEAR;
    case 145: return SDLK_SCROLLLOCK;
  }
  return SDLK_UNKNOWN;
}

// SDL's button mask to the engine's bits: 1 left, 2 right, 4 middle.
unsigned button_bits(Uint32 b) {
  // SDL numbers middle before right; the engine swaps them, so SDL's right button becomes bit 2
  // and the middle one bit 4.
  return ((b & SDL_BUTTON_LMASK) ? 1u : 0u) | ((b & SDL_BUTTON_RMASK) ? 2u : 0u) |
         ((b & SDL_BUTTON_MMASK) ? 4u : 0u);
}

// Wheel steps added by captured_mouse_add_wheel since the last captured_mouse_read, which hands
// them out and zeroes them.
int g_wheel_steps = 0;
// Stays nullptr until pointer_window is called; layout_character then answers false and the
// pointer query goes to SDL.
SDL_Window* g_window = nullptr;  // the window whose display the pointer queries use

}  // namespace

// Call with the window once it exists; passing nullptr returns the keyboard and pointer queries to
// SDL's own answers.
void pointer_window(void* window) { g_window = win(window); }

// Out-of-range scancodes and scancodes missing from the table both give 0.
int key_code_of_scancode(int sc) {
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return 0;
  return maps().code_of[static_cast<size_t>(sc)];
}

// 0 means no SDL scancode for that engine code.
int scancode_of_key_code(int code) {
  if (code < 0 || code > 255) return 0;
  return maps().scancode_of[static_cast<size_t>(code)];
}

// SDL keeps keyboard and mouse state only with the video subsystem initialised; the functions
// below check this before touching it.
bool keyboard_available() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool window_is_active(void* window) {
  return window != nullptr && keyboard_available() && SDL_GetKeyboardFocus() == win(window);
}

void input_pump() {
  if (keyboard_available()) SDL_PumpEvents();
}

// Indexed by engine key code: a held key gets the high bit (0x80), every other entry 0; held keys
// without an engine code are skipped. The loop is bounded by both SDL's count and the array size.
void keyboard_snapshot(uint8_t state[256]) {
  std::memset(state, 0, 256);
  int n = 0;
  const Uint8* keys = SDL_GetKeyboardState(&n);
  if (keys == nullptr) return;
  for (int sc = 0; sc < n && sc < SDL_NUM_SCANCODES; ++sc) {
    if (keys[sc]) {
      int code = maps().code_of[static_cast<size_t>(sc)];
      if (code != 0) state[code] = 0x80;
    }
  }
}

// The virtual key goes to an SDL key code and then, through the current layout, to the scancode
// whose state is read; sc > 0 leaves out SDL_SCANCODE_UNKNOWN.
bool key_down_by_virtual_key(int vk) {
  SDL_Keycode k = keycode_of_virtual_key(vk);
  if (k == SDLK_UNKNOWN || !keyboard_available()) return false;
  SDL_Scancode sc = SDL_GetScancodeFromKey(k);
  int n = 0;
  const Uint8* keys = SDL_GetKeyboardState(&n);
  bool down = sc > 0 && sc < n && keys[sc];
  // The Windows keys for Shift, Control and Alt answer for both sides.
  if (!down && (vk == 16 || vk == 17 || vk == 18)) {
    // keycode_of_virtual_key gives only the left keys, so the right one is checked here: vk 17
    // with right Control held finds RCTRL down.
    SDL_Scancode r = vk == 16 ? SDL_SCANCODE_RSHIFT : vk == 17 ? SDL_SCANCODE_RCTRL : SDL_SCANCODE_RALT;
    down = r < n && keys[r];
  }
  return down;
}

namespace {

// The byte of a character in the ANSI code page (Windows-1252), 0 when the
// page has none.
int ansi_byte(long ch) {
  // Below 0x80 and from 0xA0 up, the characters and the page's bytes are the same numbers.
  if (ch >= 0 && ch <= 0x7F) return static_cast<int>(ch);
  if (ch >= 0xA0 && ch <= 0xFF) return static_cast<int>(ch);
  // Entry i holds the character of byte 0x80 + i; a zero entry is a byte with no character,
  // skipped by the search below.
  static const uint16_t k80to9F[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i)
    if (k80to9F[i] != 0 && k80to9F[i] == ch) return 0x80 + i;
  return 0;
}

// The key's character from the desktop's active layout, for every shift
// level; false when there is no keyboard description to ask, or when its
// key codes do not name the key SDL sees there (the fixed table then
// answers).
bool layout_character(int code, SDL_Scancode sc, int& out) {
  // Asks the layout twice: first the key's first level, to check that it names the same key SDL
  // sees, then with the current modifiers. A layout character outside the code page still answers
  // true, with 0, so the fallback is not tried.
  if (g_window == nullptr) return false;
  const long plain = desktop_key_character(g_window, code, true);
  if (plain < 0) return false;
  const SDL_Keycode k = SDL_GetKeyFromScancode(sc);
  // Only an SDL key code that is a character (no scancode mask bit, not unknown) is compared; if
  // it differs from the layout's first level, the keyboard description's key codes are taken to
  // name another key.
  if ((k & SDLK_SCANCODE_MASK) == 0 && k != SDLK_UNKNOWN && k != plain) return false;
  const long ch = desktop_key_character(g_window, code, false);
  if (ch < 0) return false;
  out = ansi_byte(ch);
  return true;
}

}  // namespace

int key_character(int code) {
  int sc = scancode_of_key_code(code);
  if (sc == 0) return 0;
  // The layout's answer is used even when it is 0, since a dead key has no character.
  if (int ch = 0; layout_character(code, static_cast<SDL_Scancode>(sc), ch)) return ch;
  // Without a keyboard description: SDL's key code and the shifted symbols
  // of the US layout.
  const SDL_Keymod mod = SDL_GetModState();
  const bool shift = (mod & KMOD_SHIFT) != 0;
  SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
  // Keypad digits give a digit only with Num Lock on; KP_5 gives '1' + 4 = '5', and KP_0, last in
  // SDL's order, gives '0'.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_0) {
    if (!(mod & KMOD_NUM)) return 0;
    return k == SDLK_KP_0 ? '0' : '1' + (k - SDLK_KP_1);
  }
  switch (k) {
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    // The keypad period shares its key with another function, so it types only with Num Lock,
    // unlike the operators above.
    case SDLK_KP_PERIOD: return (mod & KMOD_NUM) ? '.' : 0;
    case SDLK_KP_ENTER: return 13;
    default: break;
  }
  // Character keys have their code point as SDL key code; keys without one carry the scancode mask
  // and are far above 255, so they also end here.
  if (k <= 0 || k > 255) return 0;  // no character, or none of the byte range
  if (k >= 'a' && k <= 'z') {
    // Shift and Caps Lock cancel each other: Shift with Caps Lock on gives 'a' for the A key.
    const bool upper = shift != ((mod & KMOD_CAPS) != 0);
    return upper ? k - 'a' + 'A' : k;
  }
  if (shift) {
    // The shifted symbols of the common layout for the ASCII keys.
    static const char kPlain[] = "`1234567890-=[]\\;',./";
    // Each symbol in kShifted sits at the index of its unshifted one in kPlain: '2' at index 2
    // gives '@'.
    static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    if (const char* p = std::strchr(kPlain, static_cast<int>(k)); p != nullptr && k != 0)
      return static_cast<unsigned char>(kShifted[p - kPlain]);
    // Latin-1 lowercase letters lie 0x20 above their capitals (0xE9 gives 0xC9); 0xF7 is the
    // division sign, which has no capital.
    if (k >= 0xE0 && k <= 0xFE && k != 0xF7) return k - 0x20;  // Latin-1 letters
  }
  return k;
}

// The screen position minus the window's position: the pointer at 500,300 over a window at 100,50
// gives 400,250; with no window the screen position stands.
void cursor_in_window(void* window, int& x, int& y) {
  int gx = 0, gy = 0;
  cursor_on_screen(gx, gy);
  int wx = 0, wy = 0;
  if (window) SDL_GetWindowPosition(win(window), &wx, &wy);
  x = gx - wx;
  y = gy - wy;
}

// Same query as cursor_and_buttons_on_screen, without the buttons.
void cursor_on_screen(int& x, int& y) { cursor_and_buttons_on_screen(x, y); }

void cursor_warp_screen(int x, int y) {
  if (keyboard_available()) SDL_WarpMouseGlobal(x, y);
}

// The reverse of cursor_in_window: adds the window's position to x and y in place.
void window_to_screen(void* window, int& x, int& y) {
  int wx = 0, wy = 0;
  if (window) SDL_GetWindowPosition(win(window), &wx, &wy);
  x += wx;
  y += wy;
}

void window_client_size(void* window, int& w, int& h) {
  w = h = 0;
  if (window) SDL_GetWindowSize(win(window), &w, &h);
}

// Client size plus the frame: 800x600 with borders left 1, right 1, top 30, bottom 1 gives
// 802x631.
void window_outer_size(void* window, int& w, int& h) {
  w = h = 0;
  if (window == nullptr) return;
  SDL_GetWindowSize(win(window), &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  // Where SDL cannot report the borders it returns nonzero, and the client size alone is returned.
  if (SDL_GetWindowBordersSize(win(window), &top, &left, &bottom, &right) == 0) {
    w += left + right;
    h += top + bottom;
  }
}

unsigned cursor_and_buttons_on_screen(int& x, int& y) {
  x = y = 0;
  // Without video the pointer is 0,0 with no buttons.
  if (!keyboard_available()) return 0;
  // SDL caches the desktop pointer position and only refreshes it on raw
  // input events, which synthetic and warped motion do not always produce:
  // the windowing system is asked first.
  unsigned buttons = 0;
  // On X11 a null g_window gives no display to ask, and SDL's global state answers.
  if (desktop_pointer(g_window, x, y, buttons)) return buttons;
  return button_bits(SDL_GetGlobalMouseState(&x, &y));
}

void pointer_show(bool shown) {
  if (!keyboard_available()) return;
  // The default cursor is set again before showing, so a cursor set elsewhere gives way to the
  // arrow.
  if (shown) SDL_SetCursor(SDL_GetDefaultCursor());
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool captured_mouse_set_exclusive(void* window, bool exclusive) {
  if (!keyboard_available()) return false;
  // SDL returns 0 when relative mode is set and nonzero when the platform does not support it.
  const bool ok = SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE) == 0;
  SDL_GetRelativeMouseState(nullptr, nullptr);  // forget the motion so far
  return ok;
}

void captured_mouse_read(int& dx, int& dy, int& wheel, unsigned& buttons) {
  dx = dy = wheel = 0;
  buttons = 0;
  if (!keyboard_available()) return;
  // SDL resets its motion sums at each query, so the deltas and wheel steps both count since the
  // previous read.
  buttons = button_bits(SDL_GetRelativeMouseState(&dx, &dy));
  wheel = g_wheel_steps;
  g_wheel_steps = 0;
}

void captured_mouse_add_wheel(int steps) { g_wheel_steps += steps; }

bool relative_motion_set(bool on) {
  if (!keyboard_available()) return false;
  // SDL warps the cursor only for the window with the keyboard focus: into
  // its middle when the mode starts, back where it was when the mode ends.
  const bool ok = SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
  SDL_GetRelativeMouseState(nullptr, nullptr);  // forget the motion so far
  return ok;
}

void relative_motion_read(int& dx, int& dy) {
  dx = dy = 0;
  if (!keyboard_available()) return;
  // The motion since the last query; SDL zeroes its sums each time they are read.
  SDL_GetRelativeMouseState(&dx, &dy);
}

}  // namespace tmx::platform
