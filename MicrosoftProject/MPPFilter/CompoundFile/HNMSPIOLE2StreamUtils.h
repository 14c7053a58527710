#pragma once
// Little-endian field decoders over byte buffers, and the MPP value encodings
// (day numbers since the MPP epoch, times of day and durations in tenths of a
// minute, timestamps of time then day).
//
// Every decoder takes the buffer with its size and checks that offset plus
// the width lies inside it (in 64-bit arithmetic): a field that does not fit
// gives none (false for memReadByteArray) and nothing is read. Offsets are
// bytes from the start of the buffer.

#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zk {

class SSLStream;

// The buffer that a decoder reads: its bytes and its size.
using MPPByteView = std::span<const uint8_t>;

// Raw decoders over exactly the bytes of the value.
uint64_t LE_GET_UINT8(std::span<const uint8_t, 8> bytes);
float LE_GET_FLOAT(std::span<const uint8_t, 4> bytes);
double LE_GET_DOUBLE(std::span<const uint8_t, 8> bytes);

// True when `width` bytes at `offset` lie inside a buffer of `size` bytes.
bool memFieldFits(size_t size, int64_t offset, int64_t width);

std::optional<int8_t> memReadByte(MPPByteView buffer, int32_t offset);
std::optional<uint8_t> memReadUByte(MPPByteView buffer, int32_t offset);
std::optional<int16_t> memReadShort(MPPByteView buffer, int32_t offset);
std::optional<uint16_t> memReadUShort(MPPByteView buffer, int32_t offset);
std::optional<int32_t> memReadInt(MPPByteView buffer, int32_t offset);
std::optional<uint32_t> memReadUInt(MPPByteView buffer, int32_t offset);
std::optional<float> memReadFloat(MPPByteView buffer, int32_t offset);
std::optional<double> memReadDouble(MPPByteView buffer, int32_t offset);
// Copies `count` bytes from buffer + offset; the ranges may overlap. False,
// copying nothing, when they do not lie inside the buffer.
bool memReadByteArray(void* destination, MPPByteView buffer, int32_t offset, uint32_t count);

// Reads `count` bytes into the buffer; true when the stream's lastError() is
// 0 afterwards.
bool streamGetByteArrayPtr(SSLStream* stream, void* buffer, uint32_t count);

// 31 December 1983 00:00:00 UTC. MPP values carry no time zone: a wall-clock
// reading is decoded as if it were UTC.
SystemDate getMPPEpoch();

// A 2-byte day number (signed: 0xFFFF is none, 0x8000 to 0xFFFE lie before
// the epoch).
std::optional<SystemDate> memReadDate(MPPByteView buffer, int32_t offset);
// A 2-byte time of day (unsigned tenths of a minute) in microseconds.
std::optional<int64_t> memReadTime(MPPByteView buffer, int32_t offset);
// Time of day at offset, day at offset + 2; none when either is 0xFFFF.
std::optional<SystemDate> memReadTimestamp(MPPByteView buffer, int32_t offset);
std::optional<int16_t> memReadDurationShort(MPPByteView buffer, int32_t offset);
std::optional<int32_t> memReadDurationInt(MPPByteView buffer, int32_t offset);
std::optional<int64_t> memReadDurationLong(MPPByteView buffer, int32_t offset);
// 6 bytes: 4 at offset plus 2 at offset + 4 times 2^32.
std::optional<int64_t> memReadDurationLong6(MPPByteView buffer, int32_t offset);
std::optional<double> memReadDurationDouble(MPPByteView buffer, int32_t offset);

// Appends the text held in the buffer from `offset` to its end: the plain
// text of an RTF document when the bytes before the last one are one, else
// UTF-16LE up to the first NUL unit (or the end), unpaired surrogates as
// U+FFFD. Answers
// the number of characters appended. An offset outside the buffer throws
// std::logic_error("Invalid offset in the buffer.").
int32_t memReadUnicode(std::string* text, MPPByteView buffer, int32_t offset);

} // namespace zk
