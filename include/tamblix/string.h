/// \file
/// \brief The engine's text value BasicString, numbers as text and text as
/// numbers, the string commands and the data lists.
///
/// BasicString is a byte string with a zero terminator. Empty strings share one
/// program-wide empty buffer that is never freed and never written (capacity
/// 0). Every other buffer belongs to exactly one string. Capacities grow in
/// steps of 16 (string_reserve) and never shrink on assignment from another
/// BasicString, on appending or on truncation; assignment from a
/// zero-terminated text replaces the buffer.
///
/// Numbers become text by one rule everywhere (construction, appending,
/// joining with `+`, reading data): int_to_text, int64_to_text and
/// real_to_text (at most 10 significant digits, "1.e+010", "5.e-002", ...).
///
/// Every command here that makes or grows a string ends the program when the
/// memory runs out (or the text would reach 4 GiB): it raises error 7 ("out of
/// memory"), writes "fatal error 7: ..." to standard error and the error log,
/// and the process ends with exit code 4.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

/// \addtogroup strings
/// @{

/// Numbers that mix with strings: every arithmetic type except `char`, which
/// stands for one character. `signed char`, `unsigned char` and `bool` count
/// as numbers.
template <class N>
concept TextNumber = std::is_arithmetic_v<N> && !std::is_same_v<std::remove_cv_t<N>, char>;

class BasicString;

// ---- number <-> text ----------------------------------------------------

/// The decimal text of a 32-bit integer, with a leading "-" when it is
/// negative.
///
/// \param value  any 32-bit value
/// \return the text ("0", "-42", "-2147483648") in a fresh string of capacity
///         32
/// \par Errors
/// No memory: error 7, the program ends.
/// \par Example
/// \code BasicString s = int_to_text(-42);  // "-42" \endcode
BasicString int_to_text(int32_t value);
/// The decimal text of a 64-bit integer, with a leading "-" when it is
/// negative.
///
/// \param value  any 64-bit value
/// \return the text ("9000000000", "-9223372036854775808") in a fresh string
///         of capacity 80
/// \par Errors
/// No memory: error 7, the program ends.
BasicString int64_to_text(int64_t value);
/// The text of a real number, with at most 10 significant digits.
///
/// Whole numbers below 10^10 are written as their digits ("100", "-7").
/// Other values are rounded to 10 significant digits, halves away from zero,
/// and written in fixed point when the rounded value lies in 0.1 <= |x| <
/// 10^10 ("1234.5678", "0.3333333333", "0.75": trailing zeros of the decimals
/// are dropped), otherwise as one digit, ".", up to 9 decimals, "e", the
/// exponent's sign and at least 3 exponent digits ("1.e+010",
/// "1.23456789e+010", "5.e-002", "1.e+100"; the point stays when no decimals
/// follow). The digits are exact: they come from the value's binary form, not
/// from the C library's formatting, so every machine writes the same text.
///
/// \param value  any value
/// \return the text in a fresh string of capacity 80. 0 and -0 give "0", the
///         infinities "inf" and "-inf", not-a-number "nan".
/// \par Errors
/// No memory: error 7, the program ends.
/// \par Example
/// \code BasicString s = real_to_text(1.0 / 3);  // "0.3333333333" \endcode
BasicString real_to_text(double value);

/// Writes the text int_to_text gives into a buffer, without allocating.
///
/// \param value  any 32-bit value
/// \param out    at least 32 writable bytes; receives the text and a zero
///               terminator
/// \return the text's length in bytes, the terminator not counted
uint32_t format_int_text(int32_t value, char* out);
/// Writes the text int64_to_text gives into a buffer, without allocating.
///
/// \param value  any 64-bit value
/// \param out    at least 32 writable bytes; receives the text and a zero
///               terminator
/// \return the text's length in bytes, the terminator not counted
uint32_t format_int64_text(int64_t value, char* out);
/// Writes the text real_to_text gives into a buffer, without allocating.
///
/// \param value  any value
/// \param out    at least 32 writable bytes; receives the text and a zero
///               terminator
/// \return the text's length in bytes, the terminator not counted
uint32_t format_real_text(double value, char* out);

/// The value of the decimal number at the start of a text.
///
/// Skips spaces and bytes 9..13, then reads an optional sign, digits with an
/// optional "." and fraction (".5" and "5." are numbers) and an optional
/// exponent ("e" or "E", an optional sign, digits). The conversion stops at
/// the first byte that does not fit. There are no hexadecimal numbers and no
/// "inf" or "nan" words. A value too large for a double gives an infinity of
/// its sign; one too small gives the nearest tiny value or 0.
///
/// \param text  zero-terminated text; null counts as ""
/// \return the value; 0 when the text does not start with a number
/// \par Example
/// \code double v = text_to_real("  -2.5e3 metres");  // -2500 \endcode
double text_to_real(const char* text);
/// The value of the decimal integer at the start of a text.
///
/// Skips spaces and bytes 9..13, then reads an optional sign and decimal
/// digits, stopping at the first other byte ("12abc" gives 12, "3.9" gives 3).
///
/// \param text  zero-terminated text; null counts as ""
/// \return the value, saturated at INT32_MIN or INT32_MAX when it lies beyond
///         the 32-bit range; 0 when the text does not start with digits
int32_t text_to_int(const char* text);
/// The value of the decimal integer at the start of a text, in 64 bits.
///
/// Skips spaces and bytes 9..13, then reads one optional sign and decimal
/// digits, stopping at the first other byte.
///
/// \param text  zero-terminated text; null counts as ""
/// \return the value; digits beyond the 64-bit range wrap around (they do not
///         saturate); 0 when the text does not start with digits
int64_t text_to_int64(const char* text);

// ---- the string value ---------------------------------------------------

/// The engine's text value: a byte string with a zero terminator.
///
/// The length counts bytes; a string may hold zero bytes (rt_chr(0), append),
/// but everything that takes a zero-terminated text (c_str(), the ordering
/// relations, text_to_real, ...) stops at the first one.
///
/// Memory: an empty string uses the shared empty buffer (capacity 0, nothing
/// allocated). A buffer that must grow gets the smallest multiple of 16 bytes
/// above length + 1 (string_reserve). Assigning another BasicString, appending
/// and truncating never shrink the capacity, so a string reused every frame
/// stops allocating once it has reached its largest size. Assigning a
/// zero-terminated text (`s = "abc"`) makes a new buffer sized for that text.
///
/// Every member that allocates ends the program with error 7 when there is no
/// memory (see string.h).
///
/// \par Example
/// \code
/// BasicString name = "Hero";
/// name += " ";
/// name += 3;                       // "Hero 3"
/// BasicString line = "Score: " + int_to_text(score);
/// \endcode
class BasicString {
 public:
  /// An empty string on the shared empty buffer; allocates nothing.
  BasicString() noexcept : buffer_(empty_buffer()), capacity_(0), length_(0) {}
  /// A copy of a zero-terminated text.
  ///
  /// \param text  the text; null or "" gives an empty string without
  ///              allocating
  BasicString(const char* text);
  /// A copy of the first count bytes of a text (zero bytes included).
  ///
  /// \param text   the bytes; null gives an empty string
  /// \param count  the number of bytes to copy; all of them must be readable
  BasicString(const char* text, uint32_t count);
  /// A copy with a buffer of its own (an empty one stays on the shared empty
  /// buffer).
  ///
  /// \param other  the string copied
  BasicString(const BasicString& other);
  /// Takes over the other's buffer; the other is left empty.
  ///
  /// \param other  the string whose buffer is taken
  BasicString(BasicString&& other) noexcept
      : buffer_(other.buffer_), capacity_(other.capacity_), length_(other.length_) {
    other.buffer_ = empty_buffer();
    other.capacity_ = 0;
    other.length_ = 0;
  }
  /// The text of a number: int_to_text for integer types that fit 32 bits
  /// signed (including unsigned types narrower than 32 bits), int64_to_text
  /// for wider integers and for 32-bit unsigned ones (a 64-bit unsigned value
  /// above INT64_MAX comes out negative), real_to_text for floating types (a
  /// float is widened exactly: 0.1f gives "0.1000000015").
  ///
  /// \tparam N     any TextNumber type
  /// \param value  the number
  /// \par Example
  /// \code BasicString s(2.5);  // "2.5" \endcode
  template <TextNumber N>
  BasicString(N value);
  /// Frees the buffer unless it is the shared empty one.
  ~BasicString() { release(); }

  /// Copies the other string's bytes. The existing buffer is reused when it
  /// holds them (the capacity never shrinks); otherwise a larger one is made.
  /// Assigning a string to itself does nothing.
  ///
  /// \param other  the string copied
  /// \return this string
  BasicString& operator=(const BasicString& other);
  /// Like the copy, but takes the other's buffer when this one is too small;
  /// the other is then left empty, otherwise unchanged. Never allocates.
  ///
  /// \param other  the string moved from
  /// \return this string
  BasicString& operator=(BasicString&& other) noexcept;
  /// Replaces the buffer by a new one made from the text (so the capacity
  /// follows the text's length and may shrink). The text may point into this
  /// string.
  ///
  /// \param text  zero-terminated text; null or "" makes the string empty on
  ///              the shared empty buffer
  /// \return this string
  BasicString& operator=(const char* text);
  /// The text of a number, as the number constructor makes it.
  ///
  /// \tparam N     any TextNumber type
  /// \param value  the number
  /// \return this string
  template <TextNumber N>
  BasicString& operator=(N value) { return *this = BasicString(value); }

  /// Appends another string (it may be this string itself).
  ///
  /// \param right  the string appended
  /// \return this string
  BasicString& operator+=(const BasicString& right);
  /// Appends a zero-terminated text (it may lie inside this string).
  ///
  /// \param right  the text; null appends nothing
  /// \return this string
  BasicString& operator+=(const char* right);
  /// Appends one byte, also a zero byte.
  ///
  /// \param c  the byte
  /// \return this string
  BasicString& operator+=(char c);
  /// Appends the text of a number (as the number constructor makes it),
  /// without making a temporary string.
  ///
  /// \tparam N     any TextNumber type
  /// \param value  the number
  /// \return this string
  /// \par Example
  /// \code label += lives;  // "Lives: " becomes "Lives: 3" \endcode
  template <TextNumber N>
  BasicString& operator+=(N value);

  /// The zero-terminated text; never null. It stays valid until the string
  /// is changed or destroyed.
  ///
  /// \return the first byte
  const char* c_str() const noexcept { return buffer_; }
  /// The writable bytes, for filling a string directly. Only capacity() bytes
  /// may be written, so call string_reserve first (the shared empty buffer of
  /// capacity 0 must never be written), then string_set_length or
  /// string_recount to set the length.
  ///
  /// \return the first byte
  char* data() noexcept { return buffer_; }
  /// The length in bytes, the terminator not counted.
  ///
  /// \return 0 .. capacity() - 1 (0 for an empty string)
  uint32_t length() const noexcept { return length_; }
  /// The size of the buffer in bytes, the terminator's byte included.
  ///
  /// \return 0 on the shared empty buffer, otherwise a multiple of 16
  uint32_t capacity() const noexcept { return capacity_; }
  /// Whether the length is 0.
  ///
  /// \return true for an empty string
  bool empty() const noexcept { return length_ == 0; }
  /// One byte, unguarded.
  ///
  /// \param i  0 .. length(); i == length() gives the terminator 0. A larger
  ///           i is not checked and reads past the text.
  /// \return the byte at i
  char operator[](uint32_t i) const noexcept { return buffer_[i]; }
  /// Frees the buffer unless it is the shared empty one; the string is then
  /// empty with capacity 0.
  void destroy() noexcept;

  /// The text's value as a real number (text_to_real).
  ///
  /// \return the value; 0 when the text does not start with a number
  double to_real() const { return text_to_real(buffer_); }
  /// The text's value as a 32-bit integer (text_to_int).
  ///
  /// \return the value, saturated to the 32-bit range; 0 without digits
  int32_t to_int() const { return text_to_int(buffer_); }

  /// Appends count bytes, which may lie inside this string.
  ///
  /// \param bytes  the bytes; null appends nothing
  /// \param count  the number of bytes; 0 appends nothing
  /// \return this string
  BasicString& append(const char* bytes, uint32_t count);

  /// a followed by b in one allocation, with the capacity that copying a and
  /// then appending b would give.
  ///
  /// \param a   the first bytes (may be null when na is 0)
  /// \param na  the number of bytes of a
  /// \param b   the second bytes (may be null when nb is 0)
  /// \param nb  the number of bytes of b
  /// \return the joined string; empty (nothing allocated) when both counts
  ///         are 0
  static BasicString concat(const char* a, uint32_t na, const char* b, uint32_t nb);

  /// The program-wide empty text that empty strings point to. It holds one
  /// zero byte and must never be written.
  ///
  /// \return the shared empty buffer
  static char* empty_buffer() noexcept { return &s_empty_; }

 private:
  /// \cond
  friend void string_reserve(BasicString& s, uint32_t n, bool keep);
  friend void string_recount(BasicString& s);
  friend void string_set_length(BasicString& s, uint32_t n) noexcept;
  friend void rt_truncate(BasicString& s, int32_t n);
  /// \endcond
  void release() noexcept;
  void copy_from(const char* bytes, uint32_t n);  // construct-time copy

  char* buffer_;
  uint32_t capacity_;
  uint32_t length_;
  static char s_empty_;
};

/// Makes room for n bytes and the terminator.
///
/// Nothing happens when n is 0 or the capacity already holds n + 1 bytes.
/// Otherwise the new capacity is the smallest multiple of 16 above n + 1
/// (14 -> 16, 15 -> 32, 63 -> 80); the content is kept only when keep is set
/// (else the new buffer starts with a terminator). The length is not changed.
///
/// \param s     the string
/// \param n     the number of bytes wanted, the terminator not counted
/// \param keep  true to copy the current content into the new buffer
/// \par Errors
/// No memory: error 7, the program ends.
/// \par Example
/// \code string_reserve(s, 100, false);  // then write s.data() \endcode
void string_reserve(BasicString& s, uint32_t n, bool keep);
/// Sets the length after direct writes into data(): the bytes before the
/// first zero, at most capacity - 1 (when there is no zero, that last byte
/// becomes the terminator). A string on the shared empty buffer stays empty.
///
/// \param s  the string
void string_recount(BasicString& s);
/// Sets the length after direct writes of n bytes into data(), when their
/// count is known: the length becomes n and byte n the terminator.
///
/// \param s  the string
/// \param n  the new length; nothing happens unless n is below the capacity
inline void string_set_length(BasicString& s, uint32_t n) noexcept {
  if (n >= s.capacity_) return;
  s.length_ = n;
  s.buffer_[n] = 0;
}

/// Ends the program for a failed allocation: raises error 7 ("out of
/// memory"), writes "fatal error 7: no memory for a string or an array of that
/// size" to standard error and the error log, and ends with exit code 4. The
/// allocators of strings and arrays call it.
[[noreturn]] void lang_out_of_memory();

// ---- operators ----------------------------------------------------------

namespace tamblix_detail {
template <TextNumber N>
inline uint32_t number_text(N value, char* out) {
  if constexpr (std::is_floating_point_v<N>) {
    return format_real_text(static_cast<double>(value), out);
  } else if constexpr (std::is_signed_v<N> ? sizeof(N) <= 4 : sizeof(N) < 4) {
    return format_int_text(static_cast<int32_t>(value), out);
  } else {
    return format_int64_text(static_cast<int64_t>(value), out);
  }
}
}  // namespace tamblix_detail

template <TextNumber N>
BasicString::BasicString(N value) : BasicString() {
  if constexpr (std::is_floating_point_v<N>) {
    *this = real_to_text(static_cast<double>(value));
  } else if constexpr (std::is_signed_v<N> ? sizeof(N) <= 4 : sizeof(N) < 4) {
    *this = int_to_text(static_cast<int32_t>(value));
  } else {
    *this = int64_to_text(static_cast<int64_t>(value));
  }
}

template <TextNumber N>
BasicString& BasicString::operator+=(N value) {
  char text[32];
  uint32_t n = tamblix_detail::number_text(value, text);
  return append(text, n);
}

/// \name Joining texts
/// `a + b` makes a new string holding a followed by b. A number on either
/// side joins as its text (int_to_text, int64_to_text or real_to_text, by its
/// type); a `char` joins as one byte; a null text counts as "". When the left
/// side is a temporary string (`a + b + c`), its buffer is reused and grown
/// instead of copied. No memory: error 7, the program ends.
/// @{

/// Two strings joined.
///
/// \param left   the first part
/// \param right  the second part
/// \return a new string
/// \par Example
/// \code BasicString path = folder + "/" + name; \endcode
BasicString operator+(const BasicString& left, const BasicString& right);
/// A string and a zero-terminated text joined.
///
/// \param left   the first part
/// \param right  the second part; null counts as ""
/// \return a new string
BasicString operator+(const BasicString& left, const char* right);
/// A zero-terminated text and a string joined.
///
/// \param left   the first part; null counts as ""
/// \param right  the second part
/// \return a new string
BasicString operator+(const char* left, const BasicString& right);
/// A string and one byte joined.
///
/// \param left   the first part
/// \param right  the byte appended
/// \return a new string
BasicString operator+(const BasicString& left, char right);
/// One byte and a string joined.
///
/// \param left   the byte in front
/// \param right  the second part
/// \return a new string
BasicString operator+(char left, const BasicString& right);
/// A temporary string with another appended in place.
///
/// \param left   the first part; its buffer is reused and grown
/// \param right  the second part
/// \return the grown left string
inline BasicString operator+(BasicString&& left, const BasicString& right) {
  left += right;
  return std::move(left);
}
/// A temporary string with a zero-terminated text appended in place.
///
/// \param left   the first part; its buffer is reused and grown
/// \param right  the second part; null appends nothing
/// \return the grown left string
inline BasicString operator+(BasicString&& left, const char* right) {
  left += right;
  return std::move(left);
}
/// A temporary string with one byte appended in place.
///
/// \param left   the first part; its buffer is reused and grown
/// \param right  the byte appended
/// \return the grown left string
inline BasicString operator+(BasicString&& left, char right) {
  left += right;
  return std::move(left);
}
/// A string and the text of a number joined.
///
/// \tparam N     any TextNumber type
/// \param left   the first part
/// \param right  the number, written as its text
/// \return a new string
/// \par Example
/// \code BasicString s = BasicString("x = ") + 1.5;  // "x = 1.5" \endcode
template <TextNumber N>
BasicString operator+(const BasicString& left, N right) {
  char text[32];
  uint32_t n = tamblix_detail::number_text(right, text);
  return BasicString::concat(left.c_str(), left.length(), text, n);
}
/// A temporary string with the text of a number appended in place.
///
/// \tparam N     any TextNumber type
/// \param left   the first part; its buffer is reused and grown
/// \param right  the number, written as its text
/// \return the grown left string
template <TextNumber N>
BasicString operator+(BasicString&& left, N right) {
  left += right;
  return std::move(left);
}
/// The text of a number and a string joined.
///
/// \tparam N     any TextNumber type
/// \param left   the number, written as its text
/// \param right  the second part
/// \return a new string
template <TextNumber N>
BasicString operator+(N left, const BasicString& right) {
  BasicString s(left);
  s += right;
  return s;
}
/// @}

/// Compares two zero-terminated texts as strcmp does: unsigned bytes, up to
/// the first zero.
///
/// \param a  the first text; null counts as ""
/// \param b  the second text; null counts as ""
/// \return -1 when a sorts before b, 1 when after, 0 when they are equal
int string_text_compare(const char* a, const char* b);

/// \name Relations between texts
/// A BasicString compares with a BasicString or with a zero-terminated text
/// (a null text counts as ""). `==` and `!=` compare the lengths and then
/// every byte. `<`, `<=`, `>` and `>=` order by string_text_compare: unsigned
/// bytes up to the first zero, so "B" < "a" and "abc" < "abd" < "b"; a zero
/// byte inside a string ends its text for them.
/// @{

/// Whether two strings hold the same bytes.
///
/// \param a  the left side
/// \param b  the right side
/// \return true when the lengths and all bytes agree
bool operator==(const BasicString& a, const BasicString& b);
/// Whether a string holds the bytes of a zero-terminated text.
///
/// \param a  the string
/// \param b  the text; null counts as ""
/// \return true when the lengths and all bytes agree
bool operator==(const BasicString& a, const char* b);
/// Whether a zero-terminated text equals a string.
///
/// \param a  the text; null counts as ""
/// \param b  the string
/// \return b == a
inline bool operator==(const char* a, const BasicString& b) { return b == a; }
/// Whether two strings differ.
///
/// \param a  the left side
/// \param b  the right side
/// \return !(a == b)
inline bool operator!=(const BasicString& a, const BasicString& b) { return !(a == b); }
/// Whether a string differs from a zero-terminated text.
///
/// \param a  the string
/// \param b  the text; null counts as ""
/// \return !(a == b)
inline bool operator!=(const BasicString& a, const char* b) { return !(a == b); }
/// Whether a zero-terminated text differs from a string.
///
/// \param a  the text; null counts as ""
/// \param b  the string
/// \return !(b == a)
inline bool operator!=(const char* a, const BasicString& b) { return !(b == a); }
/// Whether a sorts before b.
///
/// \param a  the left side
/// \param b  the right side
/// \return string_text_compare(a, b) < 0
inline bool operator<(const BasicString& a, const BasicString& b) {
  return string_text_compare(a.c_str(), b.c_str()) < 0;
}
/// \copydoc operator<(const BasicString&, const BasicString&)
inline bool operator<(const BasicString& a, const char* b) { return string_text_compare(a.c_str(), b) < 0; }
/// \copydoc operator<(const BasicString&, const BasicString&)
inline bool operator<(const char* a, const BasicString& b) { return string_text_compare(a, b.c_str()) < 0; }
/// Whether a sorts before b or equals it.
///
/// \param a  the left side
/// \param b  the right side
/// \return string_text_compare(a, b) <= 0
inline bool operator<=(const BasicString& a, const BasicString& b) {
  return string_text_compare(a.c_str(), b.c_str()) <= 0;
}
/// \copydoc operator<=(const BasicString&, const BasicString&)
inline bool operator<=(const BasicString& a, const char* b) { return string_text_compare(a.c_str(), b) <= 0; }
/// \copydoc operator<=(const BasicString&, const BasicString&)
inline bool operator<=(const char* a, const BasicString& b) { return string_text_compare(a, b.c_str()) <= 0; }
/// Whether a sorts after b.
///
/// \param a  the left side
/// \param b  the right side
/// \return string_text_compare(a, b) > 0
inline bool operator>(const BasicString& a, const BasicString& b) {
  return string_text_compare(a.c_str(), b.c_str()) > 0;
}
/// \copydoc operator>(const BasicString&, const BasicString&)
inline bool operator>(const BasicString& a, const char* b) { return string_text_compare(a.c_str(), b) > 0; }
/// \copydoc operator>(const BasicString&, const BasicString&)
inline bool operator>(const char* a, const BasicString& b) { return string_text_compare(a, b.c_str()) > 0; }
/// Whether a sorts after b or equals it.
///
/// \param a  the left side
/// \param b  the right side
/// \return string_text_compare(a, b) >= 0
inline bool operator>=(const BasicString& a, const BasicString& b) {
  return string_text_compare(a.c_str(), b.c_str()) >= 0;
}
/// \copydoc operator>=(const BasicString&, const BasicString&)
inline bool operator>=(const BasicString& a, const char* b) { return string_text_compare(a.c_str(), b) >= 0; }
/// \copydoc operator>=(const BasicString&, const BasicString&)
inline bool operator>=(const char* a, const BasicString& b) { return string_text_compare(a, b.c_str()) >= 0; }
/// @}

namespace tamblix_detail {
// The text's value and the number in the type they are compared in: 64-bit
// reals for reals, 32-bit integers for integers of up to 32 bits, 64-bit
// integers for wider ones.
template <TextNumber N>
inline auto text_value(const char* text) {
  if constexpr (std::is_floating_point_v<N>) {
    return text_to_real(text);
  } else if constexpr (std::is_signed_v<N> ? sizeof(N) <= 4 : sizeof(N) < 4) {
    return text_to_int(text);
  } else {
    return text_to_int64(text);
  }
}
template <TextNumber N>
inline auto number_value(N value) {
  if constexpr (std::is_floating_point_v<N>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_signed_v<N> ? sizeof(N) <= 4 : sizeof(N) < 4) {
    return static_cast<int32_t>(value);
  } else {
    return static_cast<int64_t>(value);
  }
}
}  // namespace tamblix_detail

/// Three-way comparison of a text's value with a number.
///
/// The text is converted by the number's kind: text_to_real for floating
/// types, text_to_int for integers that fit 32 bits signed, text_to_int64 for
/// wider ones (and 32-bit unsigned ones), and compared in that type.
///
/// \tparam N     any TextNumber type
/// \param text   zero-terminated text; null counts as "" (value 0)
/// \param value  the number
/// \return -1 when the text's value is smaller, 1 when it is greater, else 0
///         (also when either is not-a-number)
/// \par Example
/// \code string_compare("12abc", 12);  // 0 \endcode
template <TextNumber N>
int string_compare(const char* text, N value) {
  const auto t = tamblix_detail::text_value<N>(text);
  const auto v = tamblix_detail::number_value(value);
  return t < v ? -1 : (t > v ? 1 : 0);
}
/// Three-way comparison of a string's value with a number, as
/// string_compare(const char*, N) does for its text.
///
/// \tparam N     any TextNumber type
/// \param s      the string
/// \param value  the number
/// \return -1 when the string's value is smaller, 1 when it is greater, else
///         0
template <TextNumber N>
int string_compare(const BasicString& s, N value) {
  return string_compare(s.c_str(), value);
}

/// \name Relations between a text and a number
/// A BasicString and a number compare as numbers: the text is converted as
/// string_compare does (text_to_real for floating types, text_to_int for
/// integers that fit 32 bits signed, text_to_int64 for other integers), so `s == 5` is
/// true for "5", "05" and "5 apples", and `s == 0` for "" and "abc". A
/// not-a-number operand makes every relation false except `!=`.
/// @{

/// Whether the text's value equals the number.
///
/// \tparam N  any TextNumber type
/// \param s   the string, converted to a number
/// \param v   the number
/// \return the relation between the two numbers
template <TextNumber N>
bool operator==(const BasicString& s, N v) {
  return tamblix_detail::text_value<N>(s.c_str()) == tamblix_detail::number_value(v);
}
/// \copydoc operator==(const BasicString&, N)
template <TextNumber N>
bool operator==(N v, const BasicString& s) {
  return tamblix_detail::number_value(v) == tamblix_detail::text_value<N>(s.c_str());
}
/// Whether the text's value differs from the number.
///
/// \tparam N  any TextNumber type
/// \param s   the string, converted to a number
/// \param v   the number
/// \return the relation between the two numbers
template <TextNumber N>
bool operator!=(const BasicString& s, N v) {
  return tamblix_detail::text_value<N>(s.c_str()) != tamblix_detail::number_value(v);
}
/// \copydoc operator!=(const BasicString&, N)
template <TextNumber N>
bool operator!=(N v, const BasicString& s) {
  return tamblix_detail::number_value(v) != tamblix_detail::text_value<N>(s.c_str());
}
/// Whether the left side's value is smaller than the right side's.
///
/// \tparam N  any TextNumber type
/// \param s   the string, converted to a number
/// \param v   the number
/// \return the relation between the two numbers
template <TextNumber N>
bool operator<(const BasicString& s, N v) {
  return tamblix_detail::text_value<N>(s.c_str()) < tamblix_detail::number_value(v);
}
/// \copydoc operator<(const BasicString&, N)
template <TextNumber N>
bool operator<(N v, const BasicString& s) {
  return tamblix_detail::number_value(v) < tamblix_detail::text_value<N>(s.c_str());
}
/// Whether the left side's value is smaller than or equal to the right
/// side's.
///
/// \tparam N  any TextNumber type
/// \param s   the string, converted to a number
/// \param v   the number
/// \return the relation between the two numbers
template <TextNumber N>
bool operator<=(const BasicString& s, N v) {
  return tamblix_detail::text_value<N>(s.c_str()) <= tamblix_detail::number_value(v);
}
/// \copydoc operator<=(const BasicString&, N)
template <TextNumber N>
bool operator<=(N v, const BasicString& s) {
  return tamblix_detail::number_value(v) <= tamblix_detail::text_value<N>(s.c_str());
}
/// Whether the left side's value is greater than the right side's.
///
/// \tparam N  any TextNumber type
/// \param s   the string, converted to a number
/// \param v   the number
/// \return the relation between the two numbers
template <TextNumber N>
bool operator>(const BasicString& s, N v) {
  return tamblix_detail::text_value<N>(s.c_str()) > tamblix_detail::number_value(v);
}
/// \copydoc operator>(const BasicString&, N)
template <TextNumber N>
bool operator>(N v, const BasicString& s) {
  return tamblix_detail::number_value(v) > tamblix_detail::text_value<N>(s.c_str());
}
/// Whether the left side's value is greater than or equal to the right
/// side's.
///
/// \tparam N  any TextNumber type
/// \param s   the string, converted to a number
/// \param v   the number
/// \return the relation between the two numbers
template <TextNumber N>
bool operator>=(const BasicString& s, N v) {
  return tamblix_detail::text_value<N>(s.c_str()) >= tamblix_detail::number_value(v);
}
/// \copydoc operator>=(const BasicString&, N)
template <TextNumber N>
bool operator>=(N v, const BasicString& s) {
  return tamblix_detail::number_value(v) >= tamblix_detail::text_value<N>(s.c_str());
}
/// @}

// ---- search -------------------------------------------------------------

/// The leftmost occurrence of a byte sequence in another (Boyer-Moore-Horspool;
/// zero bytes are ordinary bytes).
///
/// \param text    the bytes searched
/// \param n       the number of bytes of text
/// \param needle  the bytes looked for
/// \param m       the number of bytes of needle
/// \return the offset of the first match, or -1 when the needle is empty,
///         longer than the text, absent, or a pointer is null
int32_t string_search(const char* text, int32_t n, const char* needle, int32_t m);

// ---- string commands ----------------------------------------------------

/// Part of a string.
///
/// \param text   the string
/// \param start  the first byte, from 0
/// \param count  the number of bytes; a negative count means up to the end;
///               a part reaching past the end is cut there
/// \return the part; "" when start is negative or at or beyond the end, or
///         count is 0
/// \par Example
/// \code rt_mid("engine", 1, 3);  // "ngi" \endcode
BasicString rt_mid(const BasicString& text, int32_t start, int32_t count);
/// Where a string first occurs in another, at or after a position.
///
/// \param text   the string searched
/// \param find   the string looked for
/// \param start  the first position tried, from 0; a negative start searches
///               from 0
/// \return the position of the match from 0; -1 when there is none, find is
///         empty, or start is at or beyond the end
/// \par Example
/// \code rt_instr("a,b,c", ",", 2);  // 3 \endcode
int32_t rt_instr(const BasicString& text, const BasicString& find, int32_t start);
/// Where a string last occurs in another, beginning at or before a position.
/// Overlapping occurrences count ("aaa" holds "aa" at 0 and 1).
///
/// \param text   the string searched
/// \param find   the string looked for
/// \param start  the last position a match may begin at; a negative start
///               searches the whole string
/// \return the position of the match from 0; -1 when there is none or find is
///         empty
/// \par Example
/// \code rt_rev_instr("a/b/c", "/", -1);  // 3 \endcode
int32_t rt_rev_instr(const BasicString& text, const BasicString& find, int32_t start);
/// Every occurrence of a string replaced by another. The scan goes left to
/// right and continues behind each occurrence, so inserted text is never
/// searched again (replacing "a" by "aa" doubles each "a" once).
///
/// \param text  the string
/// \param find  the string replaced; empty leaves text unchanged
/// \param with  the replacement (may be empty, which deletes)
/// \return the new string (a copy of text when find does not occur)
/// \par Errors
/// No memory: error 7, the program ends.
BasicString rt_replace(const BasicString& text, const BasicString& find, const BasicString& with);
/// The string without its leading bytes that occur in a set.
///
/// \param text  the string
/// \param set   the bytes removed, in any order; empty removes nothing
/// \return the rest ("" when every byte is in the set)
/// \par Example
/// \code rt_trim_left("  \t x", " \t");  // "x" \endcode
BasicString rt_trim_left(const BasicString& text, const BasicString& set);
/// The string without its trailing bytes that occur in a set.
///
/// \param text  the string
/// \param set   the bytes removed, in any order; empty removes nothing
/// \return the rest ("" when every byte is in the set)
BasicString rt_trim_right(const BasicString& text, const BasicString& set);
/// The string with a-z made upper case; every other byte is unchanged.
///
/// \param text  the string
/// \return the new string
BasicString rt_upper(const BasicString& text);
/// The string with A-Z made lower case; every other byte is unchanged.
///
/// \param text  the string
/// \return the new string
BasicString rt_lower(const BasicString& text);
/// A string of one byte.
///
/// \param code  the byte's value; only its low 8 bits count (256 gives 0,
///              -1 gives 255)
/// \return a string of length 1; code 0 gives a string holding one zero byte
///         (its c_str() reads as "")
BasicString rt_chr(int32_t code);
/// The lower-case hexadecimal digits of a 32-bit value, without a prefix or
/// leading zeros.
///
/// \param value  the value, taken as unsigned
/// \return "0" for 0, "ff" for 255, "ffffffff" for -1
BasicString rt_hex(int32_t value);
/// A real number as printf's "%<width>.<decimals>f" writes it.
///
/// \param width     the least number of characters, truncated toward zero;
///                  the number is padded with spaces on the left, or on the
///                  right for a negative width
/// \param decimals  the digits after the point, truncated toward zero; a
///                  negative count means the default of 6
/// \param value     the number
/// \return the text, cut to at most 143 characters
/// \par Example
/// \code rt_format_real(8, 2, 3.14159);  // "    3.14" \endcode
BasicString rt_format_real(double width, double decimals, double value);
/// A 32-bit integer as printf's "%<width>d" writes it.
///
/// \param width  the least number of characters, truncated toward zero;
///               padded with spaces on the left, or on the right for a
///               negative width
/// \param value  the number
/// \return the text, cut to at most 143 characters
/// \par Example
/// \code rt_format_int(4, 64);  // "  64" \endcode
BasicString rt_format_int(double width, int32_t value);
/// A 64-bit integer as printf's "%<width>lld" writes it.
///
/// \param width  the least number of characters, truncated toward zero;
///               padded with spaces on the left, or on the right for a
///               negative width
/// \param value  the number
/// \return the text, cut to at most 143 characters
BasicString rt_format_int64(double width, int64_t value);
/// The string encoded for a URL. 0-9, A-Z and a-z stay; a byte 128..255 is
/// taken as a Latin-1 character and written as its two UTF-8 bytes
/// percent-encoded (byte 233 gives "%c3%a9"); every other byte becomes "%"
/// and two lower-case hex digits (a space gives "%20").
///
/// \param text  the string
/// \return the encoded string
/// \par Errors
/// No memory: error 7, the program ends.
BasicString rt_url_encode(const BasicString& text);
/// Bytes as hexadecimal: two digits per byte, high nibble first.
///
/// \param data   the bytes
/// \param count  the number of bytes
/// \param upper  non-zero for the digits A-F, 0 for a-f
/// \return 2 * count digits; "" when count <= 0 or data is null
BasicString rt_hex_bytes(const void* data, int32_t count, int32_t upper);
/// Cuts a string to n bytes in place; the capacity is kept.
///
/// \param s  the string
/// \param n  the new length; nothing happens unless 0 <= n < length
void rt_truncate(BasicString& s, int32_t n);

// ---- data lists ---------------------------------------------------------

/// One item of a data list: a number or a text.
struct DataItem {
  double value;      ///< the numeric value (used when text is null)
  const char* text;  ///< the zero-terminated text, or null for a numeric item
  int32_t reserved;  ///< not used; write 0
};
/// A list of constant items that a program reads one after the other with
/// rt_read_int, rt_read_real and rt_read_string.
///
/// \par Example
/// \code
/// const DataItem kLevel[] = {{3, nullptr, 0}, {0, "Cave", 0}};
/// DataList level = {kLevel, 2, 0};
/// rt_restore(level);
/// int32_t lives;
/// BasicString name;
/// rt_read_int(lives);     // 3
/// rt_read_string(name);   // "Cave"
/// \endcode
struct DataList {
  const DataItem* items;  ///< the items
  int32_t count;          ///< the number of items
  int32_t position;       ///< the next item to read, from 0
};

/// Selects a list for the reads that follow and rewinds it to its first
/// item. The engine keeps the list's address, so the list must outlive the
/// reads.
///
/// \param list  the list to read from
void rt_restore(DataList& list);
/// Reads the next item of the selected list as a 32-bit integer. A text item
/// converts with text_to_int; a numeric one is truncated toward zero and
/// clamped into the 32-bit range (not-a-number gives 0).
///
/// \param value  receives the value
/// \par Errors
/// No list selected, a list without items, or no item left: error 20 ("out of
/// data"), "fatal error 20: ..." on standard error and in the error log, and
/// the program ends with exit code 4.
void rt_read_int(int32_t& value);
/// Reads the next item of the selected list as a real number. A text item
/// converts with text_to_real; a numeric one is taken as it is.
///
/// \param value  receives the value
/// \par Errors
/// No list selected, a list without items, or no item left: error 20 ("out of
/// data") and the program ends with exit code 4.
void rt_read_real(double& value);
/// Reads the next item of the selected list as a string. A text item is
/// copied; a numeric one becomes real_to_text of its value (3 gives "3", 2.5
/// gives "2.5").
///
/// \param value  receives the text
/// \par Errors
/// No list selected, a list without items, or no item left: error 20 ("out of
/// data") and the program ends with exit code 4.
void rt_read_string(BasicString& value);

/// @}
