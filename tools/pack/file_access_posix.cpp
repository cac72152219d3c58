// The packer's file access on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "file_access.h"

namespace pack {

namespace {

// Names the kind of a file that is not regular, for the error message.
const char* file_kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// The open does not block, and what it opened is checked again, so a pipe put
// in the file's place after the first look is refused too.
bool read_regular_file(const std::string& path, int64_t limit, const char* limit_reason, std::string& out,
                       unsigned& mode, std::string& error) {
  out.clear();
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is read as that file.
  if (stat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + ": not a regular file (" + file_kind(st.st_mode) + ")";
    return false;
  }
  // O_NOCTTY keeps a terminal from becoming the controlling terminal, and O_CLOEXEC keeps the
  // descriptor out of child processes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = path + ": not a regular file (" + file_kind(st.st_mode) + ")";
    return false;
  }
  // mode receives st_mode whole, file type bits included.
  mode = st.st_mode;
  const auto too_large = [&]() {
    close(fd);
    error = path + ": larger than " + std::to_string(limit) + " bytes; " + limit_reason;
    return false;
  };
  // The size fstat reports is checked before reserving, so an oversized file is refused without
  // allocating for it.
  if (st.st_size > limit) return too_large();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    // A read interrupted by a signal is retried; any other error stops the read.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (static_cast<int64_t>(out.size()) > limit) return too_large();  // it grew while being read
  }
  close(fd);
  return true;
}

namespace {

// write may take fewer bytes than asked, so it loops; a return of 0 counts as failure so the loop
// cannot spin.
bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

bool write_output(const std::string& path, const std::string& head, size_t head_len, const std::string& tail,
                  unsigned mode, std::string& error) {
  std::string tmpl = path + ".packXXXXXX";
  // mkstemp replaces the six X's, creates the file exclusively with mode 0600 and returns it open;
  // being in the same folder as path lets rename replace path in one step.
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) {
    error = path + ": cannot create a file beside it: " + std::strerror(errno);
    return false;
  }
  bool ok = write_all(fd, head.data(), head_len) && write_all(fd, tail.data(), tail.size());
  // fchmod then gives the new file the requested bits instead of mkstemp's 0600.
  ok = ok && fchmod(fd, static_cast<mode_t>(mode)) == 0;
  // close runs even when writing failed, and its own error counts, since a write error may surface
  // only at close.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmpl.c_str(), path.c_str()) != 0) {
    // errno may be 0 when write returned 0, and EIO is reported then.
    error = path + ": " + std::strerror(errno ? errno : EIO);
    unlink(tmpl.c_str());
    return false;
  }
  return true;
}

// Every entry goes into the folder opened here, whatever happens to its path
// meanwhile.
bool open_output_folder(const std::string& dir, OutputFolder& folder, std::string& error) {
  // An existing entry at dir is accepted here; if it is not a folder, the O_DIRECTORY open below
  // fails.
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    error = std::strerror(errno);
    return false;
  }
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  folder.path = dir;
  folder.handle = fd;
  return true;
}

void close_output_folder(OutputFolder& folder) {
  if (folder.handle >= 0) close(static_cast<int>(folder.handle));
  folder.handle = -1;
}

// A hard link to a file elsewhere or a symbolic link at the name is replaced
// by the rename, never written through.
bool write_extracted(const OutputFolder& folder, const std::string& name, const std::string& data,
                     std::string& error) {
  const int dir_fd = static_cast<int>(folder.handle);
  // The counter and process id make the names distinct; a name that exists anyway fails with
  // EEXIST under O_EXCL and the next number is tried, up to 100 times, while any other error stops
  // at once.
  static unsigned counter = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = ".pack-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".part";
    // With O_EXCL and O_NOFOLLOW, a link already at the temporary name is never opened; 0666 is
    // narrowed by the umask.
    fd = openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::string("cannot create a file in the folder: ") + std::strerror(errno);
    return false;
  }
  // errno is cleared so a failure that sets none, such as write returning 0, is reported as EIO.
  errno = 0;
  bool ok = write_all(fd, data.data(), data.size());
  ok = close(fd) == 0 && ok;
  // openat and renameat resolve names against the folder opened earlier, not against its path.
  if (ok && renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) == 0) return true;
  error = std::strerror(errno ? errno : EIO);
  // The partial temporary file is removed on any failure, including a failed rename.
  unlinkat(dir_fd, temp.c_str(), 0);
  return false;
}

}  // namespace pack
