// The packed game on POSIX systems: its ELF dynamic section, and folder modes.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/pack/pack_game_os.h"

std::optional<bool> private_dir(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return (st.st_mode & 0777) == 0700;
}

namespace {

// The dynamic section of a 64-bit ELF program: the libraries it needs
// (DT_NEEDED) and its search paths (DT_RUNPATH, DT_RPATH), read from the
// section headers. False when the bytes are not such a program.
struct DynamicInfo {
  std::vector<std::string> needed, paths;
};
bool read_dynamic(const std::string& f, DynamicInfo& info) {
  auto fits = [&](uint64_t at, uint64_t n) { return at <= f.size() && n <= f.size() - at; };
  Elf64_Ehdr eh;
  if (!fits(0, sizeof eh)) return false;
  std::memcpy(&eh, f.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return false;
  if (eh.e_shentsize != sizeof(Elf64_Shdr)) return false;
  auto section = [&](uint64_t i, Elf64_Shdr& sh) {
    if (i >= eh.e_shnum || !fits(eh.e_shoff + i * sizeof sh, sizeof sh)) return false;
    std::memcpy(&sh, f.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
    return fits(sh.sh_offset, sh.sh_size);
  };
  bool found = false;
  for (uint64_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr dyn, str;
    if (!section(i, dyn) || dyn.sh_type != SHT_DYNAMIC || !section(dyn.sh_link, str)) continue;
    found = true;
    auto text = [&](uint64_t at) {
      if (at >= str.sh_size) return std::string("?");
      const char* p = f.data() + str.sh_offset + at;
      return std::string(p, strnlen(p, str.sh_size - at));
    };
    for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dyn.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, f.data() + dyn.sh_offset + at, sizeof d);
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == DT_NEEDED) info.needed.push_back(text(d.d_un.d_val));
      if (d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH) info.paths.push_back(text(d.d_un.d_val));
    }
  }
  return found;
}

}  // namespace

// The packed game is one file: it names no search path (nothing points into
// the build tree) and needs no engine library; the system libraries it does
// need are loaded from their usual places. The normal game, for contrast,
// needs the engine's shared library.
TEST(PackedGame, IsOneFileWithoutEngineLibraryOrSearchPath) {
  DynamicInfo packed, normal;
  ASSERT_TRUE(read_dynamic(packed_bytes(), packed)) << "no dynamic section in " SKORVANE_PACKED_EXE;
  ASSERT_TRUE(read_dynamic(read_file(SKORVANE_EXE), normal));
  auto needs = [](const DynamicInfo& d, const std::string& part) {
    for (const std::string& n : d.needed)
      if (n.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(needs(packed, "tamblix")) << ::testing::PrintToString(packed.needed);
  EXPECT_TRUE(packed.paths.empty()) << ::testing::PrintToString(packed.paths);
  EXPECT_TRUE(needs(packed, "libSDL2")) << ::testing::PrintToString(packed.needed);
  EXPECT_TRUE(needs(normal, "tamblix")) << ::testing::PrintToString(normal.needed);
}
