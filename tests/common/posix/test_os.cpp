// The tests' system helpers on POSIX (tests/common/test_os.h).
#include "tests/common/test_os.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace testos {

// Provides the POSIX system helpers for tests: temporary directories and TMPDIR, child processes
// run to completion or read line by line through a pipe, counts of descriptors and memory read
// from /proc and getrusage, and scoped guards for the open-file limit, a flock lock and an alarm.
// Both run and Child start their program through exec_child, which exits the child with 127
// whenever a setup step or execvp fails, and exit_code_of turns each wait status into a
// shell-style code.
std::string make_temp_dir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp");
  if (tmpl.back() != '/') tmpl += '/';
  tmpl += prefix + "XXXXXX";
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

void remove_tree(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void set_env(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }
void unset_env(const std::string& name) { unsetenv(name.c_str()); }
void set_temp_dir_env(const std::string& dir) {
  // The first call captures TMPDIR as it then stood, copied with strdup so later setenv calls
  // cannot change it; an empty dir restores that value, or unsets TMPDIR if none was set.
  static const char* const kStart = [] {
    const char* t = std::getenv("TMPDIR");
    return t ? strdup(t) : nullptr;
  }();
  const char* value = dir.empty() ? kStart : dir.c_str();
  if (value) {
    setenv("TMPDIR", value, 1);
  } else {
    unsetenv("TMPDIR");
  }
}
int process_id() { return static_cast<int>(getpid()); }

std::string native_path(const std::string& path) { return path; }

namespace {

// In the child: the options, then the program; 127 when it cannot start.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const RunOptions& o) {
  // Runs in the forked child, so these variables never reach the calling process.
  for (const auto& [name, value] : o.env) setenv(name.c_str(), value.c_str(), 1);
  if (!o.output_file.empty()) {
    const int fd = open(o.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    // Both stdout and stderr go to the file, opened with truncation.
    dup2(fd, 2);
    close(fd);
  }
  if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(127);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int run(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) exec_child(argv, options);
  int status = 0;
  // Retries waitpid until it reports this child, so a failed call does not leave the status
  // unread.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return exit_code_of(status);
}

Child::Child(const std::vector<std::string>& argv) {
  int out[2];
  if (argv.empty() || pipe(out) != 0) return;
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  if (pid == 0) {
    // Only the child's stdout goes into the pipe; its stderr stays the parent's.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    exec_child(argv, RunOptions{});
  }
  close(out[1]);
  // Close-on-exec keeps children started later from inheriting the read end.
  fcntl(out[0], F_SETFD, FD_CLOEXEC);
  out_ = fdopen(out[0], "r");
  process_ = pid;
  started_ = true;
}

Child::~Child() {
  kill();
  if (out_) std::fclose(out_);
}

std::string Child::line() {
  char buf[512];
  if (!out_ || !std::fgets(buf, sizeof buf, out_)) return "";
  std::string s = buf;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

int Child::wait(int seconds) {
  if (process_ <= 0) return -1;
  // Polls every 10 ms, seconds * 100 times; on timeout it returns -1 and leaves the process
  // running for kill() or the destructor.
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    if (waitpid(static_cast<pid_t>(process_), &status, WNOHANG) == process_) {
      process_ = -1;
      return exit_code_of(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void Child::kill() {
  if (process_ <= 0) return;
  ::kill(static_cast<pid_t>(process_), SIGKILL);
  waitpid(static_cast<pid_t>(process_), nullptr, 0);
  process_ = -1;
}

int open_handles() {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

double resident_mib() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  // The second statm field is resident pages; for example 25600 pages of 4096 bytes give 100 MiB.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

int64_t peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kibibytes and never decreases.
  return usage.ru_maxrss;
}

OpenFileLimit::OpenFileLimit(int want) {
  rlimit rl{};
  getrlimit(RLIMIT_NOFILE, &rl);
  old_soft_ = rl.rlim_cur;
  old_hard_ = rl.rlim_max;
  // The soft limit is set to want but capped at the hard limit: want 64 with a hard limit of 4096
  // gives 64; limit_ then records what actually took effect.
  rl.rlim_cur = rl.rlim_max < static_cast<rlim_t>(want) ? rl.rlim_max : static_cast<rlim_t>(want);
  changed_ = setrlimit(RLIMIT_NOFILE, &rl) == 0;
  getrlimit(RLIMIT_NOFILE, &rl);
  limit_ = rl.rlim_cur == RLIM_INFINITY ? INT64_MAX : static_cast<int64_t>(rl.rlim_cur);
}

OpenFileLimit::~OpenFileLimit() {
  if (!changed_) return;
  const rlimit rl{static_cast<rlim_t>(old_soft_), static_cast<rlim_t>(old_hard_)};
  setrlimit(RLIMIT_NOFILE, &rl);
}

FileLock::FileLock(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  handle_ = fd;
  // No O_CREAT, so the file must already exist; flock blocks until the exclusive lock is granted.
  held_ = flock(fd, LOCK_EX) == 0;
}

FileLock::~FileLock() {
  if (handle_ < 0) return;
  flock(static_cast<int>(handle_), LOCK_UN);
  close(static_cast<int>(handle_));
}

std::string socket_error_message(int, int posix_errno) { return std::strerror(posix_errno); }

std::string copy_command(const std::string& from, const std::string& to) {
  // Each path is wrapped in single quotes for the shell.
  return "cp '" + from + "' '" + to + "'";
}

bool make_named_pipe(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

AlarmGuard::AlarmGuard(int seconds) { alarm(static_cast<unsigned>(seconds)); }
AlarmGuard::~AlarmGuard() { alarm(0); }

std::string capture_stream(const std::function<void(std::FILE*)>& write) {
  std::FILE* f = std::tmpfile();
  if (!f) return std::string();
  write(f);
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

}  // namespace testos
