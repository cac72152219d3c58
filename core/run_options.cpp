/*
 * Reads and writes input scripts and parses the engine's command-line run options. A script holds
 * a seed, then key lines and joystick lines, each kept in its own frame-ordered list.
 * input_script_parse builds a script from text, and input_script_format writes it back in the same
 * grammar. InputScriptRecorder builds a script from per-frame device snapshots, and
 * InputScriptPlayer walks one forward to give the held keys and joystick for a frame.
 * core_run_options_parse fills RunOptions from argv and checks options against each other only
 * after it has seen every argument.
 */
#include "core/run_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Base-10 whole number. Returns false on empty text, on trailing characters such as "12x", or on a
// value outside long long, because strtoll then sets ERANGE.
bool parse_int64(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

// Same rules for a real number. NaN is refused by the v == v test, since NaN never equals itself;
// infinities pass and are left to the caller's range checks.
bool parse_real(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !(v == v)) return false;
  out = v;
  return true;
}

// Text: anything but the control bytes, of which only tab, carriage return
// and line feed belong in a script (a NUL would end a number early).
bool is_text_byte(unsigned char c) { return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r' || c == '\n'; }

std::string line_error(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

// out is reset first, so on failure it holds what was parsed before the bad line, and error names
// that line counted from 1. Blank lines and lines whose first word starts with # are skipped
// anywhere. Key lines and joystick lines keep separate frame checks, so they may interleave and
// may repeat a frame.
bool input_script_parse(const std::string& text, InputScript& out, std::string& error) {
  out = InputScript{};
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  bool have_seed = false;
  int64_t last_key_frame = 0, last_joy_frame = 0;
  while (std::getline(in, line)) {
    ++line_no;
    // Checked before the trailing carriage return is dropped, so CRLF text passes, while any other
    // control byte is reported by its hex code.
    for (unsigned char c : line) {
      if (!is_text_byte(c)) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", c);
        error = line_error(line_no, std::string("a byte that is not text (") + code + ")");
        return false;
      }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty() || w[0][0] == '#') continue;
    if (!have_seed) {
      int64_t seed;
      // The seed is accepted in INT32_MIN..UINT32_MAX and stored modulo 2^32, so -1 and 4294967295
      // give the same seed.
      if (w.size() != 1 || !parse_int64(w[0], seed) || seed < INT32_MIN || seed > UINT32_MAX) {
        error = line_error(line_no, "the first line must hold the seed");
        return false;
      }
      out.seed = static_cast<uint32_t>(seed);
      have_seed = true;
      continue;
    }
    int64_t frame;
    if (!parse_int64(w[0], frame) || frame < 1) {
      error = line_error(line_no, "a line must start with a frame number of 1 or more");
      return false;
    }
    if (w.size() >= 2 && w[1] == "joy") {
      // The words are frame, "joy", x, y, hat x and hat y; any further words are button numbers.
      if (w.size() < 6) {
        error = line_error(line_no, "a joystick line needs x, y, hat x and hat y");
        return false;
      }
      if (frame < last_joy_frame) {
        error = line_error(line_no, "frame numbers must not go backwards");
        return false;
      }
      JoyFrame j;
      int64_t hx, hy;
      // Axes are reals in [-1, 1] and hats are whole numbers in -1..1. These range tests also
      // reject the infinities that parse_real let through.
      if (!parse_real(w[2], j.x) || !parse_real(w[3], j.y) || j.x < -1 || j.x > 1 || j.y < -1 ||
          j.y > 1 || !parse_int64(w[4], hx) || !parse_int64(w[5], hy) || hx < -1 || hx > 1 ||
          hy < -1 || hy > 1) {
        error = line_error(line_no, "joystick values out of range");
        return false;
      }
      j.hat_x = static_cast<int>(hx);
      j.hat_y = static_cast<int>(hy);
      for (size_t i = 6; i < w.size(); ++i) {
        int64_t b;
        if (!parse_int64(w[i], b) || b < 0 || b > 31) {
          error = line_error(line_no, "joystick buttons are 0..31");
          return false;
        }
        // Each button number sets its bit, so a repeated number changes nothing: "7 joy 0 0 0 0 1
        // 3" gives buttons 2 + 8 = 10.
        j.buttons |= 1u << b;
      }
      out.joy_lines.push_back({frame, j});
      last_joy_frame = frame;
      continue;
    }
    if (frame < last_key_frame) {
      error = line_error(line_no, "frame numbers must not go backwards");
      return false;
    }
    // A line holding only a frame number gives an empty key list, which the player turns into all
    // keys released from that frame.
    InputScript::KeyLine kl{frame, {}};
    for (size_t i = 1; i < w.size(); ++i) {
      int64_t k;
      if (!parse_int64(w[i], k) || k < 0 || k > 255) {
        error = line_error(line_no, "key codes are 0..255");
        return false;
      }
      kl.keys.push_back(static_cast<int>(k));
    }
    out.key_lines.push_back(std::move(kl));
    last_key_frame = frame;
  }
  if (!have_seed) {
    error = "the script is empty: the first line must hold the seed";
    return false;
  }
  return true;
}

// Writes the seed, then merges the two lists by frame, taking keys first on a tie, so the text
// parses back to the same lists. Key frames 1 and 5 with joystick frame 5 come out as key 1, key
// 5, joy 5.
std::string input_script_format(const InputScript& script) {
  std::ostringstream out;
  out << script.seed << "\n";
  size_t k = 0, j = 0;
  while (k < script.key_lines.size() || j < script.joy_lines.size()) {
    bool take_key = j >= script.joy_lines.size() ||
                    (k < script.key_lines.size() && script.key_lines[k].frame <= script.joy_lines[j].frame);
    if (take_key) {
      const auto& l = script.key_lines[k++];
      out << l.frame;
      for (int key : l.keys) out << ' ' << key;
      out << "\n";
    } else {
      const auto& l = script.joy_lines[j++];
      char nums[64];
      out << l.frame << " joy";
      // %.17g prints enough digits for strtod to restore each double exactly.
      std::snprintf(nums, sizeof nums, " %.17g %.17g %d %d", l.joy.x, l.joy.y, l.joy.hat_x, l.joy.hat_y);
      out << nums;
      for (int b = 0; b < 32; ++b)
        if (l.joy.buttons & (1u << b)) out << ' ' << b;
      out << "\n";
    }
  }
  return out.str();
}

// Applies every line due by frame. The indices only move forward, so an earlier frame does not
// rewind. Each key line replaces the whole key table, so when several lines fall due at once the
// last one wins.
void InputScriptPlayer::advance_to(int64_t frame) {
  while (next_key_ < script_.key_lines.size() && script_.key_lines[next_key_].frame <= frame) {
    std::memset(keys_, 0, sizeof keys_);
    for (int k : script_.key_lines[next_key_].keys) keys_[k] = 1;
    ++next_key_;
  }
  while (next_joy_ < script_.joy_lines.size() && script_.joy_lines[next_joy_].frame <= frame) {
    joy_ = script_.joy_lines[next_joy_].joy;
    ++next_joy_;
  }
}

// Records changes only. The first call always writes a key line; later calls write one only when
// the 256-byte snapshot differs from the last one written. A null joy writes nothing and keeps the
// last joystick value for the next comparison.
void InputScriptRecorder::frame(int64_t frame, const uint8_t keys[256], const JoyFrame* joy) {
  if (!have_keys_ || std::memcmp(keys, last_keys_, sizeof last_keys_) != 0) {
    InputScript::KeyLine l{frame, {}};
    for (int k = 0; k < 256; ++k)
      if (keys[k]) l.keys.push_back(k);
    script_.key_lines.push_back(std::move(l));
    std::memcpy(last_keys_, keys, sizeof last_keys_);
    have_keys_ = true;
  }
  if (joy && (!have_joy_ || !(*joy == last_joy_))) {
    script_.joy_lines.push_back({frame, *joy});
    last_joy_ = *joy;
    have_joy_ = true;
  }
}

// Arguments after "--" are never examined. The value lambda consumes the next argument and rejects
// a missing or empty one. Unrecognised words, single-dash ones included, are left to the program;
// a "--name" word is refused only when the program reads no options of its own.
bool core_run_options_parse(int argc, char** argv, RunOptions& out, std::string& error, bool program_reads_options) {
  out = RunOptions{};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    if (a == "--") break;  // the rest is the program's
    auto value = [&](std::string& dst) -> bool {
      if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
        error = a + " needs a value";
        return false;
      }
      dst = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--fast") {
      out.fast = true;
    } else if (a == "--seed") {
      int64_t s;
      if (!value(v)) return false;
      if (!parse_int64(v, s) || s < INT32_MIN || s > UINT32_MAX) {
        error = "--seed needs a whole number";
        return false;
      }
      out.seed = static_cast<uint32_t>(s);
      out.seed_given = true;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!parse_int64(v, out.frames) || out.frames < 1) {
        error = "--frames needs a whole number of 1 or more";
        return false;
      }
    } else if (a == "--record") {
      if (!value(out.record_path)) return false;
    } else if (a == "--replay") {
      if (!value(out.replay_path)) return false;
    } else if (a == "--screenshot") {
      if (!value(out.screenshot_path)) return false;
    } else if (a == "--screenshot-at") {
      if (!value(v)) return false;
      size_t start = 0;
      // Looping while start <= size still parses the empty field after a trailing comma, so "3,,"
      // and "3," fail. For "10,3" the fields are "10" and then "3"; start then becomes 5 and the
      // loop ends.
      while (start <= v.size()) {
        const size_t comma = std::min(v.find(',', start), v.size());
        int64_t n;
        if (!parse_int64(v.substr(start, comma - start), n) || n < 1) {
          error = "--screenshot-at needs frame numbers of 1 or more, separated by commas";
          return false;
        }
        out.screenshot_frames.push_back(n);
        start = comma + 1;
      }
      // Sorted so the session can binary-search each frame. A repeated --screenshot-at adds to the
      // same list, and duplicates stay.
      std::sort(out.screenshot_frames.begin(), out.screenshot_frames.end());
    } else if (a == "--state-out") {
      if (!value(out.state_out_path)) return false;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0 && !program_reads_options) {
      // A misspelt option would otherwise be dropped without a word.
      error = "unknown option " + a;
      return false;
    }
    // Anything else belongs to the program.
  }
  if (!out.screenshot_frames.empty() && out.screenshot_path.empty()) {
    error = "--screenshot-at needs --screenshot FILE";
    return false;
  }
  if (!out.record_path.empty() && !out.replay_path.empty()) {
    error = "--record and --replay cannot be used together";
    return false;
  }
  return true;
}

// Inserts "-N" before the extension of the last path part; a dot in a folder name does not count.
// With n = 12, "out/shot.png" gives "out/shot-12.png" and "run.d/shot" gives "run.d/shot-12".
std::string core_screenshot_frame_path(const std::string& path, int64_t n) {
  const size_t slash = path.find_last_of("/\\");
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

const char* core_run_options_help() {
  return "Engine options:\n"
         "  --seed N          seed the random generator with N instead of the start-up clock\n"
         "  --frames N        end the program after the N-th frame (call of sys_show_screen)\n"
         "  --record FILE     write the keys and joystick 0 of every frame to FILE\n"
         "  --replay FILE     play the input of FILE instead of the devices; the run is\n"
         "                    reproducible to the frame (the window focus is ignored)\n"
         "  --fast            no frame waiting (frame limiter and swap interval off)\n"
         "  --screenshot FILE write the last presented frame to FILE as a PNG at the end\n"
         "  --screenshot-at N,N,...\n"
         "                    also write the frames N (calls of sys_show_screen) to the\n"
         "                    screenshot FILE with -N before its extension\n"
         "  --state-out FILE  write the program's named values to FILE as JSON at the end\n"
         "  --help            this text\n"
         "  --                the arguments after it are the program's\n"
         "Relative FILE names are taken from the folder the program was started in.\n"
         "An unknown option starting with -- ends the program with exit code 2 (unless\n"
         "the program reads options of its own); an output that cannot be written\n"
         "ends it with exit code 3.\n";
}
