// The packer's file access: whole regular files read, the output written
// through a file beside it, entries extracted into a folder. One
// implementation per system, chosen when the build is configured
// (file_access_posix.cpp; file_access_std.cpp, standard C++ alone, elsewhere).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pack {

// Reads a regular file whole, at most `limit` bytes (more is refused, saying
// `limit_reason`). Only a regular file is opened: a named pipe would wait for
// a writer for ever, a device may never end. `mode` receives the file's
// permission bits (0 where the system has none). False with the reason in
// `error`, which names the path.
bool read_regular_file(const std::string& path, int64_t limit, const char* limit_reason, std::string& out,
                       unsigned& mode, std::string& error);

// Writes the first `head_len` bytes of `head`, then `tail`, to `path` through
// a temporary file beside it and a rename, so `path` may be the input and a
// failed write leaves any old file there as it was. `mode`: the permission
// bits of the new file, where the system has them.
bool write_output(const std::string& path, const std::string& head, size_t head_len, const std::string& tail,
                  unsigned mode, std::string& error);

// The folder extracted entries go into.
struct OutputFolder {
  std::string path;
  intptr_t handle = -1;  // the open folder where the system can hold one
};
// Makes the folder when missing and opens it; false with the reason.
bool open_output_folder(const std::string& dir, OutputFolder& folder, std::string& error);
// Writes one extracted file into the folder: a new file of a fresh name,
// created exclusively, renamed over `name` once it is complete. What had that
// name before (a link, a named pipe) is replaced, never written through or
// waited on; a failed write leaves no file behind.
bool write_extracted(const OutputFolder& folder, const std::string& name, const std::string& data, std::string& error);
void close_output_folder(OutputFolder& folder);

}  // namespace pack
