/// \file
/// \brief Keyboard, joysticks, mouse and typed text.
///
/// The keyboard and the mouse are read once per frame: sys_show_screen()
/// takes a snapshot, and the commands answer from it. While an input script
/// is replayed (the `--replay` run option), the keys, joystick 0 and the
/// joystick count come from the script instead.
#pragma once
#include <cstdint>

class BasicString;

/// \addtogroup input
/// @{

/// The key codes of inp_key(), inp_key_char() and the input scripts.
///
/// A code is the PC keyboard's set-1 scan code of the key, with 128 added for
/// the extended keys (the arrows and the block above them, the right-hand
/// Ctrl and Alt, the number pad's Enter and `/`, ...). Codes run from 0 to
/// 255; this list names the common keys, and the commands take the other
/// codes too (86 is the extra key left of Z on many non-US keyboards).
///
/// Keys are named by their place on a US keyboard, not by the letter they
/// type: #TMX_KEY_Z is the key left of #TMX_KEY_X whatever letter the active
/// layout puts there (Y on a German one). So the usual movement keys stay in
/// the same place for every player; use inp_key_char() or inp_inkey() for
/// the character a key types.
enum TamblixKey : int {
  TMX_KEY_ESCAPE = 1,             ///< Escape
  TMX_KEY_1 = 2,                  ///< `1` and `!`
  TMX_KEY_2 = 3,                  ///< `2` and `@`
  TMX_KEY_3 = 4,                  ///< `3` and `#`
  TMX_KEY_4 = 5,                  ///< `4` and `$`
  TMX_KEY_5 = 6,                  ///< `5` and `%`
  TMX_KEY_6 = 7,                  ///< `6` and `^`
  TMX_KEY_7 = 8,                  ///< `7` and `&`
  TMX_KEY_8 = 9,                  ///< `8` and `*`
  TMX_KEY_9 = 10,                 ///< `9` and `(`
  TMX_KEY_0 = 11,                 ///< `0` and `)`
  TMX_KEY_MINUS = 12,             ///< `-` and `_` (right of 0)
  TMX_KEY_EQUALS = 13,            ///< `=` and `+` (left of Backspace)
  TMX_KEY_BACKSPACE = 14,         ///< Backspace
  TMX_KEY_TAB = 15,               ///< Tab
  TMX_KEY_Q = 16,                 ///< Q
  TMX_KEY_W = 17,                 ///< W
  TMX_KEY_E = 18,                 ///< E
  TMX_KEY_R = 19,                 ///< R
  TMX_KEY_T = 20,                 ///< T
  TMX_KEY_Y = 21,                 ///< Y (Z on a German layout)
  TMX_KEY_U = 22,                 ///< U
  TMX_KEY_I = 23,                 ///< I
  TMX_KEY_O = 24,                 ///< O
  TMX_KEY_P = 25,                 ///< P
  TMX_KEY_LEFT_BRACKET = 26,      ///< `[` and `{` (right of P)
  TMX_KEY_RIGHT_BRACKET = 27,     ///< `]` and `}`
  TMX_KEY_RETURN = 28,            ///< Enter of the main block
  TMX_KEY_LEFT_CTRL = 29,         ///< Left Ctrl
  TMX_KEY_A = 30,                 ///< A
  TMX_KEY_S = 31,                 ///< S
  TMX_KEY_D = 32,                 ///< D
  TMX_KEY_F = 33,                 ///< F
  TMX_KEY_G = 34,                 ///< G
  TMX_KEY_H = 35,                 ///< H
  TMX_KEY_J = 36,                 ///< J
  TMX_KEY_K = 37,                 ///< K
  TMX_KEY_L = 38,                 ///< L
  TMX_KEY_SEMICOLON = 39,         ///< `;` and `:` (right of L)
  TMX_KEY_APOSTROPHE = 40,        ///< Apostrophe and double quote (right of `;`)
  TMX_KEY_GRAVE = 41,             ///< `` ` `` and `~` (left of 1)
  TMX_KEY_LEFT_SHIFT = 42,        ///< Left Shift
  TMX_KEY_BACKSLASH = 43,         ///< `\` and `|` (above Enter on a US keyboard)
  TMX_KEY_Z = 44,                 ///< Z (Y on a German layout)
  TMX_KEY_X = 45,                 ///< X
  TMX_KEY_C = 46,                 ///< C
  TMX_KEY_V = 47,                 ///< V
  TMX_KEY_B = 48,                 ///< B
  TMX_KEY_N = 49,                 ///< N
  TMX_KEY_M = 50,                 ///< M
  TMX_KEY_COMMA = 51,             ///< `,` and `<` (right of M)
  TMX_KEY_PERIOD = 52,            ///< `.` and `>`
  TMX_KEY_SLASH = 53,             ///< `/` and `?` (left of Right Shift)
  TMX_KEY_RIGHT_SHIFT = 54,       ///< Right Shift
  TMX_KEY_KP_MULTIPLY = 55,       ///< `*` of the number pad
  TMX_KEY_LEFT_ALT = 56,          ///< Left Alt
  TMX_KEY_SPACE = 57,             ///< Space bar
  TMX_KEY_CAPS_LOCK = 58,         ///< Caps Lock
  TMX_KEY_F1 = 59,                ///< F1
  TMX_KEY_F2 = 60,                ///< F2
  TMX_KEY_F3 = 61,                ///< F3
  TMX_KEY_F4 = 62,                ///< F4
  TMX_KEY_F5 = 63,                ///< F5
  TMX_KEY_F6 = 64,                ///< F6
  TMX_KEY_F7 = 65,                ///< F7
  TMX_KEY_F8 = 66,                ///< F8
  TMX_KEY_F9 = 67,                ///< F9
  TMX_KEY_F10 = 68,               ///< F10
  TMX_KEY_NUM_LOCK = 69,          ///< Num Lock
  TMX_KEY_SCROLL_LOCK = 70,       ///< Scroll Lock
  TMX_KEY_KP_7 = 71,              ///< 7 (Home) of the number pad
  TMX_KEY_KP_8 = 72,              ///< 8 (Up) of the number pad
  TMX_KEY_KP_9 = 73,              ///< 9 (Page Up) of the number pad
  TMX_KEY_KP_MINUS = 74,          ///< `-` of the number pad
  TMX_KEY_KP_4 = 75,              ///< 4 (Left) of the number pad
  TMX_KEY_KP_5 = 76,              ///< 5 of the number pad
  TMX_KEY_KP_6 = 77,              ///< 6 (Right) of the number pad
  TMX_KEY_KP_PLUS = 78,           ///< `+` of the number pad
  TMX_KEY_KP_1 = 79,              ///< 1 (End) of the number pad
  TMX_KEY_KP_2 = 80,              ///< 2 (Down) of the number pad
  TMX_KEY_KP_3 = 81,              ///< 3 (Page Down) of the number pad
  TMX_KEY_KP_0 = 82,              ///< 0 (Insert) of the number pad
  TMX_KEY_KP_PERIOD = 83,         ///< `.` (Delete) of the number pad
  TMX_KEY_F11 = 87,               ///< F11
  TMX_KEY_F12 = 88,               ///< F12
  TMX_KEY_ESCAPE_EXTENDED = 129,  ///< Escape with the extended flag (1 + 128); no key of the keyboard sends it, an
                                  ///< input script may, and the quit keys count it as Escape
  TMX_KEY_KP_ENTER = 156,         ///< Enter of the number pad (extended)
  TMX_KEY_RIGHT_CTRL = 157,       ///< Right Ctrl (extended)
  TMX_KEY_KP_DIVIDE = 181,        ///< `/` of the number pad (extended)
  TMX_KEY_PRINT_SCREEN = 183,     ///< Print Screen (extended)
  TMX_KEY_RIGHT_ALT = 184,        ///< Right Alt, AltGr on many layouts (extended)
  TMX_KEY_PAUSE = 197,            ///< Pause (extended)
  TMX_KEY_HOME = 199,             ///< Home (extended)
  TMX_KEY_UP = 200,               ///< Up arrow (extended)
  TMX_KEY_PAGE_UP = 201,          ///< Page Up (extended)
  TMX_KEY_LEFT = 203,             ///< Left arrow (extended)
  TMX_KEY_RIGHT = 205,            ///< Right arrow (extended)
  TMX_KEY_END = 207,              ///< End (extended)
  TMX_KEY_DOWN = 208,             ///< Down arrow (extended)
  TMX_KEY_PAGE_DOWN = 209,        ///< Page Down (extended)
  TMX_KEY_INSERT = 210,           ///< Insert (extended)
  TMX_KEY_DELETE = 211,           ///< Delete (extended)
  TMX_KEY_LEFT_SYSTEM = 219,      ///< Left system key, the one with the logo (extended)
  TMX_KEY_RIGHT_SYSTEM = 220,     ///< Right system key (extended)
  TMX_KEY_APPS = 221,             ///< Menu key (extended)
};

/// Tells whether a key is held down.
///
/// The answer comes from the keyboard snapshot taken by the last
/// sys_show_screen(). A program that asks again and again without showing
/// a frame gets a fresh snapshot every 129th call. While the window is in the
/// background the snapshot is not refreshed: the keys read as they were.
///
/// \param code  key code, one of the #TamblixKey values; only its low 8 bits
///              count (257 asks for key 1)
/// \return 1 when the key was down, else 0
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code if (inp_key(TMX_KEY_LEFT)) hero_x -= 2; \endcode
int inp_key(int code);

/// Counts the joysticks (game pads) attached.
///
/// Up to 10 are opened, in the order the system lists them. A pad plugged in
/// or pulled out while the program runs is noticed at the next frame, and the
/// joysticks are numbered anew.
///
/// \return The number of joysticks, 0..10 (joystick numbers run from 0 to
///         the count - 1)
int inp_joy_count();

/// Reads a joystick's X axis (left and right).
///
/// The X and Y axes turn with the screen orientation (gfx_set_orientation()),
/// so "left" on the stick stays left on a turned screen: at orientation 1
/// inp_joy_x() reads the stick's -Y and inp_joy_y() its X.
///
/// \param joy  joystick number 0..9. A joystick that is not there reads as
///             centred: every axis 0, no button, the hat centred.
/// \return -1 (left) .. 0 (centre) .. 1 (right)
/// \par Example
/// \code hero_x += 4 * inp_joy_x(0); \endcode
double inp_joy_x(int joy);

/// Reads a joystick's Y axis (up and down).
///
/// Turned with the screen orientation like inp_joy_x().
///
/// \param joy  joystick number 0..9; a missing joystick reads 0
/// \return -1 (up) .. 0 (centre) .. 1 (down)
double inp_joy_y(int joy);

/// Reads a joystick button.
///
/// \param joy     joystick number 0..9; a missing joystick reads 0
/// \param button  button number 0..31; any other number reads 0
/// \return 128 while the button is pressed, 0 when released (test it as
///         non-zero)
/// \par Example
/// \code if (inp_joy_button(0, 0)) jump(); \endcode
int inp_joy_button(int joy, int button);

/// Reads a joystick's hat switch (the digital cross) left and right.
///
/// The hat turns with the screen orientation like the stick.
///
/// \param joy  joystick number 0..9; a missing joystick reads 0
/// \return -1 (left), 0 or 1 (right)
int inp_joy_digi_x(int joy);

/// Reads a joystick's hat switch up and down.
///
/// Turned with the screen orientation like inp_joy_digi_x().
///
/// \param joy  joystick number 0..9; a missing joystick reads 0
/// \return -1 (up), 0 or 1 (down)
int inp_joy_digi_y(int joy);

/// Reads a joystick's Z axis (often a throttle or a trigger).
///
/// As the device gives it, not turned with the screen orientation.
///
/// \param joy  joystick number 0..9; a missing joystick reads 0
/// \return -1 .. 1
double inp_joy_z(int joy);

/// Reads a joystick's RX axis (often the second stick's left and right).
///
/// RX and RY turn together with the screen orientation, like X and Y.
///
/// \param joy  joystick number 0..9; a missing joystick reads 0
/// \return -1 .. 1
double inp_joy_rx(int joy);

/// Reads a joystick's RY axis (often the second stick's up and down).
///
/// Turned with the screen orientation together with RX.
///
/// \param joy  joystick number 0..9; a missing joystick reads 0
/// \return -1 .. 1
double inp_joy_ry(int joy);

/// Reads a joystick's RZ axis.
///
/// As the device gives it, not turned with the screen orientation.
///
/// \param joy  joystick number 0..9; a missing joystick reads 0
/// \return -1 .. 1
double inp_joy_rz(int joy);

/// Gives a joystick's name.
///
/// \param joy  joystick number 0..count - 1
/// \return The device's name twice, as "<instance name>, <product name>"
///         (both are the name the system reports), at most 521 characters;
///         empty for a number outside 0..inp_joy_count() - 1
BasicString inp_joy_name(int joy);

/// Reads joystick 0 in the simple form: stick directions and two buttons.
///
/// Not turned with the screen orientation.
///
/// \param[out] x        -1 (left), 0 or 1 (right): the X axis in its raw
///                      range -32768..32768 divided by 30000 and truncated,
///                      so only a stick pushed nearly to its edge gives -1 or 1
/// \param[out] y        -1 (up), 0 or 1 (down), the same way
/// \param[out] button1  button 0: 128 pressed, 0 released
/// \param[out] button2  button 1: 128 pressed, 0 released
/// \par Errors
/// None; without joystick 0 every value is 0.
void inp_joy_state(int& x, int& y, int& button1, int& button2);

/// \copydoc inp_joy_state(int&, int&, int&, int&)
///
/// The same values as real numbers.
void inp_joy_state(double& x, double& y, double& button1, double& button2);

/// Makes a joystick rumble for a while.
///
/// The pad's motors have no direction: both run at a strength of
/// `(force_x * force_x + force_y * force_y) / 2`. A joystick that cannot
/// rumble, a missing joystick, a duration of 0 or less and a zero force do
/// nothing.
///
/// \param joy          joystick number 0..9
/// \param duration_ms  how long, in milliseconds
/// \param force_x      -1..1 (clamped; NaN counts as 0)
/// \param force_y      -1..1 (clamped; NaN counts as 0)
/// \par Example
/// \code inp_joy_force(0, 200, 1, 0);  // a short, half-strength pulse \endcode
void inp_joy_force(int joy, int duration_ms, double force_x, double force_y);

/// Reads one value of the mouse: its motion since the last frame, the wheel
/// or a button.
///
/// Reading does not move the frame reference: two reads within one frame give
/// the same motion. With the system pointer shown, the motion is the
/// pointer's; with it hidden, the mouse moves on its own and is held inside
/// the window.
///
/// \param axis  0: x motion in pixels (dx), 1: y motion (dy), both turned with
///              the screen orientation; 2: wheel steps since the last frame
///              (up positive; counted only with the exclusive mouse, the
///              ProgramSettings::exclusiveMouse setting, otherwise 0);
///              3: left, 4: right, 5: middle button (1 pressed, 0 released)
/// \return The value; 0 for any other axis number
/// \par Example
/// \code camera_x += inp_mouse_axis(0); \endcode
int inp_mouse_axis(int axis);

/// Reads the mouse position and the two main buttons.
///
/// The position becomes the new frame reference: the motion inp_mouse_axis()
/// reports starts from here.
///
/// \param[out] x      position in screen coordinates (window pixels after the
///                    screen orientation), 0..the window width (clamped)
/// \param[out] y      position in window pixels, 0..the window height (clamped)
/// \param[out] left   1 while the left button is pressed, else 0
/// \param[out] right  1 while the right button is pressed, else 0
/// \par Example
/// \code int mx, my, l, r; inp_mouse_state(mx, my, l, r); \endcode
void inp_mouse_state(int& x, int& y, int& left, int& right);

/// \copydoc inp_mouse_state(int&, int&, int&, int&)
///
/// The same values as real numbers.
void inp_mouse_state(double& x, double& y, double& left, double& right);

/// Sets the engine's mouse position; the system cursor does not move.
///
/// Useful with the pointer hidden (the position then moves on from here).
/// With the pointer shown the position follows the cursor again at the next
/// read; showing the pointer moves the cursor to the engine's position.
///
/// \param x  position in window pixels, after the screen orientation
/// \param y  position in window pixels
void inp_set_mouse(int x, int y);

/// Shows or hides the system mouse pointer.
///
/// Hidden, the mouse moves relatively: the engine adds up the motion and
/// keeps its own position inside the window, which suits steering with the
/// mouse. Showing it again puts the cursor where the engine's position is.
/// The program starts with the pointer shown, or hidden with the exclusive
/// mouse (ProgramSettings::exclusiveMouse).
///
/// \param flag  non-zero shows the pointer, 0 hides it
void inp_system_pointer(double flag);

/// Counts the mice. All mice move one pointer here.
/// \return 1
int inp_mouse_count();

/// Selects the mouse the mouse commands read.
///
/// There is one, so mouse 0 is selected whatever the number.
/// \param mouse  mouse number (ignored)
void inp_select_mouse(int mouse);

/// Takes the next typed character from the queue.
///
/// The window's typed text is queued as it arrives, as Latin-1 characters;
/// Enter comes as a line feed (character 10), Backspace as 8 and Tab as 9,
/// other control keys are not queued. At most 16 characters wait; more are
/// dropped until the program takes some.
///
/// \return A one-character text, or "" when nothing was typed
/// \par Example
/// \code BasicString c = inp_inkey(); if (c == "q") sys_end(); \endcode
BasicString inp_inkey();

/// Gives the character a key types.
///
/// The character follows the current keyboard layout and the Shift and Caps
/// Lock state.
///
/// \param code  key code (#TamblixKey)
/// \return The character code: 8 for Backspace, 10 for either Enter; 0 for
///         the modifier and lock keys, for keys that type nothing and for the
///         other control characters (Tab and Escape included). Characters
///         128..255 come back negative (the byte read as signed: add 256).
/// \par Example
/// \code int c = inp_key_char(TMX_KEY_1);  // '1', or '!' with Shift held \endcode
int inp_key_char(int code);

/// Lets the user type a line of text on the screen, and returns once Enter
/// is pressed.
///
/// The text is drawn with the current font at (x, y) over the picture the
/// screen showed when editing began, with a blinking `_` as the cursor; each
/// pass shows a frame as sys_show_screen() does. Backspace deletes the last
/// character. The picture is held in background slot 3 for the time of the
/// editing and released afterwards, so a picture the program kept in that
/// slot is lost.
///
/// \param[in,out] text  the text to edit; it starts with what the variable
///                      holds and receives the typed line (without the Enter)
/// \param x        left edge of the text in pixels
/// \param y        top edge of the text in pixels
/// \param kerning  the kerning flag of gfx_print()
/// \par Example
/// \code BasicString name = "Player"; inp_input(name, 100, 200, 0); \endcode
void inp_input(BasicString& text, int x, int y, int kerning);

/// Lets the user type a number on the screen, and returns once Enter is
/// pressed.
///
/// Works as inp_input(BasicString&, int, int, int) on a line that starts
/// empty, then converts the typed text as text_to_int() does (the digits
/// after an optional sign at its start; 0 when there are none).
///
/// \param[out] value  receives the number
/// \param x          left edge of the text in pixels
/// \param y          top edge of the text in pixels
/// \param kerning    the kerning flag of gfx_print()
/// \par Example
/// \code int32_t lives = 0; inp_input(lives, 100, 200, 0); \endcode
void inp_input(int32_t& value, int x, int y, int kerning);

/// Lets the user type a number on the screen, and returns once Enter is
/// pressed.
///
/// Works as inp_input(BasicString&, int, int, int) on a line that starts
/// empty, then converts the typed text as text_to_real() does.
///
/// \param[out] value  receives the number
/// \param x          left edge of the text in pixels
/// \param y          top edge of the text in pixels
/// \param kerning    the kerning flag of gfx_print()
/// \par Example
/// \code double speed = 0; inp_input(speed, 100, 200, 0); \endcode
void inp_input(double& value, int x, int y, int kerning);

/// @}
