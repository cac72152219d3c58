// The disk driver's file, read as it grows.
#include "tests/audio/device_output.h"

#include <cstdio>
#include <filesystem>

namespace audiotest {

namespace {
// Empty before start and after stop, when the bytes read as none and the size as 0.
std::string g_file;
}

void device_output_start(const std::string& file) { g_file = file; }
void device_output_stop() { g_file.clear(); }

std::vector<uint8_t> device_output_bytes() {
  std::vector<uint8_t> bytes;
  // The file is reopened on each call, so bytes written since the last read are included.
  std::FILE* f = g_file.empty() ? nullptr : std::fopen(g_file.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

size_t device_output_size() {
  std::error_code ec;
  const auto n = std::filesystem::file_size(g_file, ec);
  // A missing file or an error gives 0 instead of throwing.
  return ec ? 0 : static_cast<size_t>(n);
}

}  // namespace audiotest
