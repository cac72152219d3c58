// Desktop services on a Linux desktop: xdg-open for documents, a terminal
// program relaying two named pipes for the console, zenity or kdialog for
// the file dialogs.
#include "platform/desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/child_process.h"
#include "platform/posix/desktop_commands.h"
#include "platform/process_info.h"

namespace {

// Starts the words; the result carries the pid, or the log line of a failed
// start.
PlatformDesktopResult start(const std::vector<std::string>& words, int* output = nullptr) {
  PlatformDesktopResult r;
  std::string why;
  const int pid = platform_spawn(words, output, &why);
  if (pid < 0) {
    r.error = "cannot start " + words[0] + ": " + why;
    return r;
  }
  r.ok = true;
  r.helper_pid = pid;
  return r;
}

// The two named pipes that a console window reads and writes, made in a
// private directory (mode 0700) under the temporary directory; `out_pipe` is
// what the console shows, `in_pipe` what it types.
bool make_console_pipes(std::string& dir, std::string& out_pipe, std::string& in_pipe) {
  std::string templ = platform_temp_dir() + "tamblix-console-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return false;
  dir = buf.data();
  out_pipe = dir + "/out";
  in_pipe = dir + "/in";
  if (mkfifo(out_pipe.c_str(), 0600) != 0 || mkfifo(in_pipe.c_str(), 0600) != 0) {
    unlink(out_pipe.c_str());
    unlink(in_pipe.c_str());
    rmdir(dir.c_str());
    return false;
  }
  return true;
}

// Connects standard input and output to the two pipes.
bool attach_stdio(const std::string& out_pipe, const std::string& in_pipe) {
  // Opened for reading and writing, so neither open waits for the console
  // to open its end.
  int out = open(out_pipe.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  int in = open(in_pipe.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (out < 0 || in < 0) {
    if (out >= 0) close(out);
    if (in >= 0) close(in);
    return false;
  }
  std::fflush(stdout);
  bool ok = dup2(out, 1) == 1 && dup2(in, 0) == 0;
  close(out);
  close(in);
  std::clearerr(stdin);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return ok;
}

// The dialog program: zenity, else kdialog; "" when neither is there.
std::string dialog_program() {
  std::string program = platform_find_program("zenity");
  if (program.empty()) program = platform_find_program("kdialog");
  return program;
}

}  // namespace

PlatformDesktopResult platform_open_document(const std::string& name) { return start({"xdg-open", name}); }

PlatformDesktopResult platform_open_console() {
  PlatformDesktopResult r;
  if (platform_stdio_has_terminal()) {
    r.ok = true;
    return r;
  }
  std::string terminal;
  for (const char* candidate : {"x-terminal-emulator", "xterm"}) {
    terminal = platform_find_program(candidate);
    if (!terminal.empty()) break;
  }
  if (terminal.empty()) {
    r.error = "no terminal program for the console";
    return r;
  }
  std::string dir, out_pipe, in_pipe;
  if (!make_console_pipes(dir, out_pipe, in_pipe)) {
    r.error = "cannot make the console pipes";
    return r;
  }
  // The terminal shows what the program writes and hands it what is typed;
  // the relay is a fixed script of ours with the pipe names as arguments.
  r = start({terminal, "-e", "/bin/sh", "-c", "cat \"$1\" & exec cat > \"$2\"", "tamblix-console", out_pipe, in_pipe});
  if (!r.ok) return r;
  if (!attach_stdio(out_pipe, in_pipe)) {
    r.ok = false;
    r.error = "cannot attach the console";
  }
  return r;
}

std::vector<std::string> platform_file_dialog_command(const std::string& program, bool open,
                                                      const std::vector<PlatformFileFilter>& filters,
                                                      const std::string& dir) {
  auto joined = [](const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& p : patterns) text += (text.empty() ? "" : " ") + p;
    return text;
  };
  std::vector<std::string> words;
  if (program.find("kdialog") != std::string::npos) {
    words = {program, open ? "--getopenfilename" : "--getsavefilename", dir + "/"};
    std::string spec;
    for (const PlatformFileFilter& f : filters) {
      if (!spec.empty()) spec += '\n';
      spec += joined(f.patterns) + "|" + f.description;
    }
    if (!spec.empty()) words.push_back(spec);
    return words;
  }
  words = {program, "--file-selection", "--filename=" + dir + "/"};
  if (!open) {
    words.push_back("--save");
    words.push_back("--confirm-overwrite");
  }
  for (const PlatformFileFilter& f : filters) words.push_back("--file-filter=" + f.description + " | " + joined(f.patterns));
  return words;
}

bool platform_file_dialog_available(std::string& error) {
  if (!dialog_program().empty()) return true;
  error = "no file dialog program (zenity, kdialog)";
  return false;
}

PlatformDesktopResult platform_file_dialog(bool open, const std::vector<PlatformFileFilter>& filters,
                                           const std::string& dir, std::string& chosen) {
  chosen.clear();
  const std::string program = dialog_program();
  if (program.empty()) {
    PlatformDesktopResult r;
    r.error = "no file dialog program (zenity, kdialog)";
    return r;
  }
  int output = -1;
  PlatformDesktopResult r = start(platform_file_dialog_command(program, open, filters, dir), &output);
  if (!r.ok) return r;
  platform_read_all(output, chosen);
  platform_close_fd(output);
  const int code = platform_wait_child(r.helper_pid);
  r.helper_pid = 0;  // waited for
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  // Cancelled (or closed): no file, and no failure.
  if (code != 0) chosen.clear();
  return r;
}
