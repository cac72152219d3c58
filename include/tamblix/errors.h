/// \file
/// \brief Error state, the error log, the debugger channel, the exit codes and the program's end.
///
/// Commands report failures through an error code, never through exceptions: a command that fails records a code
/// (g_error_state.code) and a line in the error log, and returns. Many commands clear the code first, so after
/// them the code tells whether that command failed. Only a few failures are fatal (an array index out of bounds,
/// a failed assertion, no memory for a string or an array, ...): those end the program in order with exit code 4.
#pragma once
#include <cstdint>

class BasicString;

/// \addtogroup runtime
/// @{

/// The last error and where it happened.
struct ErrorState {
  int32_t code;           ///< the last error code (see #TMX_ERR_NO_SUCH_FILE and the others); 0: none
  int32_t errorLine;      ///< currentLine when the code was recorded
  int32_t currentLine;    ///< advanced only by debug builds of a program; stays 0 otherwise
  int32_t currentModule;  ///< advanced only by debug builds of a program; stays 0 otherwise
};
/// The error state of the program. Read g_error_state.code after a command to see whether it failed.
extern ErrorState g_error_state;

/// Error codes. 0, 3, 7, 9 and 20 have a text of their own (error_code_text()); 8 and 21 read "unknown error".
enum : int {
  TMX_ERR_SUCCESS = 0,       ///< no error: "success"
  TMX_ERR_NO_SUCH_FILE = 3,  ///< "no such file": a file missing or that cannot be loaded or written
  /// "out of memory": also a slot, channel or surface number out of range, or a size a command refuses
  TMX_ERR_OUT_OF_MEMORY = 7,
  TMX_ERR_APPEND_MULTIDIM = 8,  ///< an append to an array of more than one dimension (fatal)
  TMX_ERR_OUT_OF_BOUNDS = 9,    ///< "out of bounds": an array index outside the array (fatal for arrays)
  TMX_ERR_OUT_OF_DATA = 20,     ///< "out of data": a READ past the end of the DATA (fatal)
  TMX_ERR_ASSERTION = 21,       ///< a failed rt_assert() (fatal)
};

/// Records an error code (and the current line in g_error_state.errorLine); writes "error: " and the code in
/// hexadecimal to the debug output when it is not 0. Does not end the program.
///
/// \param code  the error code
/// \return the code
int sys_raise_error(int code);

/// Sets the error code to 0.
void clear_error();

/// Gives the last error code and its text.
///
/// \return "%.4d %s": the code with four digits and its text, e.g. "0007 out of memory"
/// \par Example
/// \code if (g_error_state.code) log_append(sys_last_error_text().c_str());  // "0003 no such file" \endcode
BasicString sys_last_error_text();

/// Gives the text of an error code.
///
/// \param code  the error code
/// \return "success" (0), "no such file" (3), "out of memory" (7), "out of bounds" (9), "out of data" (20), or
///         "unknown error" for any other code
const char* error_code_text(int code);

/// Sends "TX" + text to an attached debugger; here: to standard error while a tracer is attached to the
/// process, nowhere otherwise.
///
/// \param text  the text (end it with "\n"); null sends "TX" alone
void debug_print(const char* text);

/// Appends text to "ErrorLog.txt" in the temporary directory. The log is restarted at every start ("Start new
/// log...") and gets one line per start-up step and per failed load or refused argument. The file is opened and
/// closed for every text; after five failed attempts the text is dropped.
///
/// \param text  the text (end it with "\n"); null is written "NULL"
/// \par Example
/// \code log_append("level 3 loaded\n"); \endcode
void log_append(const char* text);

/// Gives the error log's path: the temporary directory ($TMPDIR, else /tmp) with "/" separators, then
/// "ErrorLog.txt".
///
/// \return the path; valid until the next call
const char* error_log_path();

/// Debug builds' assertion: when value is 0, writes "Assertion: Value = 0" to the debug output, records error 21
/// (#TMX_ERR_ASSERTION) and ends the program like sys_end_fatal() (exit code 4). Any other value does nothing.
///
/// \param value  the asserted value
void rt_assert(double value);

/// The process's exit codes:
///   - 0    an orderly end: the program's END or its own sys_end, the main routine returning, the quit keys
///          (Escape, Alt+F4), the window's close button
///   - 1    start-up failed: no usable display, or the window and its OpenGL context could not be created
///   - 2    a usage error: an unknown or malformed run option (the usage text goes to standard error), a replay
///          script that cannot be read
///   - 3    an output asked for by a run option (`--state-out`, `--screenshot`, `--record`) could not be
///          written; the end was otherwise orderly
///   - 4    a fatal runtime error: an array index out of bounds, a READ past the end of the DATA, an append to an
///          array of more than one dimension, a failed assertion, no memory for a string or an array, a fatal
///          file-channel error. The end is otherwise orderly; standard error and the error log name what failed
///          ("fatal error N: ...").
///   - 128 + N  ended by signal N: 130 for SIGINT, 143 for SIGTERM (the engine ends in order when it can, at
///          once otherwise)
///
/// When several apply, the graver one stays: a signal over a fatal error over a failed output.
enum : int {
  TMX_EXIT_OK = 0,             ///< an orderly end
  TMX_EXIT_START_FAILED = 1,   ///< start-up failed: no display, no window or no OpenGL context
  TMX_EXIT_USAGE = 2,          ///< an unknown or malformed run option, or an unreadable replay script
  TMX_EXIT_OUTPUT_FAILED = 3,  ///< an output asked for by a run option could not be written
  TMX_EXIT_FATAL_ERROR = 4,    ///< a fatal runtime error
  TMX_EXIT_SIGNAL_BASE = 128,  ///< ended by signal N: this + N
};

/// Ends the program in order: the run options' outputs, the "TMX_ON_QUIT" subroutine, the engine teardown,
/// "exit" on standard output and exit code 0 (3 when an output asked for by a run option, such as
/// `--state-out`, could not be written). With ProgramSettings::debug set, the log first gets the last error code
/// and line. It returns only when an end is already in progress (a second call during the teardown does
/// nothing).
///
/// \par Example
/// \code if (inp_key(TMX_KEY_Q)) sys_end(); \endcode
void sys_end();

/// For fatal errors (array bounds, out of data, ...), after sys_raise_error(): writes "fatal error N: <what>" to
/// standard error and the error log, then ends like sys_end() but with exit code 4. When an end was already in
/// progress, the process ends at once, so the failing code never goes on.
///
/// \param what  what failed; null or empty: the error code's text
[[noreturn]] void sys_end_fatal(const char* what = nullptr);

/// @}
