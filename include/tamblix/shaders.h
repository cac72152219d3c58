/// \file
/// \brief Shader programs: 255 numbered slots, each one linked program of a vertex and a fragment shader.
///
/// A slot's program is built from text files (disk files or "mem://" names). Sprites,
/// primitives, text and surfaces drawn while a slot is in use go through its program: the sprite's texture is on
/// unit 0, its texture coordinates in gl_MultiTexCoord0 and its colour in gl_Color. Shaders need a graphics
/// driver with programmable shaders; without one, no slot can be built and drawing stays on the fixed pipeline.
#pragma once
#include "tamblix/string.h"

/// \addtogroup shaders
/// @{

/// Builds the program of slot `slot` from a vertex shader file and a fragment shader file (GLSL source text) and
/// puts it in the slot, replacing the one it held. A stage with an empty name, or whose file is missing, is left
/// out; the other stage alone makes the program. Compile and link logs go to the debug output when the program's
/// debug setting is on (ProgramSettings::debug).
///
/// \param slot           shader slot 0..254
/// \param vertex_file    vertex shader file name; "" leaves the stage out
/// \param fragment_file  fragment shader file name; "" leaves the stage out
/// \return 1 when the program was built and is in the slot, 0 otherwise
/// \par Errors
/// The error code is not cleared first. A slot outside 0..254, or no shader support: 0, nothing changes. A file
/// over 1 MiB, empty or not text: error 3 (#TMX_ERR_NO_SUCH_FILE), a line in the error log, 0, and the slot keeps
/// its program. Both stages missing, a stage that does not compile, or a program that does not link: 0 and the
/// slot is empty (the error code is not changed). The program goes on.
/// \par Example
/// \code if (!gfx_load_shader(0, "Media/wave.vert", "Media/wave.frag")) log_append("no wave shader\n"); \endcode
int gfx_load_shader(int slot, const BasicString& vertex_file, const BasicString& fragment_file);

/// Puts a slot's program in use for later drawing, or goes back to the fixed pipeline. At the start of every
/// frame no shader is in use.
///
/// \param slot  shader slot 0..254 (an empty slot draws like the fixed pipeline); anything else selects the
///              fixed pipeline
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code gfx_use_shader(0); gfx_draw_sprite(kWater, 0, 300); gfx_use_shader(-1); \endcode
void gfx_use_shader(int slot);

/// Sets a float uniform of the program in use. Nothing happens when no shader is in use.
///
/// \param name   the uniform's name in the shader source
/// \param value  its new value (passed as a float)
/// \par Errors
/// None; the error code is not changed. A name the program does not have changes nothing and writes
/// "undefined uniform:" with the name to the debug output when the program's debug setting is on.
/// \par Example
/// \code gfx_set_shader_float("time", timer_ms() / 1000.0); \endcode
void gfx_set_shader_float(const BasicString& name, double value);

/// @}
