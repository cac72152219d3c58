/// \file
/// \brief What a program offers to the engine's run options.
#pragma once
#include <cstdio>

/// \addtogroup runtime
/// @{

/// Names the program's writer of its values for `--state-out FILE`: at the end of the program (in sys_end(),
/// before the teardown, while the program's values still exist) the writer gets an open file and writes one JSON
/// object. The engine writes to FILE one object that holds its own values under "engine" (frames, seed,
/// music_playing, error) followed by every member of the program's object; output that is not an object is left
/// out. Without `--state-out` the writer is never called.
///
/// \param writer  the function that writes the object; null: no program values
/// \par Errors
/// None; the error code is not changed. A FILE that cannot be written makes the process end with exit code 3.
/// \par Example
/// \code
/// void write_state(std::FILE* out) { std::fprintf(out, "{\"score\":%d,\"level\":%d}", g_score, g_level); }
/// ...
/// sys_set_state_writer(write_state);
/// \endcode
void sys_set_state_writer(void (*writer)(std::FILE* out));

/// @}
