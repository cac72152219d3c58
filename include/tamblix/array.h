/// \file
/// \brief The guarded array BasicArray and the array commands.
///
/// A table of up to four dimensions of one element type: 64-bit reals, 32- or
/// 64-bit integers, bytes, strings or a program's own records (any trivially
/// copyable struct). Element (i, j, k, l) of an array of dimensions d0 x d1 x
/// d2 x d3 is stored at i + j*d0 + k*d0*d1 + l*d0*d1*d2: the first index
/// varies fastest (a dimension that was not given counts as 1).
///
/// Every access is guarded. A negative first index counts once from the end
/// (-1 is the last element); further indices are not wrapped. An index still
/// outside the array writes the bounds report ("bounds: [  64]" /
/// "access: [  64]") to the debugger channel and standard error, raises error
/// 9 ("out of bounds"), writes "fatal error 9: array index out of bounds" to
/// standard error and the error log, and ends the program with exit code 4.
///
/// Storage is allocated with slack (see the capacity policies) and arr_dim
/// reuses storage that is large enough, so re-dimensioning to the same or a
/// smaller size does not allocate. A size beyond memory (or beyond 2^31 - 1
/// elements) raises error 7 ("out of memory") and ends the program with exit
/// code 4.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "tamblix/errors.h"
#include "tamblix/string.h"

/// \addtogroup strings
/// @{

// ---- capacity policies ----------------------------------------------------

/// Capacity policy: the largest multiple of 8 not above n, plus 8, so there is
/// storage even for 0 elements. The default for arrays of reals and of 32-bit
/// integers.
struct ArraySlack8 {
  /// The number of elements allocated for n elements.
  ///
  /// \param n  the number of elements, 0 or more
  /// \return (n rounded down to a multiple of 8) + 8: 0 -> 8, 7 -> 8, 8 -> 16
  static constexpr int64_t capacity(int64_t n) { return (n & ~int64_t{7}) + 8; }
};
/// Capacity policy: exactly the elements asked for, and no storage for 0. The
/// default for 64-bit integer arrays, and PixelArray's.
struct ArrayExact {
  /// The number of elements allocated for n elements.
  ///
  /// \param n  the number of elements, 0 or more
  /// \return n
  static constexpr int64_t capacity(int64_t n) { return n; }
};
/// Capacity policy: the largest multiple of 64 not above n, plus 64, and no
/// storage for 0. The default for records, bytes and strings.
struct ArraySlack64 {
  /// The number of elements allocated for n elements.
  ///
  /// \param n  the number of elements
  /// \return 0 for n <= 0, else (n rounded down to a multiple of 64) + 64:
  ///         1 -> 64, 64 -> 128
  static constexpr int64_t capacity(int64_t n) { return n <= 0 ? 0 : (n & ~int64_t{63}) + 64; }
};

/// The capacity policy a BasicArray of T uses unless one is named:
/// ArraySlack64 for records, bytes and strings.
///
/// \tparam T  the element type
template <class T>
struct ArrayDefaultPolicy {
  using type = ArraySlack64;  ///< the policy
};
/// Arrays of reals use ArraySlack8.
template <>
struct ArrayDefaultPolicy<double> {
  using type = ArraySlack8;  ///< the policy
};
/// Arrays of 32-bit integers use ArraySlack8.
template <>
struct ArrayDefaultPolicy<int32_t> {
  using type = ArraySlack8;  ///< the policy
};
/// Arrays of 64-bit integers use ArrayExact.
template <>
struct ArrayDefaultPolicy<int64_t> {
  using type = ArrayExact;  ///< the policy
};

// ---- the cold paths (never inlined) -------------------------------------

/// Builds the two lines of the bounds report.
///
/// The first line is "bounds: " and the dimensions, the second "access: " and
/// the indices, each number as "[%4d]" ("bounds: [  10][   5]"), each line
/// ending with `"\n"`. The first dimension and the first index are always
/// listed; a further dimension when it is above 0; a further index when its
/// dimension is listed or the index is not 0 (an index given for a dimension
/// the array does not have is what made the access fail).
///
/// \param dims  the array's four dimensions (0 for one it does not have)
/// \param idx   the four indices of the access, the first one after counting
///              a negative one from the end
/// \param out1  receives the "bounds:" line; 64 bytes
/// \param out2  receives the "access:" line; 64 bytes
void arr_format_bounds_report(const int32_t dims[4], const int32_t idx[4], char* out1, char* out2);
/// Writes the bounds report to the debugger channel (debug_print) and to
/// standard error, flushed line by line. The program goes on.
///
/// \param dims  the array's four dimensions
/// \param idx   the four indices of the access
void arr_report_bounds(const int32_t dims[4], const int32_t idx[4]);
/// The end of a failed access: the bounds report (arr_report_bounds), error 9
/// ("out of bounds"), "fatal error 9: array index out of bounds" on standard
/// error and in the error log, and the program ends with exit code 4.
///
/// \param dims  the array's four dimensions
/// \param idx   the four indices of the access
[[noreturn]] void arr_bounds_fail(const int32_t dims[4], const int32_t idx[4]);
/// The end of an arr_push on an array of more than one dimension: error 8,
/// "fatal error 8: append to an array of more than one dimension" on standard
/// error and in the error log, and the program ends with exit code 4.
[[noreturn]] void arr_push_fail();

// ---- the array ----------------------------------------------------------

/// A guarded table of up to four dimensions (see array.h for the guard).
///
/// Elements are read and written with `a(i)`, `a(i, j)`, `a(i, j, k)` or
/// `a(i, j, k, l)`. Unused further indices are 0, so `a(3)` on a
/// two-dimensional array is element (3, 0). A new or re-dimensioned array
/// holds zeros (empty strings for strings).
///
/// \tparam T       the element type: a number, BasicString or any trivially
///                 copyable record (not over-aligned)
/// \tparam Policy  the capacity policy (ArraySlack8, ArrayExact or
///                 ArraySlack64); by default ArrayDefaultPolicy<T>::type
/// \par Example
/// \code
/// BasicArray<double> speed;
/// arr_dim(speed, 10);      // speed(0) .. speed(9), all 0
/// speed(-1) = 2.5;         // the last element
/// speed(10) = 1;           // error 9: the report, then the program ends
/// \endcode
template <class T, class Policy = typename ArrayDefaultPolicy<T>::type>
class BasicArray {
  static_assert(std::is_trivially_copyable_v<T> || std::is_same_v<T, BasicString>,
                "BasicArray holds numbers, strings or trivially copyable records");
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned element type");

 public:
  using value_type = T;  ///< the element type
  /// Whether the elements are copied as plain bytes (every type but
  /// BasicString).
  static constexpr bool kTrivial = std::is_trivially_copyable_v<T>;

  /// An empty array: no dimensions, no storage.
  BasicArray() noexcept = default;
  /// A copy with the other's dimensions and elements (strings are copied).
  ///
  /// \param other  the array copied
  BasicArray(const BasicArray& other) { copy_from(other); }
  /// Takes over the other's storage; the other is left empty.
  ///
  /// \param other  the array moved from
  BasicArray(BasicArray&& other) noexcept { steal(other); }
  /// Becomes a copy of the other: dimensioned like it (as dim does, reusing
  /// storage large enough), then its elements copied. Assigning an array to
  /// itself does nothing.
  ///
  /// \param other  the array copied
  /// \return this array
  BasicArray& operator=(const BasicArray& other) {
    if (this != &other) copy_from(other);
    return *this;
  }
  /// Frees this array's storage and takes over the other's; the other is
  /// left empty.
  ///
  /// \param other  the array moved from
  /// \return this array
  BasicArray& operator=(BasicArray&& other) noexcept {
    if (this != &other) {
      free_storage();
      steal(other);
    }
    return *this;
  }
  /// Frees the storage (and the elements' strings).
  ~BasicArray() { free_storage(); }

  /// Element i, guarded (see array.h); on an array of more
  /// dimensions the further indices are 0.
  ///
  /// \param i  0 .. dim0() - 1, or -dim0() .. -1 counting from the end
  /// \return the element
  /// \par Errors
  /// An index outside the array: the bounds report, error 9, and the program
  /// ends with exit code 4.
  T& operator()(int32_t i) { return data_[check(i, 0, 0, 0)]; }
  /// Element (i, j), guarded.
  ///
  /// \param i  0 .. dim0() - 1, or -dim0() .. -1 counting from the end
  /// \param j  0 .. dim1() - 1 (only 0 when the array has no second
  ///           dimension)
  /// \return the element
  /// \par Errors
  /// An index outside the array: the bounds report, error 9, and the program
  /// ends with exit code 4.
  T& operator()(int32_t i, int32_t j) { return data_[check(i, j, 0, 0)]; }
  /// Element (i, j, k), guarded.
  ///
  /// \param i  0 .. dim0() - 1, or -dim0() .. -1 counting from the end
  /// \param j  0 .. dim1() - 1 (only 0 for an absent dimension)
  /// \param k  0 .. dim2() - 1 (only 0 for an absent dimension)
  /// \return the element
  /// \par Errors
  /// An index outside the array: the bounds report, error 9, and the program
  /// ends with exit code 4.
  T& operator()(int32_t i, int32_t j, int32_t k) { return data_[check(i, j, k, 0)]; }
  /// Element (i, j, k, l), guarded.
  ///
  /// \param i  0 .. dim0() - 1, or -dim0() .. -1 counting from the end
  /// \param j  0 .. dim1() - 1 (only 0 for an absent dimension)
  /// \param k  0 .. dim2() - 1 (only 0 for an absent dimension)
  /// \param l  0 .. dim3() - 1 (only 0 for an absent dimension)
  /// \return the element
  /// \par Errors
  /// An index outside the array: the bounds report, error 9, and the program
  /// ends with exit code 4.
  /// \par Example
  /// \code grid(x, y, 0, 1) = kWall; \endcode
  T& operator()(int32_t i, int32_t j, int32_t k, int32_t l) { return data_[check(i, j, k, l)]; }
  /// \copydoc operator()(int32_t)
  const T& operator()(int32_t i) const { return data_[check(i, 0, 0, 0)]; }
  /// \copydoc operator()(int32_t,int32_t)
  const T& operator()(int32_t i, int32_t j) const { return data_[check(i, j, 0, 0)]; }
  /// \copydoc operator()(int32_t,int32_t,int32_t)
  const T& operator()(int32_t i, int32_t j, int32_t k) const { return data_[check(i, j, k, 0)]; }
  /// \copydoc operator()(int32_t,int32_t,int32_t,int32_t)
  const T& operator()(int32_t i, int32_t j, int32_t k, int32_t l) const {
    return data_[check(i, j, k, l)];
  }

  /// (Re)creates the array with the given dimensions, every element zero (an
  /// empty string for strings); the old elements are gone.
  ///
  /// The element count is d0 times each further dimension above 1. When the
  /// storage holds that many and d0 > 0, it is kept and cleared; otherwise it
  /// is released and new storage is allocated by the capacity policy (for
  /// d0 <= 0 too, so an array with the ArraySlack8 policy keeps 8 elements of
  /// storage, the others none). Dimensions that are negative are not rejected,
  /// but no index fits them: a negative further dimension makes every access
  /// fail.
  ///
  /// \param d0  the first dimension; 0 or less gives an empty array
  /// \param d1  the second dimension; 0 for none
  /// \param d2  the third dimension; 0 for none
  /// \param d3  the fourth dimension; 0 for none
  /// \par Errors
  /// More than 2^31 - 1 elements, or no memory: error 7, and the program
  /// ends with exit code 4.
  void dim(int32_t d0, int32_t d1 = 0, int32_t d2 = 0, int32_t d3 = 0);

  /// Changes the dimensions keeping the elements whose indices fit both the
  /// old and the new ones; the new elements are zero. The elements move into
  /// new storage (strings are moved, not copied).
  ///
  /// \param d0  the new first dimension; below 1 the array becomes empty (no
  ///            dimensions) but keeps its storage
  /// \param d1  the new second dimension; 0 for none
  /// \param d2  the new third dimension; 0 for none
  /// \param d3  the new fourth dimension; 0 for none
  /// \par Errors
  /// As dim: error 7 when the size is beyond memory; the program ends.
  void redim(int32_t d0, int32_t d1 = 0, int32_t d2 = 0, int32_t d3 = 0);

  /// Appends a value as the new last element of an array without further
  /// dimensions (also an empty one, which becomes one element long). The
  /// element is written in place while the storage has room beyond it;
  /// otherwise the array is re-dimensioned (redim) to the new size, so an
  /// array with exact capacity reallocates on every push. The value may be an
  /// element of this array.
  ///
  /// \param value  the new element
  /// \par Errors
  /// An array with a further dimension: error 8, and the program ends with
  /// exit code 4. No memory: error 7, and the program ends.
  void push(const T& value);

  /// One dimension, as dim set it.
  ///
  /// \param d  0 .. 3
  /// \return that dimension (0 for one not given, also 0 for any other d)
  int32_t bounds(int32_t d) const {
    switch (d) {
      case 0: return dim0_;
      case 1: return dim1_;
      case 2: return dim2_;
      case 3: return dim3_;
      default: return 0;
    }
  }

  /// The first dimension.
  ///
  /// \return the number of valid first indices; 0 for an empty array
  int32_t dim0() const noexcept { return dim0_; }
  /// The second dimension.
  ///
  /// \return the value given to dim, 0 when there is none
  int32_t dim1() const noexcept { return dim1_; }
  /// The third dimension.
  ///
  /// \return the value given to dim, 0 when there is none
  int32_t dim2() const noexcept { return dim2_; }
  /// The fourth dimension.
  ///
  /// \return the value given to dim, 0 when there is none
  int32_t dim3() const noexcept { return dim3_; }
  /// The number of elements of one row along the first index.
  ///
  /// \return dim0()
  int32_t size0() const noexcept { return size0_; }
  /// The number of elements of one layer of the first two indices.
  ///
  /// \return dim0() * dim1() (0 when there is no second dimension)
  int32_t size01() const noexcept { return size01_; }
  /// The number of elements of one block of the first three indices.
  ///
  /// \return dim0() * dim1() * dim2() (0 when one of them is absent)
  int32_t size012() const noexcept { return size012_; }
  /// The number of elements.
  ///
  /// \return the product of the dimensions, absent ones counting as 1; 0 for
  ///         an empty array
  int32_t count() const noexcept { return count_; }
  /// The number of dimensions.
  ///
  /// \return the position (2 .. 4) of the last further dimension that is not
  ///         0, else 1 when dim0() > 0, else 0
  int32_t rank() const noexcept { return rank_; }
  /// The number of elements the storage holds.
  ///
  /// \return count() or more, by the capacity policy; 0 without storage
  int32_t capacity() const noexcept { return capacity_; }
  /// The storage, unguarded: count() elements in storage order (the first
  /// index fastest), for handing to a function that takes a plain buffer.
  ///
  /// \return the first element, or null when the array has no storage
  T* data() noexcept { return data_; }
  /// \copydoc data()
  const T* data() const noexcept { return data_; }

 private:
  // Storage position of the element after the guard; the fault path is out
  // of line. A first dimension above 0 always comes with storage (dim
  // allocates at least one element for it), so the dimensions alone decide.
  int32_t check(int32_t i, int32_t j, int32_t k, int32_t l) const {
    if (i < 0) i += dim0_;
    if (static_cast<uint32_t>(i) < static_cast<uint32_t>(dim0_) &&
        static_cast<uint32_t>(j) < ext1_ && static_cast<uint32_t>(k) < ext2_ &&
        static_cast<uint32_t>(l) < ext3_) [[likely]] {
      return i + j * stride1_ + k * stride2_ + l * stride3_;
    }
    fail(i, j, k, l);
  }
  [[noreturn]] [[gnu::cold]] [[gnu::noinline]] void fail(int32_t i, int32_t j, int32_t k,
                                                         int32_t l) const {
    const int32_t dims[4] = {dim0_, dim1_, dim2_, dim3_};
    const int32_t idx[4] = {i, j, k, l};
    arr_bounds_fail(dims, idx);
  }

  static T* allocate(int64_t cap);
  static void destroy_storage(T* data, int32_t cap) noexcept;
  void free_storage() noexcept {
    destroy_storage(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
  }
  void set_shape(int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t n);
  void copy_from(const BasicArray& other);
  void steal(BasicArray& other) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(BasicArray));
    other.data_ = nullptr;
    other.capacity_ = 0;
    other.set_shape(0, 0, 0, 0, 0);
  }

  T* data_ = nullptr;
  int32_t size0_ = 0, size01_ = 0, size012_ = 0;
  int32_t dim0_ = 0, dim1_ = 0, dim2_ = 0, dim3_ = 0;
  int32_t count_ = 0, rank_ = 0, capacity_ = 0;
  // Guard extents of the further indices (an absent dimension admits index 0
  // only, a negative one none) and the matching strides.
  uint32_t ext1_ = 1, ext2_ = 1, ext3_ = 1;
  int32_t stride1_ = 0, stride2_ = 0, stride3_ = 0;
};

/// Pixel data: 32-bit integers with exact capacity.
using PixelArray = BasicArray<int32_t, ArrayExact>;

// ---- the commands -------------------------------------------------------

/// (Re)creates an array with the given dimensions, every element zero
/// (BasicArray::dim).
///
/// \param a   the array
/// \param d0  the first dimension; 0 or less gives an empty array
/// \param d1  the second dimension; 0 for none
/// \param d2  the third dimension; 0 for none
/// \param d3  the fourth dimension; 0 for none
/// \par Errors
/// More than 2^31 - 1 elements, or no memory: error 7, and the program ends
/// with exit code 4.
/// \par Example
/// \code arr_dim(map, 40, 30);  // map(0, 0) .. map(39, 29) \endcode
template <class T, class P>
void arr_dim(BasicArray<T, P>& a, int32_t d0, int32_t d1 = 0, int32_t d2 = 0, int32_t d3 = 0) {
  a.dim(d0, d1, d2, d3);
}
/// One dimension of an array (BasicArray::bounds).
///
/// \param a  the array
/// \param d  0 .. 3
/// \return that dimension; 0 for one not given and for any other d
template <class T, class P>
int32_t arr_bounds(const BasicArray<T, P>& a, int32_t d) {
  return a.bounds(d);
}
/// Appends a value as the new last element of an array without further
/// dimensions (BasicArray::push).
///
/// \param a      the array
/// \param value  the new element
/// \par Errors
/// An array with a further dimension: error 8, and the program ends with exit
/// code 4. No memory: error 7, and the program ends.
/// \par Example
/// \code arr_push(scores, 120); \endcode
template <class T, class P>
void arr_push(BasicArray<T, P>& a, const std::type_identity_t<T>& value) {
  a.push(value);
}
/// Appends a copy of a zero-terminated text to an array of strings.
///
/// \param a      the array
/// \param value  the text; null appends ""
/// \par Errors
/// As arr_push.
inline void arr_push(BasicArray<BasicString>& a, const char* value) { a.push(BasicString(value)); }
/// Changes an array's dimensions, keeping the elements whose indices fit both
/// the old and the new ones (BasicArray::redim).
///
/// \param a   the array
/// \param d0  the new first dimension; below 1 the array becomes empty
/// \param d1  the new second dimension; 0 for none
/// \param d2  the new third dimension; 0 for none
/// \param d3  the new fourth dimension; 0 for none
/// \par Errors
/// A size beyond memory: error 7, and the program ends with exit code 4.
template <class T, class P>
void arr_redim(BasicArray<T, P>& a, int32_t d0, int32_t d1 = 0, int32_t d2 = 0, int32_t d3 = 0) {
  a.redim(d0, d1, d2, d3);
}
/// Makes the target a copy of the source, with the same dimensions.
///
/// \param target  the array that receives the copy
/// \param source  the array copied
/// \par Errors
/// No memory: error 7, and the program ends with exit code 4.
template <class T, class P>
void arr_copy(BasicArray<T, P>& target, const BasicArray<T, P>& source) {
  target = source;
}
/// Dimensions an array of reals to n elements and fills it: element k
/// becomes values[k] for k = 0 .. n - 1.
///
/// \param a       the array
/// \param n       the number of elements; 0 or less leaves the array empty
/// \param values  n readable values; null leaves the elements 0
/// \par Errors
/// No memory: error 7, and the program ends with exit code 4.
void rt_dim_data(BasicArray<double>& a, int32_t n, const double* values);
/// Dimensions an array of reals to the list's length and fills it with the
/// list.
///
/// \param a       the array
/// \param values  the elements in order
/// \par Example
/// \code rt_dim_data(heights, {1.5, 2, 3.25}); \endcode
void rt_dim_data(BasicArray<double>& a, std::initializer_list<double> values);

/// @}

// ---- implementation -----------------------------------------------------

template <class T, class P>
T* BasicArray<T, P>::allocate(int64_t cap) {
  if (cap <= 0) return nullptr;
  if (cap > INT32_MAX || static_cast<uint64_t>(cap) > SIZE_MAX / sizeof(T)) lang_out_of_memory();
  void* p = std::calloc(static_cast<size_t>(cap), sizeof(T));
  if (p == nullptr) lang_out_of_memory();
  T* data = static_cast<T*>(p);
  if constexpr (!kTrivial) {
    for (int64_t e = 0; e < cap; ++e) new (data + e) T();
  }
  return data;
}

template <class T, class P>
void BasicArray<T, P>::destroy_storage(T* data, int32_t cap) noexcept {
  if (data == nullptr) return;
  if constexpr (!kTrivial) {
    for (int32_t e = cap - 1; e >= 0; --e) data[e].~T();
  }
  std::free(data);
}

template <class T, class P>
void BasicArray<T, P>::set_shape(int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t n) {
  dim0_ = size0_ = d0 > 0 ? d0 : 0;
  dim1_ = d1;
  dim2_ = d2;
  dim3_ = d3;
  count_ = n;
  rank_ = d3 != 0 ? 4 : d2 != 0 ? 3 : d1 != 0 ? 2 : dim0_ > 0 ? 1 : 0;
  // A further dimension of 0 (absent) admits index 0 only and counts as 1
  // in the layout; a negative one admits no index at all.
  ext1_ = d1 > 0 ? static_cast<uint32_t>(d1) : (d1 == 0 ? 1u : 0u);
  ext2_ = d2 > 0 ? static_cast<uint32_t>(d2) : (d2 == 0 ? 1u : 0u);
  ext3_ = d3 > 0 ? static_cast<uint32_t>(d3) : (d3 == 0 ? 1u : 0u);
  stride1_ = dim0_;
  stride2_ = static_cast<int32_t>(stride1_ * static_cast<int64_t>(ext1_));
  stride3_ = static_cast<int32_t>(stride2_ * static_cast<int64_t>(ext2_));
  size01_ = static_cast<int32_t>(static_cast<int64_t>(dim0_) * d1);
  size012_ = static_cast<int32_t>(static_cast<int64_t>(dim0_) * d1 * d2);
}

template <class T, class P>
void BasicArray<T, P>::dim(int32_t d0, int32_t d1, int32_t d2, int32_t d3) {
  int64_t n = d0 > 0 ? d0 : 0;
  n *= d1 > 1 ? d1 : 1;
  if (n > INT32_MAX) lang_out_of_memory();
  n *= d2 > 1 ? d2 : 1;
  if (n > INT32_MAX) lang_out_of_memory();
  n *= d3 > 1 ? d3 : 1;
  if (n > INT32_MAX) lang_out_of_memory();
  if (capacity_ < n || d0 <= 0 || data_ == nullptr) {
    int64_t cap = P::capacity(n);
    free_storage();
    data_ = allocate(cap);
    capacity_ = data_ != nullptr ? static_cast<int32_t>(cap) : 0;
  } else if constexpr (kTrivial) {
    std::memset(static_cast<void*>(data_), 0, static_cast<size_t>(n) * sizeof(T));
  } else {
    for (int64_t e = 0; e < n; ++e) data_[e].destroy();
  }
  set_shape(d0, d1, d2, d3, static_cast<int32_t>(n));
}

template <class T, class P>
void BasicArray<T, P>::redim(int32_t d0, int32_t d1, int32_t d2, int32_t d3) {
  if (d0 < 1) {
    set_shape(0, 0, 0, 0, 0);
    return;
  }
  BasicArray fresh;
  fresh.dim(d0, d1, d2, d3);
  if (data_ != nullptr) {
    const int32_t m0 = dim0_ < fresh.dim0_ ? dim0_ : fresh.dim0_;
    const int32_t m1 = static_cast<int32_t>(ext1_ < fresh.ext1_ ? ext1_ : fresh.ext1_);
    const int32_t m2 = static_cast<int32_t>(ext2_ < fresh.ext2_ ? ext2_ : fresh.ext2_);
    const int32_t m3 = static_cast<int32_t>(ext3_ < fresh.ext3_ ? ext3_ : fresh.ext3_);
    for (int32_t l = 0; l < m3; ++l)
      for (int32_t k = 0; k < m2; ++k)
        for (int32_t j = 0; j < m1; ++j)
          for (int32_t i = 0; i < m0; ++i) {
            T& from = data_[i + j * stride1_ + k * stride2_ + l * stride3_];
            T& to = fresh.data_[i + j * fresh.stride1_ + k * fresh.stride2_ + l * fresh.stride3_];
            if constexpr (kTrivial) {
              to = from;
            } else {
              std::swap(to, from);
            }
          }
  }
  *this = std::move(fresh);
}

template <class T, class P>
void BasicArray<T, P>::push(const T& value) {
  if (dim1_ != 0 || dim2_ != 0 || dim3_ != 0) arr_push_fail();
  const int32_t n = dim0_ + 1;
  if (n < capacity_ && data_ != nullptr) {
    // In place: the element behind the old end may hold an old value; it is
    // overwritten below.
    set_shape(n, 0, 0, 0, count_ + 1);
    (*this)(n - 1) = value;
    return;
  }
  // The value may live inside this array, whose storage the resize
  // releases: keep a copy across it.
  T keep(value);
  redim(n);
  (*this)(n - 1) = std::move(keep);
}

template <class T, class P>
void BasicArray<T, P>::copy_from(const BasicArray& other) {
  dim(other.dim0_, other.dim1_, other.dim2_, other.dim3_);
  if (data_ == nullptr || other.data_ == nullptr) return;
  if constexpr (kTrivial) {
    std::memcpy(static_cast<void*>(data_), static_cast<const void*>(other.data_),
                static_cast<size_t>(count_) * sizeof(T));
  } else {
    for (int32_t e = 0; e < count_; ++e) data_[e] = other.data_[e];
  }
}
