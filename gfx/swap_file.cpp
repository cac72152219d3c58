// The texture swap file: every slot's pixels out to a temporary file and back.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "gfx/context.h"
#include "gfx/grab.h"
#include "gfx/swap_file.h"
#include "gfx/texture_store.h"
#include "platform/process_info.h"
#include "tamblix/errors.h"
#include "tamblix/gfx.h"

// The name is built once and kept in a function-local static, so saving, restoring and removing
// all use the same path for the rest of the process.
const std::string& gfx_swap_file_name() {
  static std::string name;
  if (name.empty()) {
    // The platform always names a temporary folder; were it ever without
    // one, the file would go to the working folder.
    std::string dir = platform_temp_dir();
    for (char& ch : dir)
      if (ch == '\\') ch = '/';
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // A random number plus a per-instance value (the address of this name).
    std::random_device rd;
    // Unsigned addition wraps on overflow, so any sum still gives a valid name.
    const unsigned number = unsigned(rd()) + unsigned(reinterpret_cast<uintptr_t>(&name) >> 4);
    char buf[64];
    std::snprintf(buf, sizeof buf, "tmxtxs%x.bin", number);
    name = dir + buf;
  }
  return name;
}

namespace {

void remove_swap_file() {
  // A file, or an empty directory of that name.
  std::error_code ec;
  // The error_code overload reports a missing file through ec instead of throwing, and the result
  // is ignored.
  std::filesystem::remove(gfx_swap_file_name(), ec);
}

void put_le32(std::FILE* f, int32_t v) {
  // Bytes go least significant first, so the layout does not depend on the host's byte order:
  // 0x01020304 is written as 04 03 02 01.
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

bool get_le32(std::FILE* f, int32_t& v) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  return true;
}

}  // namespace

bool gfx_save_textures() {
  if (!g_gfx) return false;
  const std::string& name = gfx_swap_file_name();
  std::string line = "move textures from mem to temp file\n   \"" + name + "\"\n";
  log_append(line.c_str());
  remove_swap_file();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  ImageBuffer img;
  bool ok = true;
  // Each record is slot, width, height, then width*height 4-byte pixels. Slots with no width, or
  // whose pixels cannot be read, write no record, and the last slot is never saved.
  for (int slot = 0; slot < kSlotCount - 1; ++slot) {
    if (g_gfx->slots[slot].width < 1) continue;
    if (!gfx_read_sprite_pixels(slot, img)) continue;
    put_le32(f, slot);
    put_le32(f, img.width);
    put_le32(f, img.height);
    // A short write marks the save as failed, but the remaining slots are still written.
    if (std::fwrite(img.pixels, 4, size_t(img.width) * img.height, f) != size_t(img.width) * img.height) ok = false;
  }
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

bool gfx_restore_textures() {
  if (!g_gfx) return false;
  log_append("restoring textures from temp file\n");
  const std::string& name = gfx_swap_file_name();
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  ImageBuffer img;
  bool ok = true;
  int32_t slot, w, h;
  while (get_le32(f, slot)) {
    // A truncated header, an invalid slot or a failed resize stops the restore, but slots already
    // uploaded stay uploaded.
    if (!get_le32(f, w) || !get_le32(f, h) || !gfx_valid_slot(slot) || !img.resize(w, h)) {
      ok = false;
      break;
    }
    if (std::fread(img.pixels, 4, size_t(w) * h, f) != size_t(w) * h) {
      ok = false;
      break;
    }
    img.hasOwnAlpha = true;
    gfx_upload_sprite(slot, img, false);
  }
  std::fclose(f);
  // The file is deleted even after a failed restore, so a damaged file is never read twice.
  remove_swap_file();
  return ok;
}

// A flag of 0 saves and any other value restores. Both results are discarded, so the return value
// is always 0.
int gfx_swap_textures(int flag) {
  if (flag == 0)
    gfx_save_textures();
  else
    gfx_restore_textures();
  return 0;
}

void gfx_swap_file_remove() { remove_swap_file(); }
