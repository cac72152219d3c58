// The packer's file access in standard C++ alone, for systems without the
// POSIX calls (Windows). Paths are UTF-8; permission bits are not kept (the
// system has none to keep: any file may be run).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "file_access.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

fs::path path_of(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

const char* file_kind(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a named pipe";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

std::string text_of(const std::error_code& ec) { return ec ? ec.message() : std::string("cannot be written"); }

// Writes the pieces to a new file of a fresh name in `folder` (a random part,
// and nothing at the name when it was chosen), then renames it over
// `target`, which replaces whatever had that name (a link is replaced, not
// written through). A failed write leaves no file behind.
bool write_then_rename(const fs::path& folder, const std::string& stem, const fs::path& target,
                       const std::string& head, size_t head_len, const std::string& tail, std::string& error) {
  static unsigned counter = 0;
  std::random_device rd;
  const unsigned salt = rd();
  std::error_code ec;
  fs::path temp;
  for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
    char part[48];
    std::snprintf(part, sizeof part, "%08x-%u.part", salt, counter++);
    fs::path candidate = folder / path_of(stem + part);
    if (!fs::exists(fs::symlink_status(candidate, ec))) temp = candidate;
  }
  if (temp.empty()) {
    error = "cannot find a free name for a file beside it";
    return false;
  }
  bool ok;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create a file beside it";
      return false;
    }
    out.write(head.data(), static_cast<std::streamsize>(head_len));
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    out.close();
    ok = !out.fail();
  }
  if (ok) {
    fs::rename(temp, target, ec);
    if (!ec) return true;
  }
  error = text_of(ec);
  fs::remove(temp, ec);
  return false;
}

}  // namespace

bool read_regular_file(const std::string& path, int64_t limit, const char* limit_reason, std::string& out,
                       unsigned& mode, std::string& error) {
  out.clear();
  mode = 0;
  const fs::path p = path_of(path);
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st)) {
    error = path + ": " + (ec ? ec.message() : std::string("No such file or directory"));
    return false;
  }
  if (!fs::is_regular_file(st)) {
    error = path + ": not a regular file (" + file_kind(st.type()) + ")";
    return false;
  }
  const auto too_large = [&]() {
    error = path + ": larger than " + std::to_string(limit) + " bytes; " + limit_reason;
    return false;
  };
  const uintmax_t size = fs::file_size(p, ec);
  if (!ec && size > static_cast<uintmax_t>(limit)) return too_large();
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  if (!ec) out.reserve(static_cast<size_t>(size));
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    out.append(buf, static_cast<size_t>(in.gcount()));
    if (static_cast<int64_t>(out.size()) > limit) return too_large();  // it grew while being read
  }
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  return true;
}

bool write_output(const std::string& path, const std::string& head, size_t head_len, const std::string& tail,
                  unsigned, std::string& error) {
  const fs::path target = path_of(path);
  const std::u8string name = target.filename().u8string();
  const std::string stem = std::string(name.begin(), name.end()) + ".pack";
  if (!write_then_rename(target.parent_path(), stem, target, head, head_len, tail, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool open_output_folder(const std::string& dir, OutputFolder& folder, std::string& error) {
  const fs::path p = path_of(dir);
  std::error_code ec;
  fs::create_directory(p, ec);
  if (ec || !fs::is_directory(p, ec)) {
    error = ec ? ec.message() : std::string("not a folder");
    return false;
  }
  folder.path = dir;
  folder.handle = -1;
  return true;
}

void close_output_folder(OutputFolder& folder) { folder.handle = -1; }

bool write_extracted(const OutputFolder& folder, const std::string& name, const std::string& data,
                     std::string& error) {
  const fs::path dir = path_of(folder.path);
  return write_then_rename(dir, ".pack-", dir / path_of(name), data, data.size(), std::string(), error);
}

}  // namespace pack
