/// \file
/// \brief The input script of `--record` and `--replay`: reading, writing,
/// playing and recording it. For tools that read or write these scripts;
/// a game needs none of it (the run options do the recording and replaying).
///
/// An input script is a recorded or hand-written run of keys and joystick
/// states, frame by frame, in a small text format a person can write by hand:
///
/// \code{.unparsed}
/// 12345                 first line: the seed of the random generator
/// # a comment           blank lines and lines starting with '#' are skipped
/// 1                     from the snapshot of the 1st sys_show_screen on: no key down
/// 40 205                from the 40th snapshot on: key 205 (Right) down
/// 52 205 57             from the 52nd on: Right and Space down
/// 60 joy 0.5 0 0 -1 0 3 from the 60th on: joystick 0 at x 0.5, y 0, hat x 0,
///                       hat y -1, buttons 0 and 3 pressed
/// \endcode
///
/// The seed is a whole number from -2147483648 to 4294967295 (a negative one
/// is taken as unsigned). A key line is a frame number and exactly the keys
/// that are down (codes 0..255); a joystick line is a frame number, "joy", x
/// and y (-1..1), the hat directions (-1, 0, 1) and the pressed buttons
/// (0..31). Each line holds until the next line of its kind. Frame numbers
/// count the calls of sys_show_screen from 1 and never go backwards among the
/// key lines, nor among the joystick lines. Words are separated by spaces or
/// tabs; lines may end with `"\r\n"`. Control bytes other than tab, carriage
/// return and line feed are refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// \addtogroup input
/// @{

/// The state of joystick 0 in one frame of a script.
struct JoyFrame {
  double x = 0;          ///< the x axis, -1 .. 1
  double y = 0;          ///< the y axis, -1 .. 1
  int hat_x = 0;         ///< the hat's x direction: -1, 0 or 1
  int hat_y = 0;         ///< the hat's y direction: -1, 0 or 1
  uint32_t buttons = 0;  ///< bit b set: button b (0..31) pressed
  /// Whether every field is equal.
  ///
  /// \return true for the same state
  bool operator==(const JoyFrame&) const = default;
};

/// A whole input script: its seed and its key and joystick lines in order.
struct InputScript {
  uint32_t seed = 0;  ///< the seed of the random generator for the run
  /// From the snapshot of sys_show_screen call `frame` on, exactly these
  /// keys are down.
  struct KeyLine {
    int64_t frame;  ///< the call of sys_show_screen, from 1
    /// The codes of the keys down, each 0..255. input_script_parse refuses
    /// others; a script built in code must keep to that range, because the
    /// player uses the codes as indices.
    std::vector<int> keys;
  };
  /// From the snapshot of sys_show_screen call `frame` on, joystick 0 is in
  /// this state.
  struct JoyLine {
    int64_t frame;  ///< the call of sys_show_screen, from 1
    JoyFrame joy;   ///< the joystick's state
  };
  std::vector<KeyLine> key_lines;  ///< the key lines, frames not decreasing
  std::vector<JoyLine> joy_lines;  ///< the joystick lines, frames not decreasing
};

/// Reads a script from its text.
///
/// \param text   the whole script
/// \param out    receives the script (cleared first, also on failure)
/// \param error  receives, on failure, a message naming the line: "line 3:
///               key codes are 0..255", "line 1: the first line must hold the
///               seed", "the script is empty: ...", ...
/// \return true when the whole text is a valid script
/// \par Example
/// \code
/// InputScript script;
/// std::string error;
/// if (!input_script_parse(text, script, error)) std::fprintf(stderr, "%s\n", error.c_str());
/// \endcode
bool input_script_parse(const std::string& text, InputScript& out, std::string& error);
/// Writes a script as text: the seed line, then the key and joystick lines
/// merged by frame (a key line first when both have the same frame). The
/// joystick's axes are written with 17 significant digits, so
/// input_script_parse reads back the same values.
///
/// \param script  the script
/// \return the text, each line ending with `"\n"`
std::string input_script_format(const InputScript& script);

/// Plays a script frame by frame: the keys and the joystick state it gives for
/// each call of sys_show_screen. Before the first line of a kind, no key is
/// down and the joystick rests (all zero).
class InputScriptPlayer {
 public:
  /// A player at the start of a script.
  ///
  /// \param script  the script; it is not copied and must outlive the player
  explicit InputScriptPlayer(const InputScript& script) : script_(script) {}
  /// Moves on to the state from the snapshot of sys_show_screen call `frame`
  /// on: every line up to that frame takes effect.
  ///
  /// \param frame  the call of sys_show_screen, from 1; it must not go
  ///               backwards between calls (an earlier frame changes nothing)
  void advance_to(int64_t frame);
  /// The keys down.
  ///
  /// \return 256 bytes, indexed by key code: 1 when the key is down, else 0
  const uint8_t* keys() const { return keys_; }
  /// The joystick's state.
  ///
  /// \return the state of the last joystick line that took effect
  const JoyFrame& joy() const { return joy_; }
  /// Whether the script has any joystick line.
  ///
  /// \return true when it does
  bool has_joystick() const { return !script_.joy_lines.empty(); }

 private:
  const InputScript& script_;
  size_t next_key_ = 0, next_joy_ = 0;
  uint8_t keys_[256] = {};
  JoyFrame joy_;
};

/// Collects a script while a program runs: one line whenever the keys or the
/// joystick change.
class InputScriptRecorder {
 public:
  /// An empty recording.
  ///
  /// \param seed  the seed the run was started with; it becomes the script's
  ///              first line
  explicit InputScriptRecorder(uint32_t seed) { script_.seed = seed; }
  /// Notes the input of one frame. The first call, and every call whose keys
  /// differ from the last ones noted, adds a key line; likewise for the
  /// joystick, whose first line comes with the first non-null state.
  ///
  /// \param frame  the call of sys_show_screen, from 1, not decreasing
  /// \param keys   256 bytes indexed by key code, non-zero for a key down
  /// \param joy    joystick 0's state, or null when there is no joystick
  ///               (then no joystick line is added)
  void frame(int64_t frame, const uint8_t keys[256], const JoyFrame* joy);
  /// The script recorded so far.
  ///
  /// \return the script; input_script_format writes it as text
  const InputScript& script() const { return script_; }

 private:
  InputScript script_;
  uint8_t last_keys_[256] = {};
  bool have_keys_ = false;
  JoyFrame last_joy_;
  bool have_joy_ = false;
};

/// @}
