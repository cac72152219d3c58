/// \file
/// \brief Random numbers, remainders, the box test, trigonometry in degrees
/// and the numeric helpers.
///
/// The generator is ISAAC with 256 words of state; one rt_rnd runs one whole
/// generation pass and uses its first result. rt_seed rebuilds the state from
/// a 32-bit seed. The engine seeds it at start-up from the clock, or with the
/// seed of `--seed` or of the `--replay` script, so a run with a known seed
/// draws the same numbers every time.
#pragma once
#include <cstdint>

/// \addtogroup strings
/// @{

/// The program's one generator state (random_state()). Programs need not
/// touch it; rt_seed and rt_rnd keep it.
struct RandomState {
  uint32_t count;         ///< 256 after rt_seed; rt_rnd does not use it
  uint32_t results[256];  ///< the results of the last generation pass
  uint32_t memory[256];   ///< the generator's internal state
  uint32_t a;             ///< the accumulator
  uint32_t b;             ///< the last result
  uint32_t c;             ///< the pass counter
};
/// The program's one generator state.
///
/// \return the state rt_seed and rt_rnd work on
RandomState& random_state();

/// Runs one generation pass over the whole state.
///
/// \return the pass's first result, any 32-bit value
uint32_t isaac_next();

// ---- commands -----------------------------------------------------------

/// A random whole number from 0 to n inclusive: the generator's next output
/// modulo n + 1 (as unsigned numbers).
///
/// \param n  the largest result
/// \return 0 .. n; 0 for n <= 0, and then the generator does not advance
/// \par Example
/// \code int32_t die = rt_rnd(5) + 1;  // 1 .. 6 \endcode
int32_t rt_rnd(int32_t n);
/// Starts the generator afresh from a seed; the same seed gives the same
/// sequence of rt_rnd results.
///
/// \param seed  any value, taken as an unsigned 32-bit number (-1 and
///              4294967295 are the same seed)
void rt_seed(int32_t seed);
/// The remainder of a / b with the quotient truncated toward zero; it has the
/// sign of a (rt_mod(-7, 3) is -1).
///
/// \param a  the dividend
/// \param b  the divisor
/// \return a % b; 0 when b is 0 or -1 (no trap for INT32_MIN % -1)
int32_t rt_mod(int32_t a, int32_t b);
/// The remainder of x / y with the quotient truncated toward zero (fmod); it
/// has the sign of x.
///
/// \param x  the dividend
/// \param y  the divisor
/// \return fmod(x, y); 0 when y is 0
double rt_fmod(double x, double y);
/// Whether two boxes overlap in at least one pixel.
///
/// Along x a box covers the columns x .. x + w - 1 for w > 0, the single
/// column x for w = 0, and x + w + 1 .. x for w < 0 (it reaches left of x);
/// likewise along y with the height. Boxes that only touch edges (one ends at
/// column 9, the other starts at 10) do not overlap.
///
/// \param x1  left edge of the first box (its anchor column)
/// \param y1  top edge of the first box (its anchor row)
/// \param w1  width of the first box in pixels
/// \param h1  height of the first box in pixels
/// \param x2  left edge of the second box
/// \param y2  top edge of the second box
/// \param w2  width of the second box in pixels
/// \param h2  height of the second box in pixels
/// \return 1 when they overlap, else 0
/// \par Example
/// \code if (rt_box_collide(hx, hy, 32, 32, ex, ey, 16, 16)) lose_life(); \endcode
int32_t rt_box_collide(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2,
                       int32_t w2, int32_t h2);

/// The sine of an angle in degrees.
///
/// \param degrees  the angle; any value
/// \return -1 .. 1
double rt_sin(double degrees);
/// The cosine of an angle in degrees.
///
/// \param degrees  the angle; any value
/// \return -1 .. 1
double rt_cos(double degrees);
/// The tangent of an angle in degrees.
///
/// \param degrees  the angle; any value (near 90 + k * 180 the result is
///                 very large rather than infinite)
/// \return the tangent
double rt_tan(double degrees);
/// The angle of the point (x, y) seen from the origin, in degrees (atan2).
///
/// \param y  the point's y
/// \param x  the point's x
/// \return -180 .. 180; 0 for (0, 0)
/// \par Example
/// \code double heading = rt_atan(ty - y, tx - x); \endcode
double rt_atan(double y, double x);
/// The arc sine in degrees.
///
/// \param x  the sine; values outside -1 .. 1 are clamped
/// \return -90 .. 90 (90 for x >= 1, -90 for x <= -1)
double rt_asin(double x);
/// The arc cosine in degrees.
///
/// \param x  the cosine; values outside -1 .. 1 are clamped
/// \return 0 .. 180 (0 for x >= 1, 180 for x <= -1)
double rt_acos(double x);
/// The square root.
///
/// \param x  the number
/// \return the root; not-a-number for x < 0
double rt_sqrt(double x);
/// The natural logarithm.
///
/// \param x  the number
/// \return the logarithm; -infinity for 0, not-a-number for x < 0
double rt_log(double x);
/// x raised to the power y (pow).
///
/// \param x  the base
/// \param y  the exponent
/// \return the power; not-a-number for a negative base with a fractional
///         exponent
double rt_pow(double x, double y);
/// The largest whole number not above x.
///
/// \param x  the number
/// \return the rounded-down value (-2 for -1.5)
double rt_floor(double x);
/// The smallest whole number not below x.
///
/// \param x  the number
/// \return the rounded-up value (-1 for -1.5)
double rt_ceil(double x);

// ---- helpers for the engine's own code ----------------------------------

/// The larger of two reals.
///
/// \param a  the first value
/// \param b  the second value
/// \return a if a > b, else b (so b when either is not-a-number)
inline double max_real(double a, double b) { return a > b ? a : b; }
/// The smaller of two reals.
///
/// \param a  the first value
/// \param b  the second value
/// \return a if b > a, else b (so b when either is not-a-number)
inline double min_real(double a, double b) { return b > a ? a : b; }
/// The smaller of a real and a single-precision value.
///
/// \param a  the real
/// \param b  the single-precision value, widened exactly before the
///           comparison
/// \return a if b > a, else b
inline double min_real_single(double a, float b) {
  return static_cast<double>(b) > a ? a : static_cast<double>(b);
}
/// The larger of two integers.
///
/// \param a  the first value
/// \param b  the second value
/// \return a if b < a, else b
inline int32_t max_int(int32_t a, int32_t b) { return b < a ? a : b; }
/// A real as a 32-bit integer: truncated toward zero and clamped into the
/// 32-bit range.
///
/// \param x  the real
/// \return -2147483648 .. 2147483647; 0 for not-a-number
/// \par Example
/// \code trunc_to_int(-2.7);  // -2 \endcode
int32_t trunc_to_int(double x);
/// The larger of an integer and a truncated real.
///
/// \param a  the integer
/// \param x  the real, made an integer by trunc_to_int
/// \return max_int(a, trunc_to_int(x))
inline int32_t max_int_trunc(int32_t a, double x) { return max_int(a, trunc_to_int(x)); }
/// The smaller of two integers.
///
/// \param a  the first value
/// \param b  the second value
/// \return a if a < b, else b
inline int32_t min_int(int32_t a, int32_t b) { return a < b ? a : b; }

/// @}
