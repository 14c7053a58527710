#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <bit>
#include <cstring>

namespace zk {

namespace {

const uint8_t* at(const void* buffer, int32_t offset) { return static_cast<const uint8_t*>(buffer) + offset; }

uint64_t littleEndian(const uint8_t* p, int width)
{
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// 1983-12-31 00:00:00 UTC, in seconds since 1970.
constexpr double kMPPEpochUnixTime = 441676800.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kSecondsPerTenthOfMinute = 6.0;

} // namespace

uint64_t LE_GET_UINT8(const void* pointer) { return littleEndian(static_cast<const uint8_t*>(pointer), 8); }
float LE_GET_FLOAT(const void* pointer) { return std::bit_cast<float>(uint32_t(littleEndian(static_cast<const uint8_t*>(pointer), 4))); }
double LE_GET_DOUBLE(const void* pointer) { return std::bit_cast<double>(LE_GET_UINT8(pointer)); }

int8_t memReadByte(const void* buffer, int32_t offset) { return int8_t(*at(buffer, offset)); }
uint8_t memReadUByte(const void* buffer, int32_t offset) { return *at(buffer, offset); }
int16_t memReadShort(const void* buffer, int32_t offset) { return int16_t(memReadUShort(buffer, offset)); }
uint16_t memReadUShort(const void* buffer, int32_t offset) { return uint16_t(littleEndian(at(buffer, offset), 2)); }
int32_t memReadInt(const void* buffer, int32_t offset) { return int32_t(memReadUInt(buffer, offset)); }
uint32_t memReadUInt(const void* buffer, int32_t offset) { return uint32_t(littleEndian(at(buffer, offset), 4)); }
float memReadFloat(const void* buffer, int32_t offset) { return LE_GET_FLOAT(at(buffer, offset)); }
double memReadDouble(const void* buffer, int32_t offset) { return LE_GET_DOUBLE(at(buffer, offset)); }

void memReadByteArray(void* destination, const void* buffer, int32_t offset, uint32_t count)
{
    std::memmove(destination, at(buffer, offset), count);
}

bool streamGetByteArrayPtr(SSLStream* stream, void* buffer, uint32_t count)
{
    stream->readBytes(count, buffer);
    return stream->lastError() == 0;
}

SystemDate getMPPEpoch()
{
    return SystemDate::fromUnixTime(kMPPEpochUnixTime);
}

std::optional<SystemDate> memReadDate(const void* buffer, int32_t offset)
{
    int16_t days = memReadShort(buffer, offset);
    if (days == -1)
        return std::nullopt;
    return getMPPEpoch().dateByAddingTimeInterval(days * kSecondsPerDay);
}

int64_t memReadTime(const void* buffer, int32_t offset)
{
    return int64_t(memReadUShort(buffer, offset)) * 6000000;
}

std::optional<SystemDate> memReadTimestamp(const void* buffer, int32_t offset)
{
    int16_t tenths = memReadShort(buffer, offset);
    int16_t days = memReadShort(buffer, offset + 2);
    if (tenths == -1 || days == -1)
        return std::nullopt;
    return getMPPEpoch().dateByAddingTimeInterval(days * kSecondsPerDay + tenths * kSecondsPerTenthOfMinute);
}

int16_t memReadDurationShort(const void* buffer, int32_t offset) { return memReadShort(buffer, offset); }
int32_t memReadDurationInt(const void* buffer, int32_t offset) { return memReadInt(buffer, offset); }
int64_t memReadDurationLong(const void* buffer, int32_t offset) { return int64_t(LE_GET_UINT8(at(buffer, offset))); }

int64_t memReadDurationLong6(const void* buffer, int32_t offset)
{
    return int64_t(memReadUInt(buffer, offset)) + (int64_t(memReadUShort(buffer, offset + 4)) << 32);
}

double memReadDurationDouble(const void* buffer, int32_t offset) { return memReadDouble(buffer, offset); }

} // namespace zk
