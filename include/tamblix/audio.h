/// \file
/// \brief Sound effects in numbered slots with voices, and one music track.
///
/// A sound is a WAV file loaded into a slot 0..4095. Each slot has 1 to 4
/// voices, so the same effect can sound up to four times at once. A playing
/// sound is named by its channel, `slot * 256 + voice`. Music is one track at
/// a time, streamed from a file on disk.
#pragma once
#include <cstdint>

class BasicString;

/// \addtogroup sound
/// @{

/// Loads a WAV file into a sound slot, playable up to `voices` times at once.
///
/// The file is found through the media lookup (a file in Media/ beside the
/// program, or a memory file of the packed media). The reader takes
/// uncompressed PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits,
/// at 1000 to 384000 samples per second, in files up to 512 MiB; a file of
/// more than two channels plays its first two. Slots that load the same
/// file share one copy of its samples. Once the file is found, whatever the
/// slot held before is stopped and released, also when the new load then
/// fails.
///
/// \param file    name of the WAV file, e.g. "Media/boom.wav"
/// \param slot    sound slot 0..4095
/// \param voices  how many plays of this sound may overlap; clamped to 1..4
/// \par Errors
/// Clears the error code first. A slot outside 0..4095: error 7
/// (TMX_ERR_OUT_OF_MEMORY) and a log line, nothing else changes. A missing
/// file: error 3 (TMX_ERR_NO_SUCH_FILE), and the slot keeps what it held
/// (empty, or the sound loaded before). A file that cannot be loaded (not a
/// WAV, an unsupported format, too large), or no sound output device: error
/// 3 and an empty slot. Each failed load writes one line to ErrorLog.txt
/// naming the file and the reason ("snd_load: boom.wav: not found"). The
/// program goes on in every case.
/// \par Example
/// \code snd_load("Media/jump.wav", 1, 2); \endcode
void snd_load(const BasicString& file, int slot, int voices);

/// Starts the sound of a slot on one of its voices.
///
/// The slot's voices are used in turn: the play takes the voice of the last
/// play when that one has finished, else the next voice, cutting that one off
/// when it still sounds. A slot of one voice that is still playing does not
/// start again (result -1).
///
/// \param slot    sound slot 0..4095
/// \param pan     -1 (left only) .. 0 (both sides) .. 1 (right only);
///                clamped to -1..1, NaN counts as 0. The far side is lowered
///                by `|pan| * 100` dB, so 0.1 already makes it clearly quieter.
/// \param volume  0..1 as loudness of the wave (0.5 is half the amplitude),
///                in steps of 0.01 (truncated); above 1 counts as 1, 0 or
///                less (or NaN) plays silently
/// \return The channel `slot * 256 + voice` of the voice that plays, or -1
///         when nothing could be played: an empty slot, a one-voice slot
///         still busy, no sound output device (the error code stays 0).
///         A slot outside 0..4095 returns 0, which is also the channel of
///         slot 0's first voice: check the error code to tell them apart.
/// \par Errors
/// Clears the error code first; a slot outside 0..4095 leaves error 7
/// (TMX_ERR_OUT_OF_MEMORY) and writes a log line (the first 16 times).
/// \par Example
/// \code int ch = snd_play(1, -0.5, 0.8);  // slot 1, towards the left, a little quieter \endcode
int snd_play(int slot, double pan, double volume);

/// Stops any music and plays a music file from its start.
///
/// The file is found through the media lookup (a file of the packed media
/// is first written out to a temporary file); it can be any format the
/// system's music decoder knows (MP3, OGG, WAV, ...). Each call sets the music
/// volume back to 1, so call mus_volume() afterwards. A looping track of half
/// a second or more goes from its end straight back to its start; a shorter
/// one (or one of unknown length) starts again every 500 ms.
///
/// \param file  name of the music file, e.g. "Media/music.mp3"
/// \param loop  non-zero: play for ever; 0: play once
/// \par Errors
/// Clears the error code first. A file that is missing or cannot be decoded
/// (also when there is no sound output device): error 3
/// (TMX_ERR_NO_SUCH_FILE), a log line, and no music; the program goes on.
/// \par Example
/// \code mus_play("Media/music.mp3", 1); \endcode
void mus_play(const BasicString& file, int loop);

/// Stops the music and releases the track. Without music nothing happens.
/// \par Errors
/// None; the error code is not changed.
void mus_stop();

/// Tells whether a voice of a sound still plays.
///
/// \param channel  a channel `slot * 256 + voice`, as snd_play() returned it
/// \return 1 while that voice plays, else 0 (also for a voice number at or
///         above the slot's voice count, and for an empty slot)
/// \par Errors
/// Clears the error code first. A channel whose slot (`channel >> 8`, so
/// also any negative channel) lies outside 0..4095 gives 0 with error 7
/// (TMX_ERR_OUT_OF_MEMORY) and a log line.
/// \par Example
/// \code if (!snd_is_playing(engine_channel)) engine_channel = snd_play(kEngineSound, 0, 1); \endcode
int snd_is_playing(int channel);

/// Stops one voice of a sound, or all voices of its slot.
///
/// \param channel  a channel `slot * 256 + voice`. A voice part at or above
///                 the slot's voice count stops all of the slot's voices
///                 (`slot * 256 + 255` stops them all). A negative channel,
///                 a slot above 4095 or an empty slot does nothing.
/// \par Errors
/// None; the error code is not changed.
void snd_stop(int channel);

/// Stops every voice of every sound slot. The slots stay loaded.
/// \par Errors
/// None; the error code is not changed.
void snd_stop_all();

/// Finds a free sound slot.
///
/// \return The highest empty slot (4095 downwards), or -1 when all 4096 slots
///         hold a sound.
/// \par Errors
/// Clears the error code first; no free slot leaves error 7
/// (TMX_ERR_OUT_OF_MEMORY).
/// \par Example
/// \code int slot = snd_gen_sound(); snd_load("Media/coin.wav", slot, 1); \endcode
int snd_gen_sound();

/// Tells whether the music plays.
///
/// \return 1 while looping music is loaded and not paused (also in the gap
///         before a short track starts again), or while the track's position
///         is before its end (a paused track included); 0 without music, once
///         a track that plays once has ended, and for a track of unknown
///         length that is not looping.
int mus_is_playing();

/// Pauses or resumes the music. Without music nothing happens.
///
/// \param pause  non-zero pauses, 0 resumes where the music stopped
void mus_pause(int pause);

/// Sets the music volume.
///
/// \param volume  0 (silent) .. 1 (normal, the default), in steps of 0.001;
///                values above 1 count as 1, below 0 as 0. Without music the
///                value is not applied, and mus_play() sets the volume back
///                to 1.
/// \par Example
/// \code mus_play("Media/music.mp3", 1); mus_volume(0.5); \endcode
void mus_volume(double volume);

/// Puts the music back to its start and plays it.
///
/// Also a paused or ended track plays again. Without music nothing happens.
void mus_rewind();

/// @}
