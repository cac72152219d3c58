// The packed game on Windows: the DLLs it imports, read from its PE import
// table, are all Windows' own (found in the system folder), so the one file
// runs on a machine without the engine, SDL or the MinGW run-time. The
// normal game, for contrast, imports the engine's DLL.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/pack/pack_game_os.h"

std::optional<bool> private_dir(const std::string&) { return std::nullopt; }

namespace {

template <typename T>
bool get(const std::string& f, uint64_t at, T& v) {
  if (at > f.size() || sizeof v > f.size() - at) return false;
  std::memcpy(&v, f.data() + at, sizeof v);
  return true;
}

// The names of the DLLs a 64-bit PE program imports (its import directory,
// the addresses mapped to file positions through the section table). False
// when the bytes are not such a program or the table points outside them.
bool read_imports(const std::string& f, std::vector<std::string>& dlls) {
  uint32_t pe = 0, signature = 0;
  uint16_t mz = 0, sections = 0, optional_size = 0, magic = 0;
  if (!get(f, 0, mz) || mz != 0x5A4D || !get(f, 0x3C, pe) || !get(f, pe, signature) || signature != 0x4550)
    return false;
  const uint64_t coff = pe + 4, opt = coff + 20;
  if (!get(f, coff + 2, sections) || !get(f, coff + 16, optional_size) || !get(f, opt, magic) || magic != 0x20B)
    return false;
  uint32_t directories = 0, import_rva = 0;
  if (!get(f, opt + 108, directories) || directories < 2 || !get(f, opt + 112 + 8, import_rva)) return false;
  struct Section {
    uint32_t rva, size, pos;
  };
  std::vector<Section> table;
  for (uint64_t i = 0, at = opt + optional_size; i < sections; ++i, at += 40) {
    uint32_t vsize = 0, rva = 0, raw_size = 0, raw_pos = 0;
    if (!get(f, at + 8, vsize) || !get(f, at + 12, rva) || !get(f, at + 16, raw_size) || !get(f, at + 20, raw_pos))
      return false;
    table.push_back({rva, std::max(vsize, raw_size), raw_pos});
  }
  auto position = [&](uint32_t rva, uint64_t& at) {
    for (const Section& s : table) {
      if (rva >= s.rva && rva - s.rva < s.size) {
        at = uint64_t{s.pos} + (rva - s.rva);
        return at < f.size();
      }
    }
    return false;
  };
  uint64_t at = 0;
  if (import_rva == 0) return true;  // imports nothing
  if (!position(import_rva, at)) return false;
  for (;; at += 20) {  // IMAGE_IMPORT_DESCRIPTOR, ended by one of zeros
    uint32_t lookup = 0, name_rva = 0, thunks = 0;
    if (!get(f, at, lookup) || !get(f, at + 12, name_rva) || !get(f, at + 16, thunks)) return false;
    if (lookup == 0 && name_rva == 0 && thunks == 0) return true;
    uint64_t name_at = 0;
    if (!position(name_rva, name_at)) return false;
    dlls.emplace_back(f.data() + name_at, strnlen(f.data() + name_at, f.size() - name_at));
  }
}

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

TEST(PackedGame, ImportsOnlyWindowsOwnLibraries) {
  std::vector<std::string> dlls;
  ASSERT_TRUE(read_imports(packed_bytes(), dlls)) << "no readable PE import table in " SKORVANE_PACKED_EXE;
  ASSERT_FALSE(dlls.empty());
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  bool kernel = false;
  for (const std::string& dll : dlls) {
    std::string lower = dll;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    kernel |= lower == "kernel32.dll";
    // Names a static build must not leave behind, whatever the system folder holds.
    for (const char* foreign : {"lib", "sdl2", "zlib", "tamblix"})
      EXPECT_NE(0u, lower.rfind(foreign, 0)) << dll << " is not a library of Windows";
    const std::wstring in_system = std::wstring(system, n) + L"\\" + wide(dll);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(in_system.c_str())) << dll << " is not in the system folder";
  }
  EXPECT_TRUE(kernel) << ::testing::PrintToString(dlls);

  // The normal game, for contrast, needs the engine's DLL.
  std::vector<std::string> normal;
  ASSERT_TRUE(read_imports(read_file(testos::native_path(SKORVANE_EXE)), normal));
  EXPECT_NE(std::find(normal.begin(), normal.end(), "libtamblix.dll"), normal.end())
      << ::testing::PrintToString(normal);
}
