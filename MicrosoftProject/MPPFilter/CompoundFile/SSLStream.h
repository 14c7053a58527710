#pragma once
// A stream of a compound file, with little-endian typed reads and writes.
// The wrapper keeps its root alive; the engine stream stays open until the
// root closes. Every operation but streamName() records the code of its
// engine call in lastError(), 0 on success; a typed read that fails answers 0
// (none for dates) and callers check lastError().
//
// "long" and "dword" are 32-bit here, "short" and "word" 16-bit.

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLObject.h"
#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

class SSLRoot;

class SSLStream : public SSLObject {
public:
    SSLStream(Ref<SSLRoot> root, Stream* stream, StgInfo streamInfo);
    ~SSLStream() override;

    std::string streamName() const;

    bool seekFromStart(int32_t offset);
    bool seekFromCurrentPos(int32_t offset);
    bool rewind();
    uint32_t position();
    // size − position, 0 beyond the end.
    uint32_t bytesAvailable();

    // The bytes read, or −1 when the read reports an error (the end of the
    // stream included); the bytes read stay in the buffer either way.
    int64_t readBytes(uint32_t count, void* into);
    int8_t readByte();
    uint8_t readUByte();
    int16_t readShort();
    uint16_t readUShort();
    int32_t readInt();
    uint32_t readUInt();
    int64_t readLong();
    uint64_t readULong();
    float readFloat();
    double readDouble();
    // UTF-16 units up to a NUL unit or `length` units; null when a read fails.
    std::optional<std::string> readStringWithLength(uint32_t length);
    // `length` bytes as UTF-8 up to the first NUL byte; null when not UTF-8
    // or when the read fails.
    std::optional<std::string> readBytesIntoString(uint32_t length);

    // MPP dates and times: 2-byte day numbers since 1983-12-31, times of day
    // in tenths of a minute. None (or −1) when 0xFFFF or when a read fails.
    double readTimeInterval();
    std::optional<SystemDate> readDate();
    std::optional<SystemDate> readDateTime();

    bool writeBuffer(const void* bytes, int32_t length);
    bool writeLEshort(int16_t value);
    bool writeLEword(uint16_t value);
    bool writeLElong(int32_t value);
    bool writeLEdword(uint32_t value);
    bool writeLEfloat(float value);
    bool writeLEdouble(double value);
    bool writeLEwchar(char32_t value);
    // `length` units of the string (its length plus its NUL when 0), each the
    // low 16 bits of a character; answers the units written.
    uint32_t writeLEwstring(std::u32string_view string, uint32_t length);

private:
    bool readExactly(void* into, uint32_t width);
    bool usable();

    Ref<SSLRoot> root_;
    Stream* m_pStream = nullptr;
    StgInfo m_pInfo;
};

} // namespace zk
