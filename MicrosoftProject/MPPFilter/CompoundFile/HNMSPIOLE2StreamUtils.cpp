#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/RTFPlainText.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace zk {

namespace {

uint64_t littleEndian(const uint8_t* p, int width)
{
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The `width` bytes at `offset` as an unsigned little-endian number, or none
// when they do not lie inside the buffer.
std::optional<uint64_t> field(MPPByteView buffer, int32_t offset, int width)
{
    if (!memFieldFits(buffer.size(), offset, width))
        return std::nullopt;
    return littleEndian(buffer.data() + offset, width);
}

// 1983-12-31 00:00:00 UTC, in seconds since 1970.
constexpr double kMPPEpochUnixTime = 441676800.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kSecondsPerTenthOfMinute = 6.0;

} // namespace

uint64_t LE_GET_UINT8(std::span<const uint8_t, 8> bytes) { return littleEndian(bytes.data(), 8); }
float LE_GET_FLOAT(std::span<const uint8_t, 4> bytes) { return std::bit_cast<float>(uint32_t(littleEndian(bytes.data(), 4))); }
double LE_GET_DOUBLE(std::span<const uint8_t, 8> bytes) { return std::bit_cast<double>(LE_GET_UINT8(bytes)); }

bool memFieldFits(size_t size, int64_t offset, int64_t width)
{
    return offset >= 0 && width >= 0 && uint64_t(offset) + uint64_t(width) <= uint64_t(size);
}

std::optional<int8_t> memReadByte(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 1))
        return int8_t(uint8_t(*v));
    return std::nullopt;
}

std::optional<uint8_t> memReadUByte(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 1))
        return uint8_t(*v);
    return std::nullopt;
}

std::optional<int16_t> memReadShort(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 2))
        return int16_t(uint16_t(*v));
    return std::nullopt;
}

std::optional<uint16_t> memReadUShort(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 2))
        return uint16_t(*v);
    return std::nullopt;
}

std::optional<int32_t> memReadInt(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 4))
        return int32_t(uint32_t(*v));
    return std::nullopt;
}

std::optional<uint32_t> memReadUInt(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 4))
        return uint32_t(*v);
    return std::nullopt;
}

std::optional<float> memReadFloat(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 4))
        return std::bit_cast<float>(uint32_t(*v));
    return std::nullopt;
}

std::optional<double> memReadDouble(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 8))
        return std::bit_cast<double>(*v);
    return std::nullopt;
}

bool memReadByteArray(void* destination, MPPByteView buffer, int32_t offset, uint32_t count)
{
    if (!memFieldFits(buffer.size(), offset, count))
        return false;
    if (count > 0)
        std::memmove(destination, buffer.data() + offset, count);
    return true;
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

std::optional<SystemDate> memReadDate(MPPByteView buffer, int32_t offset)
{
    std::optional<int16_t> days = memReadShort(buffer, offset);
    if (!days || *days == -1)
        return std::nullopt;
    return getMPPEpoch().dateByAddingTimeInterval(*days * kSecondsPerDay);
}

std::optional<int64_t> memReadTime(MPPByteView buffer, int32_t offset)
{
    if (auto tenths = memReadUShort(buffer, offset))
        return int64_t(*tenths) * 6000000;
    return std::nullopt;
}

std::optional<SystemDate> memReadTimestamp(MPPByteView buffer, int32_t offset)
{
    if (!memFieldFits(buffer.size(), offset, 4))
        return std::nullopt;
    int16_t tenths = *memReadShort(buffer, offset);
    int16_t days = *memReadShort(buffer, offset + 2);
    if (tenths == -1 || days == -1)
        return std::nullopt;
    return getMPPEpoch().dateByAddingTimeInterval(days * kSecondsPerDay + tenths * kSecondsPerTenthOfMinute);
}

std::optional<int16_t> memReadDurationShort(MPPByteView buffer, int32_t offset) { return memReadShort(buffer, offset); }
std::optional<int32_t> memReadDurationInt(MPPByteView buffer, int32_t offset) { return memReadInt(buffer, offset); }

std::optional<int64_t> memReadDurationLong(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 8))
        return int64_t(*v);
    return std::nullopt;
}

std::optional<int64_t> memReadDurationLong6(MPPByteView buffer, int32_t offset)
{
    if (auto v = field(buffer, offset, 6))
        return int64_t(*v);
    return std::nullopt;
}

std::optional<double> memReadDurationDouble(MPPByteView buffer, int32_t offset) { return memReadDouble(buffer, offset); }

int32_t memReadUnicode(std::string* text, MPPByteView buffer, int32_t offset)
{
    if (offset < 0 || uint64_t(offset) >= buffer.size())
        throw std::logic_error("Invalid offset in the buffer.");
    // Notes are kept as RTF: their plain text, without the last byte (the
    // terminating NUL).
    const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()) + offset, buffer.size() - size_t(offset) - 1);
    if (std::optional<std::string> plain = plainTextOfRTF(bytes)) {
        int32_t count = 0;
        for (const char c : *plain)
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (text)
            *text += *plain;
        return count;
    }
    std::u32string characters;
    size_t end = buffer.size() - (buffer.size() - size_t(offset)) % 2;
    for (size_t i = size_t(offset); i < end; i += 2) {
        char32_t unit = char32_t(buffer[i] | (buffer[i + 1] << 8));
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < end) {
            char32_t low = char32_t(buffer[i + 2] | (buffer[i + 3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                characters.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Unpaired surrogates become U+FFFD in the conversion below.
        characters.push_back(unit);
    }
    if (text)
        *text += SSL::stringWithWCharStr(characters);
    return int32_t(characters.size());
}

} // namespace zk
