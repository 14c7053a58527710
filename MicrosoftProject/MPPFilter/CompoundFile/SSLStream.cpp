#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "Platform/Foundation/VFCharacterSet.h"

#include <bit>
#include <cstring>
#include <vector>

namespace zk {

SSLStream::SSLStream(Ref<SSLRoot> root, Stream* stream, StgInfo streamInfo)
    : root_(std::move(root)), m_pStream(stream), m_pInfo(std::move(streamInfo))
{
}

SSLStream::~SSLStream() = default;

// The engine stream lives only while the root's file is open; a root that
// finished writing refuses every further request.
bool SSLStream::usable()
{
    if (root_ && root_->engineRoot())
        return true;
    record(kSSLErrorInvalidArgument);
    return false;
}

std::string SSLStream::streamName() const
{
    return SSL::stringWithWCharStr(m_pInfo.name);
}

bool SSLStream::seekFromStart(int32_t offset)
{
    return usable() && record(streamSeek(m_pStream, offset, kSSLSeekStart, nullptr)) == kSSLNoError;
}

bool SSLStream::seekFromCurrentPos(int32_t offset)
{
    return usable() && record(streamSeek(m_pStream, offset, kSSLSeekCurrent, nullptr)) == kSSLNoError;
}

bool SSLStream::rewind()
{
    return seekFromStart(0);
}

uint32_t SSLStream::position()
{
    uint32_t at = 0;
    if (usable())
        record(streamGetPosition(m_pStream, &at));
    return at;
}

uint32_t SSLStream::bytesAvailable()
{
    uint32_t available = 0;
    if (usable())
        record(streamGetBytesAvailable(m_pStream, &available));
    return available;
}

int64_t SSLStream::readBytes(uint32_t count, void* into)
{
    if (!usable())
        return -1;
    uint32_t length = count;
    if (record(streamRead(m_pStream, into, &length)) != kSSLNoError)
        return -1;
    return length;
}

// Reads exactly `width` bytes; fewer before the end of the stream leave the
// rest zero (the read itself succeeds, as the engine reports it).
bool SSLStream::readExactly(void* into, uint32_t width)
{
    std::memset(into, 0, width);
    return readBytes(width, into) >= 0;
}

int8_t SSLStream::readByte() { return int8_t(readUByte()); }

uint8_t SSLStream::readUByte()
{
    uint8_t b[1];
    readExactly(b, 1);
    return b[0];
}

int16_t SSLStream::readShort() { return int16_t(readUShort()); }

uint16_t SSLStream::readUShort()
{
    uint8_t b[2];
    readExactly(b, 2);
    return *memReadUShort(b, 0);
}

int32_t SSLStream::readInt() { return int32_t(readUInt()); }

uint32_t SSLStream::readUInt()
{
    uint8_t b[4];
    readExactly(b, 4);
    return *memReadUInt(b, 0);
}

int64_t SSLStream::readLong() { return readInt(); }

uint64_t SSLStream::readULong() { return readUInt(); }

float SSLStream::readFloat() { return std::bit_cast<float>(readUInt()); }

double SSLStream::readDouble()
{
    uint8_t b[8];
    readExactly(b, 8);
    return *memReadDouble(b, 0);
}

std::optional<std::string> SSLStream::readStringWithLength(uint32_t length)
{
    // One unit at a time: the reserve grows with what is actually read, never
    // with a length taken from a file.
    std::u16string units;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t b[2] = {0, 0};
        if (readBytes(2, b) < 0)
            return std::nullopt;
        char16_t unit = char16_t(b[0] | (b[1] << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        appendUTF8(out, c);
    }
    return out;
}

std::optional<std::string> SSLStream::readBytesIntoString(uint32_t length)
{
    if (!usable())
        return std::nullopt;
    // Never allocate more than the stream still holds.
    std::vector<char> bytes(std::min(length, bytesAvailable()));
    if (bytes.empty() && length > 0) {
        record(kSSLErrorEndOfStream);
        return std::nullopt;
    }
    int64_t got = readBytes(uint32_t(bytes.size()), bytes.data());
    if (got < 0)
        return std::nullopt;
    std::string_view text(bytes.data(), size_t(got));
    text = text.substr(0, text.find('\0'));
    if (!isValidUTF8(text))
        return std::nullopt;
    return std::string(text);
}

double SSLStream::readTimeInterval()
{
    uint8_t b[4];
    if (!readExactly(b, 2) || !readExactly(b + 2, 2))
        return -1;
    uint16_t tenths = *memReadUShort(b, 0), days = *memReadUShort(b, 2);
    if (tenths == 0xFFFF && days == 0xFFFF)
        return -1;
    return double(days) * 86400 + double(tenths) * 6;
}

std::optional<SystemDate> SSLStream::readDate()
{
    uint8_t b[2];
    if (!readExactly(b, 2))
        return std::nullopt;
    uint16_t days = *memReadUShort(b, 0);
    if (days == 0xFFFF)
        return std::nullopt;
    return getMPPEpoch().dateByAddingTimeInterval(double(days) * 86400);
}

std::optional<SystemDate> SSLStream::readDateTime()
{
    uint8_t b[2];
    if (!readExactly(b, 2))
        return std::nullopt;
    uint16_t tenths = *memReadUShort(b, 0);
    std::optional<SystemDate> date = readDate();
    if (!date)
        return std::nullopt;
    return date->dateByAddingTimeInterval(double(tenths) * 6);
}

bool SSLStream::writeBuffer(const void* bytes, int32_t length)
{
    if (!usable())
        return false;
    if (length < 0)
        return record(kSSLErrorInvalidArgument) == kSSLNoError;
    uint32_t count = uint32_t(length);
    return record(streamWrite(m_pStream, bytes, &count)) == kSSLNoError;
}

bool SSLStream::writeLEshort(int16_t value) { return writeLEword(uint16_t(value)); }

bool SSLStream::writeLEword(uint16_t value)
{
    uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    return writeBuffer(b, 2);
}

bool SSLStream::writeLElong(int32_t value) { return writeLEdword(uint32_t(value)); }

bool SSLStream::writeLEdword(uint32_t value)
{
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return writeBuffer(b, 4);
}

bool SSLStream::writeLEfloat(float value) { return writeLEdword(std::bit_cast<uint32_t>(value)); }

bool SSLStream::writeLEdouble(double value)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(bits >> (8 * i));
    return writeBuffer(b, 8);
}

bool SSLStream::writeLEwchar(char32_t value) { return writeLEword(uint16_t(value)); }

uint32_t SSLStream::writeLEwstring(std::u32string_view string, uint32_t length)
{
    size_t end = string.find(U'\0');
    if (end != std::u32string_view::npos)
        string = string.substr(0, end);
    uint32_t count = length == 0 ? uint32_t(string.size()) + 1 : length;
    uint32_t written = 0;
    for (; written < count; ++written) {
        char32_t c = written < string.size() ? string[written] : U'\0';
        if (!writeLEwchar(c))
            break;
    }
    return written;
}

} // namespace zk
