// How paths are written on a system, where the engine's own "/" convention
// (a "\" in a program's file name is taken as "/") does not settle it: what
// makes a path absolute. A plain rule, so each system's rules can be checked
// on any system.
#pragma once
#include <string_view>

struct PlatformPathRules {
  // A drive letter and ":" ("C:\games", "c:/games") starts an absolute path,
  // and so does "\" ("\games" on the working drive, "\\server\share").
  bool drive_letters = false;
};
constexpr PlatformPathRules kPosixPathRules{false};
constexpr PlatformPathRules kWindowsPathRules{true};

// The rules of the system the program runs on.
PlatformPathRules platform_path_rules();

// Whether `path` names its file without the working folder: it starts with
// "/" on every system; under drive-letter rules also with "\" or with a
// letter and ":" (with "C:games", which names a folder of drive C's own
// working folder, nothing else can be put in front either).
constexpr bool platform_path_is_absolute(std::string_view path, PlatformPathRules rules) {
  if (path.empty()) return false;
  if (path[0] == '/') return true;
  if (!rules.drive_letters) return false;
  if (path[0] == '\\') return true;
  const char d = path[0];
  return path.size() >= 2 && path[1] == ':' && ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'));
}
