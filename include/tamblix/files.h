/// \file
/// \brief File channels, whole-file commands and line files.
///
/// Eight numbered file channels (0..7) read and write binary and text files;
/// the whole-file commands give a file's size and time and copy files; the
/// line files show a small text file as an array of lines. Names take "/" and
/// "\\" as separators. A name starting with "mem://" is a memory file, a file
/// of the media packed into the program (read only).
///
/// \par Errors
/// A channel number outside 0..7 in sys_open_file() gives error 7
/// (TMX_ERR_OUT_OF_MEMORY) and result 0; in any other channel command error 7
/// and the program ends. These end the program with error 3
/// (TMX_ERR_NO_SUCH_FILE): a read of a channel that is not open (or opened
/// for appending), a read past the end of a disk file, a read at a position
/// beyond the end of a memory file, a line read at the end of the file, a
/// write (even of an empty text) to a channel without a disk file open for
/// writing, and a short write. The program then ends as on any fatal error
/// (exit code 4), with a line naming the channel, the command and the reason
/// in the error log and on the standard error stream. So a program is
/// expected to know its files' layout: check sys_file_size() or read line by
/// line only as far as the file goes. The whole-file and line-file commands
/// record error 3 and go on.
///
/// \par Buffering
/// Writes are buffered, but the bytes reach the file before anything can
/// look at it: a seek, read or close of the channel, the opening of any
/// channel, the whole-file and line-file commands, the starting of another
/// program (sys_shell_command(), sys_shell_end(), sys_open_document()) and
/// the program's end. A short write (a full disk, a file-size limit, a pipe
/// whose reader has gone) is found there and ends the program then (error
/// 3); at the program's end it is recorded and reported, and the other
/// channels are still written. Two channels open on the same file see each
/// other's writes at once.
#pragma once
#include <cstdint>

#include "tamblix/string.h"

/// \addtogroup files
/// @{

/// Opens a file on a channel, closing what the channel had open.
///
/// \param channel  channel 0..7
/// \param name     file name; read mode finds it through the media lookup
///                 (Media/ beside the program, memory files too), the other
///                 modes use the name as it is
/// \param mode     < 0: append (the file is created when missing; write only,
///                 the position at its end; a seek moves where the next write
///                 goes). 0: write (a new empty file, readable too: an
///                 existing file is emptied, and a directory of that name is
///                 removed when it is empty). > 0: read.
/// \return 1 when the file is open, else 0
/// \par Errors
/// Clears the error code first. A channel outside 0..7: error 7
/// (TMX_ERR_OUT_OF_MEMORY), result 0, the program goes on. A file that
/// cannot be opened (missing for reading, a memory file for writing, no
/// permission): error 3 (TMX_ERR_NO_SUCH_FILE), result 0, the channel closed.
/// \par Example
/// \code if (sys_open_file(0, "scores.dat", 1)) { int32_t n; sys_read_i32(0, n); sys_close_file(0); } \endcode
int sys_open_file(int channel, const BasicString& name, int mode);

/// Closes a channel, writing its buffered bytes first. A channel that is not
/// open stays closed.
///
/// \param channel  channel 0..7
/// \par Errors
/// A channel outside 0..7: error 7 and the program ends. Bytes that cannot
/// all be written: error 3 and the program ends.
void sys_close_file(int channel);

/// Moves a channel's position. A channel that is not open is not changed.
///
/// \param channel  channel 0..7
/// \param offset   bytes (may be negative)
/// \param origin   0: from the start; > 0: from the current position; < 0:
///                 from the end (`sys_seek_file(ch, -4, -1)` goes 4 bytes
///                 before the end)
/// \par Errors
/// A channel outside 0..7: error 7 and the program ends. A target before
/// the start of the file: error 3 and a log line, the position stays; the
/// program goes on.
void sys_seek_file(int channel, int64_t offset, int origin);

/// Gives a channel's position.
///
/// \param channel  channel 0..7
/// \return Bytes from the start of the file; 0 for a channel that is not open
/// \par Errors
/// A channel outside 0..7: error 7 and the program ends.
int64_t sys_file_position(int channel);

/// Reads the next line of text.
///
/// A line ends at a line feed, which is not part of it, nor a carriage return
/// before it (a disk file's last line also loses a carriage return that ends
/// the file, a memory file's keeps it). A line is at most 1024 bytes: a longer
/// one comes in pieces, one per read. The last line needs no line feed.
///
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  receives the line
/// \par Errors
/// Fatal (see the file's errors): a bad channel (error 7); a channel not open
/// for reading, or a read at the end of the file (error 3).
/// \par Example
/// \code BasicString line; sys_read_line(0, line); \endcode
void sys_read_line(int channel, BasicString& out);

/// Reads the next line as a whole number.
///
/// The line is read as sys_read_line() does and converted as text_to_int()
/// does (the digits after an optional sign; 0 when there are none).
///
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  receives the number
/// \par Errors
/// Fatal, as for sys_read_line().
void sys_read_int_line(int channel, int32_t& out);

/// Reads the next line as a real number.
///
/// The line is read as sys_read_line() does and converted as text_to_real()
/// does.
///
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  receives the number
/// \par Errors
/// Fatal, as for sys_read_line().
void sys_read_real_line(int channel, double& out);

/// Reads a number of bytes as text.
///
/// The text keeps every byte, zero bytes included. A memory file gives what
/// it holds up to its end and zeros after it (at most 64 KiB of them); the
/// position advances by the bytes read.
///
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  receives exactly `count` bytes
/// \param count     how many bytes; 0 or less gives the empty text (the
///                  channel number is checked all the same)
/// \par Errors
/// Fatal: a bad channel (error 7); a channel not open for reading, fewer
/// than `count` bytes left in a disk file, a count reaching more than 64 KiB
/// past a memory file's end, or above 2147483632 (error 3).
void sys_read_text(int channel, BasicString& out, int64_t count);

/// Reads one byte as an unsigned number. Numbers in files are little-endian,
/// reals IEEE.
///
/// At the end of a memory file the bytes that are there are read and the
/// rest of the value is zero (this holds for every number read).
///
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  0..255
/// \par Errors
/// Fatal: a bad channel (error 7); a channel not open for reading, a read
/// past the end of a disk file, or at a position beyond a memory file's end
/// (error 3). The same holds for every number read.
void sys_read_u8(int channel, int32_t& out);

/// Reads two bytes as an unsigned number.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  0..65535
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_u16(int channel, int32_t& out);

/// Reads four bytes as an unsigned number, into a 32-bit variable.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  the bits as a signed 32-bit value (4294967295 reads as -1)
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_u32(int channel, int32_t& out);

/// Reads four bytes as an unsigned number, into a 64-bit variable.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  0 .. 4294967295
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_u32(int channel, int64_t& out);

/// Reads four bytes as an unsigned number, into a real variable.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  0 .. 4294967295
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_u32(int channel, double& out);

/// Reads one byte as a signed number.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  -128..127
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_i8(int channel, int32_t& out);

/// Reads two bytes as a signed number.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  -32768..32767
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_i16(int channel, int32_t& out);

/// Reads four bytes as a signed number.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  -2147483648..2147483647
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_i32(int channel, int32_t& out);

/// Reads a 4-byte (single precision) real.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  the value
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_f32(int channel, double& out);

/// Reads an 8-byte (double precision) real.
/// \param channel   channel 0..7, open for reading or writing
/// \param[out] out  the value
/// \par Errors
/// Fatal, as for sys_read_u8().
void sys_read_f64(int channel, double& out);

/// Writes a text, then a carriage return and a line feed.
///
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param text     the text (may be empty: the line is then empty)
/// \par Errors
/// Fatal: a bad channel (error 7); a channel not open for writing, a memory
/// file, or bytes that cannot be written (error 3).
/// \par Example
/// \code sys_write_line(1, "score 100"); \endcode
void sys_write_line(int channel, const BasicString& text);

/// Writes the text's bytes as they are, with no line end.
///
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param text     the bytes to write; an empty text writes nothing but still
///                 needs a channel that can be written
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_text(int channel, const BasicString& text);

/// Writes the low byte of the value. Signed and unsigned forms of a size
/// write the same bytes (-1 and 255 both give 0xFF); numbers are written
/// little-endian, reals IEEE.
///
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value; only its low 8 bits count
/// \par Errors
/// Fatal, as for sys_write_line(). The same holds for every number write.
void sys_write_u8(int channel, int32_t value);

/// Writes the low two bytes of the value.
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value; only its low 16 bits count
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_u16(int channel, int32_t value);

/// Writes the low four bytes of the value.
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value, 0 .. 4294967295; only its low 32 bits count
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_u32(int channel, int64_t value);

/// Writes the low byte of the value (the same byte as sys_write_u8()).
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value, -128..127; only its low 8 bits count
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_i8(int channel, int32_t value);

/// Writes the low two bytes of the value (the same bytes as sys_write_u16()).
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value, -32768..32767; only its low 16 bits count
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_i16(int channel, int32_t value);

/// Writes the value as four bytes.
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_i32(int channel, int32_t value);

/// Writes the value as a 4-byte (single precision) real; it is rounded to
/// single precision.
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_f32(int channel, double value);

/// Writes the value as an 8-byte (double precision) real.
/// \param channel  channel 0..7, open for writing or appending on a disk file
/// \param value    the value
/// \par Errors
/// Fatal, as for sys_write_line().
void sys_write_f64(int channel, double value);

/// Gives the size of a file.
///
/// \param name  a disk file (the name as it is, no media lookup) or a memory
///              file
/// \return The size in bytes; 0 when the file cannot be opened (missing, or
///         no permission)
/// \par Errors
/// None; the error code is not changed.
int64_t sys_file_size(const BasicString& name);

/// Gives the time a disk file was last written.
///
/// \param name  a disk file (the name as it is)
/// \return The local time as "YYYY-MM-DD hh:mm:ss"; empty for a file that is
///         missing, a directory or a memory file
/// \par Errors
/// A missing file, a directory or a memory file: error 3; the program goes
/// on. The error code is not cleared first.
BasicString sys_file_time(const BasicString& name);

/// Copies a file (disk or memory) to a disk file.
///
/// The target is replaced only once the copy is complete and on the disk,
/// keeping its permission bits; on any failure (a file-size limit included)
/// it stays as it was and no temporary file is left. A file copied onto
/// itself is left alone.
///
/// \param from  the file to copy (the name as it is, or a memory file)
/// \param to    the disk file to write
/// \par Errors
/// A source that cannot be opened, or a target that cannot be written (a
/// memory file included): error 3 and a log line; the program goes on. The
/// error code is not cleared first.
/// \par Example
/// \code sys_copy_file("save.dat", "save.bak"); \endcode
void sys_copy_file(const BasicString& from, const BasicString& to);

/// Gets one line of a small text file.
///
/// The line files hold one file at a time in a cache of 256 lines of up to
/// 1023 bytes each. Asking for another file first writes the cached one back
/// (when it was changed) and then reads the new one; a file asked for again
/// is not read again, so changes other programs make to it meanwhile are not
/// seen. Lines end at a line feed; control characters (a carriage return, a
/// tab) at a line's end are dropped. A line of more than 1024 bytes is read
/// in pieces of 1024, each piece one line of the cache cut to its first 1023
/// bytes. A file that is not found stays in the cache as an empty file:
/// asking for it again gives "" and 0.
///
/// \param name      the file (found through the media lookup, memory files
///                  too)
/// \param line      line number 0..255
/// \param[out] out  the line; "" for a line past the file's end, "NO_DATA"
///                  for a line number outside 0..255, "NO_FILE" when the file
///                  is not found
/// \return 0, 7 for a line number outside 0..255, or 3 when the file is not
///         found
/// \par Errors
/// Clears the error code first; leaves the result as the error code (7 or
/// 3). The program goes on.
/// \par Example
/// \code BasicString name; sys_get_file_line("settings.txt", 0, name); \endcode
int sys_get_file_line(const BasicString& name, int line, BasicString& out);

/// Replaces one line of a small text file in the line-file cache.
///
/// A file that does not exist starts empty. The file is written back, lines 0
/// to the highest line used, each ended by a carriage return and a line feed,
/// when another file is asked for and at the program's end (a memory file is
/// never written). Texts over 1023 bytes are cut there, and at a zero byte.
///
/// \param name  the file (looked up as in sys_get_file_line())
/// \param line  line number 0..255
/// \param text  the new line
/// \return 0, or 7 for a line number outside 0..255
/// \par Errors
/// Clears the error code first. A line number outside 0..255: error 7,
/// nothing changes. A file that does not exist yet leaves error 3 although
/// the result is 0 (the line is stored all the same). A failed write-back of
/// the file cached before: error 3 and a log line, the old file stays.
/// \par Example
/// \code sys_put_file_line("settings.txt", 0, "Player"); \endcode
int sys_put_file_line(const BasicString& name, int line, const BasicString& text);

/// @}
