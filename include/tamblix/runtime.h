/// \file
/// \brief The program's entry and settings, named subroutines, the window, the frame, timing, and the working
/// directory.
///
/// A program hands run_program() a TamblixProgram: the function that fills its ProgramSettings, its main routine
/// and its table of named subroutines. The engine then opens the window, calls the main routine, and ends the
/// process through sys_end() when the routine returns (or on Escape, Alt+F4, the window's close button, a fatal
/// error, SIGINT or SIGTERM). The main routine draws a frame, calls sys_show_screen(), and goes round again.
#pragma once
#include <cstdint>

class BasicString;

/// \addtogroup runtime
/// @{

// ---- commands the game relies on (names and signatures are fixed) ----

/// \name The frame and the window
/// @{

/// Ends the frame: presents it, takes the keyboard snapshot, serves the window messages, waits for the frame's
/// due time and starts the next frame cleared. This is the only place where the engine acts on its own, in this
/// order:
///   1. While the window is in the background (the title then ends in " <pause>"), waits until it is active
///      again, serving window messages every 500 ms; the program's "TMX_ON_PAUSE" and "TMX_ON_RESUME"
///      subroutines run when the pause begins and ends. Programs with ProgramSettings::debug set, and replayed
///      runs, never pause.
///   2. Takes the keyboard and joystick snapshot that the input commands read until the next frame (or the
///      replayed input of `--replay`, or records it for `--record`).
///   3. Ends the program through sys_end() (exit code 0) when Escape or Alt+F4 is down.
///   4. Restarts looping music that has ended, and serves the window's messages: typed characters, focus, the
///      close button (which ends the program), SIGINT and SIGTERM; the "TMX_WIN32_MSG" subroutine runs before
///      each message.
///   5. Ends drawing into a surface, waits for the frame's due time (sys_limit_fps(); not with `--fast`) and
///      shows the frame.
///   6. Clears the next frame: draws the background image (gfx_load_background()), or clears to the clear colour
///      (gfx_clear_screen(); black at start-up), or leaves it as it is (clear colour -1).
///   7. Resets the drawing state: the window's back buffer is the target, the viewport is the whole window,
///      normal blending at full opacity (gfx_alpha_mode(-1)), no alpha test, smooth filtering, no shader. The
///      current font and its scale, the orientation, the clear colour, the colour keys, the slots and the
///      surfaces stay as they were.
///   8. Ends the program after the frame given to `--frames`, and writes the screenshots asked for.
///
/// \par Errors
/// None; the error code is not changed (the quit keys set it to 0 before the end).
/// \par Example
/// \code
/// for (;;) {
///   gfx_draw_sprite(kHero, x, y);
///   sys_show_screen();
/// }
/// \endcode
void sys_show_screen();

/// Paces later frames: sys_show_screen() shows a frame no earlier than its due time. Frames fall due at multiples
/// of the period; one late frame is absorbed by skipping a slot, and a frame more than two periods late restarts
/// the schedule. The rate at start-up is ProgramSettings::frameRate (60).
///
/// \param rate   frames per second, truncated to a whole number; the period is 1000 / rate ms. 0 or less: 2 ms
///               (as fast as the machine goes, up to 500 frames a second)
/// \param vsync  non-zero: also wait for the display's refresh where the platform offers it (adaptive where offered);
///               0: no vsync. `--fast` keeps vsync off and does not wait at all.
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code sys_limit_fps(30, 0); \endcode
void sys_limit_fps(double rate, int vsync);

/// Sets the window's client size and mode, and presents five frames (sys_show_screen()) so the new mode settles;
/// they count as frames for `--frames`. The window keeps its OpenGL context: sprites, fonts and surfaces
/// survive. The new values are kept in #g_program_settings.
///
/// \param width       client width in pixels; 0 keeps the current width
/// \param height      client height in pixels; 0 keeps the current height
/// \param fullscreen  0: a framed window centred on the work area of the desktop. Non-zero: a fullscreen display
///                    mode of that size; where none can be set, a fullscreen window at the desktop's size (the
///                    sizes then report the desktop's); where that fails too, a beep, "No Fullscreen Mode
///                    available" in the log and a framed window.
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code int w, h; gfx_get_screen_size(w, h); sys_set_screen(w * 9 / 10, h * 9 / 10, 0); \endcode
void sys_set_screen(int width, int height, int fullscreen);
/// @}

/// \name The working directory and files on disk
/// @{

/// Changes the working directory, against which relative file names are looked up. Start-up makes the program's
/// own folder the working directory.
///
/// \param path  the directory; "/" separates directories
/// \return 1 when the working directory changed, 0 otherwise
/// \par Errors
/// Clears the error code first; a directory that does not exist or cannot be entered: 0 and error 3
/// (#TMX_ERR_NO_SUCH_FILE). The program goes on.
double sys_set_current_dir(const BasicString& path);

/// Tells whether a file exists on disk. Files packed onto the program do not count.
///
/// \param name  file name, relative to the working directory or absolute
/// \return 1 when the name is an existing file that is not a directory, else 0
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code if (sys_file_exists("save.txt")) load_game(); \endcode
int sys_file_exists(const BasicString& name);
/// @}

// ---- the program entry ----

/// \name The program entry
/// @{

/// A subroutine of the program that can be called by name (see SubEntry).
using SubRoutine = void (*)();

/// One named subroutine of the program, in the table the program hands over in TamblixProgram::sub_table.
///
/// The table lets the program's code call subroutines by a name held in a string (call_sub(), run_sub_chain()),
/// and lets the engine call the program back at fixed moments when the table holds a routine of that name:
///   - "TMX_ON_LOOP": after the main routine returns, run with run_sub_chain() before the end;
///   - "TMX_ON_PAUSE" and "TMX_ON_RESUME": when the window goes to the background and comes back;
///   - "TMX_WIN32_MSG": before each window message sys_show_screen() serves;
///   - "TMX_ON_QUIT": once, at the start of the end (sys_end()), while the engine still runs.
///
/// The table ends with an entry whose routine is null: `{nullptr, nullptr}`. Names are matched exactly
/// (case-sensitive), and the first entry of a name wins.
///
/// \par Example
/// \code
/// void on_quit() { save_high_score(); }
/// const SubEntry kSubs[] = {{on_quit, "TMX_ON_QUIT"}, {title_screen, "title"}, {nullptr, nullptr}};
/// \endcode
struct SubEntry {
  SubRoutine routine;  ///< the routine; null ends the table
  const char* name;    ///< its name
};

/// The program's settings, filled by its TamblixProgram::set_program_settings before start-up. The values in
/// place before that are the defaults given with each field. sys_set_screen() keeps its new size and mode here.
struct ProgramSettings {
  int32_t width;           ///< window client width in pixels (default 640)
  int32_t height;          ///< window client height in pixels (default 400)
  int32_t fullscreen;      ///< non-zero: start in a fullscreen display mode of that size (default 0)
  int32_t exclusiveMouse;  ///< non-zero: mouse captured, pointer hidden (default 0)
  int32_t frameRate;       ///< frames per second (see sys_limit_fps()); 0 or less: 2 ms frames (default 60)
  /// Non-zero: the program never pauses while its window is in the background, the shader commands write their
  /// compile and link messages to the debug output, and the end writes the last error code and line to the log
  /// (default 0).
  int32_t debug;
  /// Multisample count asked for; when the driver does not offer it, half as many are tried, and so on (default
  /// 0: none).
  int32_t antialiasSamples;
};
/// The program's settings (see ProgramSettings).
extern ProgramSettings g_program_settings;

/// The application name: the window's title. Set it in TamblixProgram::set_program_settings; it is read when the
/// window opens.
///
/// \return the name, to read or assign
/// \par Example
/// \code rt_app_name() = "My game"; \endcode
BasicString& rt_app_name();

/// What a program hands to run_program().
///
/// The main routine returns a `double` because every routine of the command set gives a number; the engine does
/// not use the value (return 0). The program ends when it returns.
///
/// \par Example
/// \code
/// void settings() { g_program_settings.width = 640; g_program_settings.height = 400; rt_app_name() = "Demo"; }
/// double game() { for (;;) { gfx_print("Hello", 10, 10, 1); sys_show_screen(); } }
/// const SubEntry kSubs[] = {{nullptr, nullptr}};
/// int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, game, kSubs}); }
/// \endcode
struct TamblixProgram {
  /// Fills #g_program_settings and rt_app_name(); called before the window opens. May be null (the defaults
  /// stay).
  void (*set_program_settings)();
  /// The program's main routine, called once the engine runs; may be null (the program ends at once).
  double (*main)();
  /// The call-by-name table (see SubEntry), ended by `{nullptr, nullptr}`; may be null (no names).
  const SubEntry* sub_table;
  /// false (the default): the program reads no arguments, so an argument starting with "--" that is not a run
  /// option of the engine is a mistake; the usage text goes to standard error and the process ends with exit
  /// code 2. true: the program reads argv itself (in its main, before run_program) and such arguments are left
  /// to it. Either way, every argument after "--" is the program's and the engine reads none of them.
  bool reads_own_options = false;
};

/// Starts the engine, runs the program's main routine and ends through sys_end(). Never returns.
///
/// In order: the run options are read (`--help` lists them; a malformed or unknown one ends the process with exit
/// code 2); TamblixProgram::set_program_settings runs; the engine starts: the error log restarts, the window opens
/// (no usable display, or no window and OpenGL context: exit code 1 with the reason on standard error), the
/// working directory becomes the program's folder, the frame is cleared to black, font 0 is loaded, the sound
/// device opens. Then the error code is cleared, the main routine runs, the "TMX_ON_LOOP" subroutine runs when
/// the table has one, and the program ends with sys_end().
///
/// SIGINT and SIGTERM end the program: in order at its next frame while it presents frames, at once when it has
/// not for a second or on a second signal; the exit code is 128 + the signal (errors.h lists the codes).
///
/// \param argc     argument count, as given to main
/// \param argv     arguments, as given to main
/// \param program  the program's settings function, main routine and subroutine table
/// \return never returns
int run_program(int argc, char** argv, const TamblixProgram& program);
/// @}

/// \name Calling subroutines by name
/// The names are those of the program's SubEntry table; matching is exact and case-sensitive.
/// @{

/// Finds a subroutine of the table by name.
///
/// \param name  the name
/// \return the first table entry's routine with exactly that name (case-sensitive), or null
SubRoutine find_sub(const BasicString& name);

/// Calls the routine of that name once.
///
/// \param name  the name
/// \return 1 when it ran, 0 when the table has none (with "CALLBYNAME "name" *** failed ***" on the debug
///         output, except for the engine's own callback names)
/// \par Example
/// \code call_sub("level_" + BasicString(level)); \endcode
int call_sub(const BasicString& name);

/// Runs the routine of that name over and over, as a simple state machine: a call from inside it with another
/// name hands over to that routine from its next call on, and a call with an empty name ends the chain after the
/// running call. The chain also ends when a name has no routine. Outside a running chain, it returns when the
/// chain ends; inside one, it returns at once.
///
/// \param name  the routine to run first
/// \par Example
/// \code
/// void title() { draw_title(); if (inp_key(TMX_KEY_SPACE)) run_sub_chain("play"); sys_show_screen(); }
/// double game() { run_sub_chain("title"); return 0; }
/// \endcode
void run_sub_chain(const BasicString& name);

/// \copydoc find_sub(const BasicString&)
SubRoutine find_sub(const char* name);
/// \copydoc call_sub(const BasicString&)
int call_sub(const char* name);
/// \copydoc run_sub_chain(const BasicString&)
void run_sub_chain(const char* name);
/// @}

/// \name Timing
/// @{

/// Gives the time in milliseconds since the engine's first clock reading, with fractions from the system's
/// high-resolution monotonic clock. The first call gives 0.
///
/// \return milliseconds
/// \par Example
/// \code const double start = timer_ms(); load_level(); log_time(timer_ms() - start); \endcode
double timer_ms();

/// Gives the time in milliseconds since the end of start-up, just before the main routine began.
///
/// \return milliseconds
double timer_since_start();
/// @}

/// @}
