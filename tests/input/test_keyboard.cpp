// The keyboard through real key presses on a private X server: key codes, the
// snapshot and its refresh policy, the active-window rule and inp_key_char.
#include <string>
#include <vector>

#include "input/input_state.h"
#include "platform/keyboard_mouse.h"
#include "tamblix/input.h"
#include "tests/input/key_table.h"
#include "x_session.h"

using namespace tmx::input;

namespace {

using Keyboard = XWindowTest;

// Holds the X key down until the snapshot sees `code`, then releases it.
struct Held {
  Keyboard* t;
  std::string key;
  Held(Keyboard* test, const std::string& k) : t(test), key(k) { xdo("keydown " + key); }
  ~Held() { xdo("keyup " + key); }
};

std::vector<int> down_codes() {
  std::vector<int> v;
  for (int c = 0; c < 256; ++c)
    if (key_state_down(c)) v.push_back(c);
  return v;
}

TEST_F(Keyboard, RealKeysGiveTheirSetOneCodes) {
  for (const keytest::KeyCase& c : keytest::kKeys) {
    {
      Held h(this, c.key);
      bool seen = wait_for([&] {
        frame_snapshot();
        return key_state_down(c.code) == 1;
      });
      EXPECT_TRUE(seen) << c.key;
      // xdotool may hold Num Lock, Left Control or Left Shift along with a
      // key that it types through that modifier; any other extra key is a fault.
      std::vector<int> others;
      for (int d : down_codes())
        if (d != c.code && d != 29 && d != 42 && d != 69) others.push_back(d);
      EXPECT_TRUE(others.empty()) << c.key << " also gives " << (others.empty() ? 0 : others[0]);
      EXPECT_EQ(inp_key(c.code), 1) << c.key;
      EXPECT_EQ(inp_key(c.code + 256), 1) << c.key;  // low 8 bits only
    }
    EXPECT_TRUE(wait_for([&] {
      frame_snapshot();
      return down_codes().empty();
    })) << c.key << " stays down";
  }
}

TEST_F(Keyboard, QueriesRefreshTheSnapshotEvery129thTime) {
  frame_snapshot();
  ASSERT_EQ(inp_key(30), 0);
  Held h(this, "a");
  SDL_Delay(150);  // the key is down now, the snapshot does not know yet
  for (int i = 2; i <= 128; ++i) ASSERT_EQ(inp_key(30), 0) << i;
  EXPECT_EQ(inp_key(30), 1);  // the 129th query since the frame
  EXPECT_EQ(key_query_counter(), 0);
}

TEST_F(Keyboard, AnInactiveWindowKeepsTheLastSnapshot) {
  {
    Held h(this, "d");
    ASSERT_TRUE(wait_for([&] {
      frame_snapshot();
      return inp_key(32) == 1;
    }));
    // Another window is now the program's: ours is not it, so no refresh.
    SDL_Window* other = SDL_CreateWindow("other", 500, 300, 50, 50, SDL_WINDOW_HIDDEN);
    set_window(other);
    xdo("keyup d");
    SDL_Delay(150);
    frame_snapshot();
    EXPECT_EQ(inp_key(32), 1);
    set_window(window_);
    SDL_DestroyWindow(other);
  }
  EXPECT_TRUE(wait_for([&] {
    frame_snapshot();
    return inp_key(32) == 0;
  }));
}

TEST_F(Keyboard, KeyCharFollowsShift) {
  drain_events();
  if (SDL_GetModState() & KMOD_CAPS) {  // left on by an earlier key test
    xdo("key Caps_Lock");
    ASSERT_TRUE(wait_for([] { return (SDL_GetModState() & KMOD_CAPS) == 0; }));
  }
  EXPECT_EQ(inp_key_char(2), '1');
  EXPECT_EQ(inp_key_char(30), 'a');
  EXPECT_EQ(inp_key_char(57), ' ');
  EXPECT_EQ(inp_key_char(53), '/');
  EXPECT_EQ(inp_key_char(14), 8);
  EXPECT_EQ(inp_key_char(28), 10);
  EXPECT_EQ(inp_key_char(156), 10);
  for (int code : {29, 42, 54, 56, 58, 69, 221}) EXPECT_EQ(inp_key_char(code), 0) << code;
  EXPECT_EQ(inp_key_char(1), 0);   // Escape gives 27, a control character
  EXPECT_EQ(inp_key_char(15), 0);  // Tab gives 9
  EXPECT_EQ(inp_key_char(200), 0); // no character
  Held h(this, "Shift_L");
  ASSERT_TRUE(wait_for([] { return (SDL_GetModState() & KMOD_SHIFT) != 0; }));
  EXPECT_EQ(inp_key_char(30), 'A');
  EXPECT_EQ(inp_key_char(2), '!');
}

TEST(KeyTable, CodesAndScancodesMapBothWays) {
  for (int code = 0; code < 256; ++code) {
    int sc = tmx::platform::scancode_of_key_code(code);
    if (sc != 0) {
      EXPECT_EQ(tmx::platform::key_code_of_scancode(sc), code) << code;
    }
  }
  EXPECT_EQ(tmx::platform::key_code_of_scancode(SDL_SCANCODE_Z), 44);  // left of X on every layout
  EXPECT_EQ(tmx::platform::key_code_of_scancode(SDL_SCANCODE_RALT), 184);
  EXPECT_EQ(tmx::platform::key_code_of_scancode(SDL_SCANCODE_NONUSBACKSLASH), 86);
  EXPECT_EQ(tmx::platform::key_code_of_scancode(-1), 0);
  EXPECT_EQ(tmx::platform::key_code_of_scancode(100000), 0);
}

TEST(KeyTable, FallbackMappingIsTheQwertzTable) {
  const auto& t = key_fallback_mapping();
  struct Case {
    int code, vk;
  } cases[] = {{0, 13},   {1, 27},   {2, 49},   {11, 48},  {14, 8},   {21, 90},  {28, 13},  {44, 89},
               {45, 88},  {56, 18},  {57, 32},  {58, 0},   {59, 112}, {68, 121}, {82, 96},  {83, 110},
               {84, 255}, {86, 226}, {88, 123}, {156, 28}, {157, 17}, {181, 111}, {184, 18}, {199, 36},
               {200, 38}, {202, 255}, {203, 37}, {205, 39}, {208, 40}, {211, 46}, {221, 93}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(t[static_cast<size_t>(c.code)], c.vk) << c.code;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XWindowEnvironment);
  return RUN_ALL_TESTS();
}
