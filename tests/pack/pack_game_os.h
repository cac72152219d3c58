// The packed game's tests: what depends on the system, in
// tests/pack/<system>/test_pack_game_<system>.cpp.
#pragma once
#include <optional>
#include <string>

#include "tests/common/read_file.h"
#include "tests/common/test_os.h"

// The packed game's bytes (read once).
inline const std::string& packed_bytes() {
  static const std::string bytes = read_file(testos::native_path(SKORVANE_PACKED_EXE));
  return bytes;
}

// Whether only the owner may enter the folder (mode 0700): nothing where
// folders carry no such mode (Windows).
std::optional<bool> private_dir(const std::string& path);
