// Desktop services: the user's own handler for a document, a console window
// for the standard streams, and the system's file dialogs. The system
// commands keep what they mean (the log, the error codes, what happens at
// the program's end); these do the system's part only.
#pragma once
#include <string>
#include <vector>

// What a desktop service did.
struct PlatformDesktopResult {
  bool ok = false;     // it did what was asked
  int helper_pid = 0;  // a program it started and left running, for platform_reap_child_later; 0: none
  std::string error;   // why not, a line for the log (without its line break), when !ok
};

// Hands `name` (a file or an address) to the user's default handler for it,
// without waiting for the handler.
PlatformDesktopResult platform_open_document(const std::string& name);

// Connects standard input and output to a console window of their own when
// neither is a terminal; does nothing (and succeeds) when one is.
PlatformDesktopResult platform_open_console();

// One choice of a file dialog's filter: "Images" with {"*.png", "*.bmp"}.
struct PlatformFileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

// Whether a file dialog can be shown; `error` says why not.
bool platform_file_dialog_available(std::string& error);

// Shows the open (or save) file dialog, starting in the folder `dir`, and
// waits for the user. `chosen` is the chosen path with "/" separators, ""
// when the dialog was cancelled (which is no failure). A save dialog asks
// before it names an existing file; an open dialog names existing files only.
PlatformDesktopResult platform_file_dialog(bool open, const std::vector<PlatformFileFilter>& filters,
                                           const std::string& dir, std::string& chosen);
