// What a test's own set-up needs from the operating system - scratch
// folders, the environment, starting and stopping programs, counting open
// handles - behind one interface, implemented per system in
// tests/common/posix/test_os.cpp and tests/common/win32/test_os.cpp (the
// build picks one). Paths use "/".
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testos {

// A new, empty folder `prefix` + random characters under the temporary
// folder ($TMPDIR when set, else the system's); "" when it cannot be made.
std::string make_temp_dir(const std::string& prefix);
// The scratch folder of the running test: a new one (as make_temp_dir), or in
// a death test that runs in a process of its own, the one its parent test made.
std::string test_scratch_dir(const std::string& prefix);
// Removes the folder and everything in it (quietly; a missing folder is fine).
void remove_tree(const std::string& dir);

// The environment of this process (seen by the programs it starts).
void set_env(const std::string& name, const std::string& value);
void unset_env(const std::string& name);
int process_id();
// Makes `dir` the temporary folder of this process and the programs it starts
// (TMPDIR; on Windows TMP and TEMP too); "" puts back what the process
// started with.
void set_temp_dir_env(const std::string& dir);

// A path given at build time, made absolute while the working folder is still
// the one the test started in (the path a Windows build gets from the build
// machine is resolved on the drive the test started from).
std::string native_path(const std::string& path);

struct RunOptions {
  std::string cwd;                                         // "" = this process's working folder
  std::vector<std::pair<std::string, std::string>> env;    // set for the program only
  std::string output_file;                                 // standard output and error go here when set
};
// Runs a program and waits for it. Its exit code (128 + the signal when a
// POSIX signal ended it), or -1 when it could not be started.
int run(const std::vector<std::string>& argv, const RunOptions& options = {});

// A program running beside the test, its standard output read line by line
// through a pipe; stopped (killed) when the object goes.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool started() const { return started_; }
  // The next line of its output without the line end ("" at its end).
  std::string line();
  // Waits up to `seconds` for it to end: its exit code, or -1 on time-out.
  int wait(int seconds);
  void kill();

 private:
  bool started_ = false;
  intptr_t process_ = -1;  // a pid, or a process handle
  std::FILE* out_ = nullptr;
};

// The file descriptors (POSIX) or handles (Windows) this process holds; -1
// when the system cannot say (Wine does not count handles).
int open_handles();
// Resident memory of this process in MiB (0 when it cannot be read), and the
// most it has had so far in KiB.
double resident_mib();
int64_t peak_resident_kib();

// Raises this process's limit of open descriptors to `want` (no higher than
// the hard limit) and puts the old limit back when it goes. limit() is the
// limit in force: a large number where the system has no such limit.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(int want);
  ~OpenFileLimit();
  int64_t limit() const { return limit_; }

 private:
  int64_t limit_ = 0;
  uint64_t old_soft_ = 0, old_hard_ = 0;
  bool changed_ = false;
};

// Holds the file exclusively, as another program writing it would (flock on
// POSIX; on Windows opened without sharing and locked), until it goes.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  intptr_t handle_ = -1;
  bool held_ = false;
};

// The system's own message for a failed socket call: strerror(posix_errno) on
// POSIX, the system's text of the socket error `number` (10061, ...) on Windows.
std::string socket_error_message(int number, int posix_errno);

// A command line for the engine's program commands (split as a POSIX shell
// splits words) that copies file `from` to `to` with the system's own tool.
std::string copy_command(const std::string& from, const std::string& to);

// Makes a named pipe (FIFO) at `path`; false where the file system has none.
bool make_named_pipe(const std::string& path);

// Ends this process when it is still alive `seconds` from now (a test that
// would hang ends instead), unless the guard went before.
class AlarmGuard {
 public:
  explicit AlarmGuard(int seconds);
  ~AlarmGuard();
  AlarmGuard(const AlarmGuard&) = delete;
  AlarmGuard& operator=(const AlarmGuard&) = delete;
};

// What `write` writes to a stdio stream, as bytes (through a temporary file,
// so it works where there are no memory streams).
std::string capture_stream(const std::function<void(std::FILE*)>& write);

}  // namespace testos
