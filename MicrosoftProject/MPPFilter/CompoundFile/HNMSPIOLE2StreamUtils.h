#pragma once
// Little-endian field decoders over byte buffers, and the MPP value encodings
// (day numbers since the MPP epoch, times of day and durations in tenths of a
// minute, timestamps of time then day).
//
// None of the decoders checks bounds: the caller makes sure that offset plus
// the width lies inside its buffer (in 64-bit arithmetic). Offsets are bytes
// from the start of the buffer.

#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>

namespace zk {

class SSLStream;

uint64_t LE_GET_UINT8(const void* pointer);
float LE_GET_FLOAT(const void* pointer);
double LE_GET_DOUBLE(const void* pointer);

int8_t memReadByte(const void* buffer, int32_t offset);
uint8_t memReadUByte(const void* buffer, int32_t offset);
int16_t memReadShort(const void* buffer, int32_t offset);
uint16_t memReadUShort(const void* buffer, int32_t offset);
int32_t memReadInt(const void* buffer, int32_t offset);
uint32_t memReadUInt(const void* buffer, int32_t offset);
float memReadFloat(const void* buffer, int32_t offset);
double memReadDouble(const void* buffer, int32_t offset);
// Copies `count` bytes from buffer + offset; the ranges may overlap.
void memReadByteArray(void* destination, const void* buffer, int32_t offset, uint32_t count);

// Reads `count` bytes into the buffer; true when the stream's lastError() is
// 0 afterwards.
bool streamGetByteArrayPtr(SSLStream* stream, void* buffer, uint32_t count);

// 31 December 1983 00:00:00 UTC. MPP values carry no time zone: a wall-clock
// reading is decoded as if it were UTC.
SystemDate getMPPEpoch();

// A 2-byte day number (signed: 0xFFFF is none, 0x8000 to 0xFFFE lie before
// the epoch).
std::optional<SystemDate> memReadDate(const void* buffer, int32_t offset);
// A 2-byte time of day (unsigned tenths of a minute) in microseconds.
int64_t memReadTime(const void* buffer, int32_t offset);
// Time of day at offset, day at offset + 2; none when either is 0xFFFF.
std::optional<SystemDate> memReadTimestamp(const void* buffer, int32_t offset);
int16_t memReadDurationShort(const void* buffer, int32_t offset);
int32_t memReadDurationInt(const void* buffer, int32_t offset);
int64_t memReadDurationLong(const void* buffer, int32_t offset);
// 6 bytes: 4 at offset plus 2 at offset + 4 times 2^32.
int64_t memReadDurationLong6(const void* buffer, int32_t offset);
double memReadDurationDouble(const void* buffer, int32_t offset);

} // namespace zk
