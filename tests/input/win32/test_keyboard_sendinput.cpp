// The keyboard through real key presses on Windows: SendInput with scan codes
// (KEYEVENTF_SCANCODE, KEYEVENTF_EXTENDEDKEY for the extended keys) to the
// engine's window in the foreground. The Windows counterpart of the xdotool
// tests (test_keyboard.cpp): key codes, keys read up again after release, and
// inp_key_char with Shift on the US layout.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/input_state.h"
#include "platform/window.h"
#include "tamblix/input.h"
#include "tests/input/key_table.h"
#include "tests/common/private_display.h"

using namespace tmx::input;

namespace {

// Serves the window's events until the condition holds (at most 10 s).
template <class F>
bool serve_until(F cond) {
  for (int i = 0; i < 1000; ++i) {
    PlatformEvent e;
    while (platform_event_pending() && platform_take_event(&e)) handle_platform_event(e);
    if (cond()) return true;
    SDL_Delay(10);
  }
  return false;
}

SDL_Window*& shared_window() {
  static SDL_Window* w = nullptr;
  return w;
}

HWND window_handle(SDL_Window* w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info)) return nullptr;
  return info.info.win.window;
}

// Brings the window to the foreground with the keyboard focus: keystrokes
// from SendInput go to the foreground window's thread.
bool take_foreground(SDL_Window* w) {
  HWND hwnd = window_handle(w);
  if (hwnd == nullptr) return false;
  int tries = 0;
  return serve_until([&] {
    if (tries++ % 10 == 0) {
      SDL_RaiseWindow(w);
      SetForegroundWindow(hwnd);
      SetFocus(hwnd);
    }
    return GetForegroundWindow() == hwnd && SDL_GetKeyboardFocus() == w;
  });
}

// One window for the whole program (a new one per test would have to win the
// foreground again each time).
class WindowEnvironment : public PrivateDisplay {
 public:
  WindowEnvironment() : PrivateDisplay("800x600x24") {}
  void SetUp() override {
    PrivateDisplay::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("input test", 100, 80, 320, 200, SDL_WINDOW_SHOWN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    shared_window() = w;
    ASSERT_TRUE(take_foreground(w)) << "the window never came to the foreground";
  }
  void TearDown() override {
    if (shared_window()) SDL_DestroyWindow(shared_window());
    shared_window() = nullptr;
    SDL_Quit();
    PrivateDisplay::TearDown();
  }
};

// Presses (down) or releases a key given by its engine key code: the set-1
// scan code in the low 7 bits, 128 added for the extended keys. The scan code
// names the key; Windows ignores the virtual key of a KEYEVENTF_SCANCODE
// input, but Wine 8 takes it as given (and without one never records the key
// in the keyboard state, where SDL looks for Shift and the Windows keys on
// every pump and releases them when it finds them up), so it gets the one a
// keyboard would give.
UINT virtual_key(int code) {
  return MapVirtualKeyW(static_cast<UINT>((code & 0x80 ? 0xE000 : 0) | (code & 0x7f)), MAPVK_VSC_TO_VK_EX);
}

UINT send_key(int code, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = static_cast<WORD>(virtual_key(code));
  in.ki.wScan = static_cast<WORD>(code & 0x7f);
  in.ki.dwFlags = KEYEVENTF_SCANCODE;
  if (code & 0x80) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  if (!down) in.ki.dwFlags |= KEYEVENTF_KEYUP;
  return SendInput(1, &in, sizeof(INPUT));
}

// Whether the system's keyboard state (of the messages this thread has taken)
// holds the key down as itself.
bool system_holds(int code) {
  UINT vk = virtual_key(code);
  return vk != 0 && (GetKeyState(static_cast<int>(vk)) & 0x8000) != 0;
}

std::vector<int> down_codes() {
  std::vector<int> v;
  for (int c = 0; c < 256; ++c)
    if (key_state_down(c)) v.push_back(c);
  return v;
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = shared_window();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(take_foreground(window_)) << "foreground lost";
    create_state();
    input_init(window_, 0);
  }
  void TearDown() override { input_shutdown(); }

  // Waits until the snapshot shows no key down.
  bool all_up() {
    return serve_until([] {
      frame_snapshot();
      return down_codes().empty();
    });
  }

  SDL_Window* window_ = nullptr;
};

// Holds a key down for its scope.
struct Held {
  int code;
  explicit Held(int c) : code(c) { EXPECT_EQ(send_key(code, true), 1u) << code; }
  ~Held() { send_key(code, false); }
};

TEST_F(Keyboard, RealKeysGiveTheirSetOneCodesAndReadUpAfterRelease) {
  ASSERT_TRUE(all_up()) << "a key is down before the first press";
  std::vector<std::string> skipped;
  for (const keytest::KeyCase& c : keytest::kKeys) {
    {
      Held h(c.code);
      bool seen = serve_until([&] {
        frame_snapshot();
        return key_state_down(c.code) == 1;
      });
      if (!seen && !system_holds(c.code)) {
        // Wine 8 records the right Shift of SendInput as the left one; SDL
        // releases a Shift the keyboard state has up on its next pump.
        skipped.push_back(c.key);
        std::printf("skipped %s: the system's keyboard state does not hold the key while it is down\n", c.key);
        continue;
      }
      EXPECT_TRUE(seen) << c.key;
      // A scan code sent alone gives its own key and no other.
      std::vector<int> others;
      for (int d : down_codes())
        if (d != c.code) others.push_back(d);
      EXPECT_TRUE(others.empty()) << c.key << " also gives " << (others.empty() ? 0 : others[0]);
      EXPECT_EQ(inp_key(c.code), 1) << c.key;
      EXPECT_EQ(inp_key(c.code + 256), 1) << c.key;  // low 8 bits only
    }
    EXPECT_TRUE(all_up()) << c.key << " stays down";
    EXPECT_EQ(inp_key(c.code), 0) << c.key;
  }
  // Most keys must arrive: a system that holds none of them is not one to
  // skip keys on.
  EXPECT_LE(skipped.size(), 2u) << "skipped " << skipped.size() << " keys";
  // Caps Lock was toggled on by its press above: turn it off again.
  serve_until([] { return true; });
  if (SDL_GetModState() & KMOD_CAPS) {
    send_key(58, true);
    send_key(58, false);
    EXPECT_TRUE(serve_until([] { return (SDL_GetModState() & KMOD_CAPS) == 0; }));
  }
}

TEST_F(Keyboard, KeyCharFollowsShiftOnTheUsLayout) {
  HKL hkl = GetKeyboardLayout(0);
  if (LOWORD(reinterpret_cast<uintptr_t>(hkl)) != 0x0409)
    GTEST_SKIP() << "the desktop's keyboard layout is not US English (layout "
                 << LOWORD(reinterpret_cast<uintptr_t>(hkl)) << ")";
  ASSERT_TRUE(all_up());
  if (SDL_GetModState() & KMOD_CAPS) {  // left on by an earlier key test
    send_key(58, true);
    send_key(58, false);
    ASSERT_TRUE(serve_until([] { return (SDL_GetModState() & KMOD_CAPS) == 0; }));
  }
  struct Case {
    int code, plain, shifted;
  } cases[] = {{2, '1', '!'}, {11, '0', ')'}, {30, 'a', 'A'}, {44, 'z', 'Z'}, {12, '-', '_'},
               {13, '=', '+'}, {26, '[', '{'}, {39, ';', ':'}, {40, '\'', '"'}, {41, '`', '~'},
               {43, '\\', '|'}, {51, ',', '<'}, {53, '/', '?'}, {57, ' ', ' '}};
  for (const Case& c : cases) EXPECT_EQ(inp_key_char(c.code), c.plain) << c.code;
  {
    Held shift(42);
    ASSERT_TRUE(serve_until([] { return (SDL_GetModState() & KMOD_SHIFT) != 0; })) << "Shift not seen";
    for (const Case& c : cases) EXPECT_EQ(inp_key_char(c.code), c.shifted) << c.code << " with Shift";
  }
  ASSERT_TRUE(serve_until([] { return (SDL_GetModState() & KMOD_SHIFT) == 0; })) << "Shift stays down";
  for (const Case& c : cases) EXPECT_EQ(inp_key_char(c.code), c.plain) << c.code << " after Shift";
  {
    Held shift(54);  // the right Shift too
    if (serve_until([] { return (SDL_GetModState() & KMOD_SHIFT) != 0; })) {
      EXPECT_EQ(inp_key_char(30), 'A');
      EXPECT_EQ(inp_key_char(2), '!');
    } else if (!system_holds(54)) {
      std::printf("skipped the right Shift: the system's keyboard state does not hold it while it is down\n");
    } else {
      ADD_FAILURE() << "the right Shift not seen";
    }
  }
  EXPECT_TRUE(all_up());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new WindowEnvironment);
  return RUN_ALL_TESTS();
}
