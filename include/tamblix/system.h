/// \file
/// \brief Other programs, documents, the environment, a text console and the
/// file dialogs.
#pragma once
#include "tamblix/string.h"

/// \addtogroup system
/// @{

/// Starts another program, waiting for it or not.
///
/// The command line is split into words like a shell's simple command, but
/// never run through a shell: blanks separate words; single quotes keep their
/// text as it is; inside double quotes a backslash makes a following double
/// quote, backslash, dollar sign or back quote plain; outside quotes a
/// backslash makes the next character plain. Characters such as ; | & $ * ~
/// reach the program as plain text. A program named without a directory is
/// looked for in the running program's own folder first (so a helper shipped
/// beside the game starts by its bare name), then along PATH; the working
/// directory is not searched (name it as "./prog" to start a program from
/// there). Every file channel's buffered bytes are written first, so the
/// program sees them. Leaves a fullscreen mode first and gives the window the
/// focus back afterwards.
///
/// \param command         the command line, e.g. "convert in.png out.jpg"
/// \param wait            non-zero: wait until the program ends (the game
///                        stands still meanwhile); 0: return at once, and the
///                        program is reaped when it ends (by one shared thread;
///                        if no thread can start, at the next start of a
///                        program)
/// \param show            no effect here
/// \param[out] exit_code  with `wait`, the program's exit code (128 + the signal
///                        number for a program ended by a signal); otherwise 0
/// \return 1 when the program started, 0 when it could not (missing, not
///         executable, an empty line or an unterminated quote; a log line says
///         why)
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code double code; sys_shell_command("tar -cf saves.tar saves", 1, 0, code); \endcode
int sys_shell_command(const BasicString& command, int wait, int show, double& exit_code);

/// Ends the program as sys_end() does and starts another program once the
/// engine is torn down. Does not return.
///
/// \param command  the command line, split and looked up as for
///                 sys_shell_command(); the program is not waited for. A line
///                 that cannot be split (empty, an unterminated quote) ends
///                 the program without starting anything, with a log line.
/// \par Example
/// \code sys_shell_end("./launcher"); \endcode
void sys_shell_end(const BasicString& command);

/// Hands a file or an address to the desktop's default handler (xdg-open),
/// e.g. a web page to the browser.
///
/// While the quit keys are enabled (the default; no command turns them off),
/// the program ends as sys_end() does: the engine is torn down, the handler
/// starts, and the process exits; the call does not return. Otherwise the
/// handler starts at once and the program goes on. Every file channel's
/// buffered bytes are written first.
///
/// \param name  a file name or an address ("https://...", "manual.pdf")
/// \par Errors
/// None; a handler that cannot start writes a log line.
void sys_open_document(const BasicString& name);

/// Reads an environment variable, or lists them all.
///
/// \param name  the variable's name; "" lists every variable
/// \return The value ("" when the variable is not set); for an empty name
///         every entry as "NAME=value", each followed by "\n"
/// \par Example
/// \code BasicString home = sys_get_env("HOME"); \endcode
BasicString sys_get_env(const BasicString& name);

/// Sets or removes an environment variable.
///
/// The change holds for the program and the programs it starts afterwards.
///
/// \param name   the variable's name; not empty, without "=" or a zero byte
/// \param value  the new value; "" removes the variable (sys_get_env() then
///               gives "" and the listing has no entry for it)
/// \par Errors
/// A bad name: error 7 (TMX_ERR_OUT_OF_MEMORY) and a log line, nothing
/// changes. A value the system refuses: error 7. The error code is not cleared
/// first.
void sys_set_env(const BasicString& name, const BasicString& value);

/// Opens a text console for the standard input and output.
///
/// Without a terminal on standard input and output, opens a terminal window
/// (the first of x-terminal-emulator and xterm found) and connects standard
/// input and output to it, so `printf` and reading standard input work there;
/// with a terminal already there nothing changes.
///
/// \par Errors
/// None; the error code is not changed. When no terminal program is found or
/// the console cannot be connected, a log line says so and nothing changes.
void sys_open_console();

/// Shows the desktop's file dialog and gives the file chosen.
///
/// Uses zenity, else kdialog. The dialog starts in the working directory,
/// which is kept whatever folder the user visits. The program waits until
/// the dialog closes; a fullscreen window is hidden meanwhile.
///
/// \param open    non-zero: the open dialog; 0: the save dialog (which asks
///                before overwriting)
/// \param filter  "description|patterns|description|patterns...", patterns
///                separated by ";" (e.g. "Images|*.png;*.bmp|All files|*");
///                "" shows every file
/// \return The chosen file's full name with "/" separators, or "NO_FILE" when
///         the dialog was cancelled or no dialog program exists (a log line
///         says so)
/// \par Example
/// \code BasicString f = sys_file_dialog(1, "Levels|*.lvl|All files|*"); \endcode
BasicString sys_file_dialog(int open, const BasicString& filter);

/// @}
