/// \file
/// \brief Tamblix: the engine's whole command set and value types in one header.
///
/// A program written against the engine includes this one header and links the `tamblix` library (CMake:
/// `find_package(Tamblix)`, `Tamblix::tamblix`); it needs C++20. Every command is declared at global scope under
/// its command-set name: `gfx_` graphics and shaders, `snd_` and `mus_` sound and music, `inp_` input, `sys_`
/// the program, files and the system, `net_` sockets, `rt_` strings, numbers and path-finding.
///
/// A program is shaped like this:
/// \code
/// #include <tamblix.h>
///
/// void settings() {                      // before the window opens
///   g_program_settings.width = 640;
///   g_program_settings.height = 400;
///   g_program_settings.frameRate = 60;
///   rt_app_name() = "My game";           // the window title
/// }
///
/// double game() {                        // the main routine
///   gfx_load_sprite("Media/hero.png", 0);
///   for (;;) {                           // one pass per frame
///     gfx_draw_sprite(0, 100, 100);
///     gfx_print("Hello", 10, 10, 1);
///     sys_show_screen();                 // show it, read the keys, wait, clear
///   }
/// }
///
/// const SubEntry kSubs[] = {{nullptr, nullptr}};   // routines callable by name
///
/// int main(int argc, char** argv) {
///   return run_program(argc, argv, TamblixProgram{settings, game, kSubs});
/// }
/// \endcode
///
/// run_program() reads the run options, calls the settings function, opens the window, runs the main routine and
/// ends the process through sys_end(); Escape, Alt+F4 and the window's close button end it too. Files are found
/// relative to the program's folder (Media/ beside it) or in media packed onto the program.
///
/// The commands by area:
///   - \ref runtime : the program's entry and settings, the frame (sys_show_screen()), timing, named
///     subroutines, errors, the log and the end (tamblix/runtime.h, tamblix/errors.h, tamblix/options.h)
///   - \ref graphics : colours, sprites, primitives, fonts and text, surfaces, the frame clear (tamblix/gfx.h)
///   - \ref shaders : shader programs (tamblix/shaders.h)
///   - \ref sound : sound effects and music (tamblix/audio.h)
///   - \ref input : keyboard, joysticks, mouse, typed text (tamblix/input.h)
///   - \ref files : file channels, whole-file commands, line files (tamblix/files.h)
///   - \ref sockets : TCP and UDP sockets (tamblix/net.h)
///   - \ref system : other programs, environment, console, dialogs (tamblix/system.h)
///   - \ref pathfinding : grid path-finding (tamblix/path.h)
///   - \ref strings : strings, arrays, random numbers (tamblix/string.h, tamblix/array.h, tamblix/random.h)
#pragma once

#include "tamblix/errors.h"   // error state, log, debug output, program end
#include "tamblix/string.h"   // BasicString and the string commands
#include "tamblix/array.h"    // BasicArray and the array commands
#include "tamblix/random.h"   // random numbers and numeric helpers
#include "tamblix/runtime.h"  // start-up, window, frames, timing, files
#include "tamblix/gfx.h"      // sprites, primitives, fonts, surfaces
#include "tamblix/audio.h"    // sound effects and music
#include "tamblix/input.h"    // keyboard, joysticks, mouse, typed text
#include "tamblix/options.h"  // what a program offers to the run options
#include "tamblix/files.h"    // file channels, whole-file commands, line files
#include "tamblix/net.h"      // TCP and UDP sockets
#include "tamblix/path.h"     // grid path-finding
#include "tamblix/shaders.h"  // shader programs
#include "tamblix/system.h"   // other programs, environment, console, dialogs
