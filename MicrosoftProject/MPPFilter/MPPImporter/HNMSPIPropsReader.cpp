#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFCharacterSet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace zk {

namespace {

using FormatID = std::array<uint8_t, 16>;

// Format IDs as they are stored: the first three groups little-endian.
constexpr FormatID kFMTIDSummaryInformation = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                               0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr FormatID kFMTIDDocSummaryInformation = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                  0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
constexpr FormatID kFMTIDUserDefinedProperties = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                  0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

constexpr const char* kInitDomain = "MSPIPropsReader.initWithStream";
constexpr const char* kListDomain = "MSPIPropsReader.initPropertyList";
constexpr const char* kSetHeaderDomain = "MSPIPropsReader.initPropertySetStreamPacket";
constexpr const char* kSectionDomain = "MSPIPropsReader.iitPropertySetStreamPacket";
constexpr const char* kReadDomain = "MSPIPropsReader.readProperty";

constexpr uint32_t kPropertySetHeaderSize = 28;
constexpr uint32_t kFirstPairOffset = 28;
constexpr uint32_t kSecondPairOffset = 48;
constexpr uint32_t kPairSize = 20;
constexpr uint32_t kIgnoredPropertyBit = 0x01000000;
constexpr uint32_t kTypeLPSTR = 0x1E;
constexpr uint32_t kTypeLPWSTR = 0x1F;

int64_t propsStreamLength(SSLStream& stream)
{
    return int64_t(stream.position()) + stream.bytesAvailable();
}


// Bytes in a Windows code page as UTF-8; none when they do not convert.
std::optional<std::string> convertFromCodePage(const std::string& bytes, uint16_t codepage)
{
    if (codepage == 65001)
        return isValidUTF8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    std::string encoding = codepage == 1200 ? "UTF-16LE" : "CP" + std::to_string(codepage);
    iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::string in = bytes;
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (result == size_t(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// Drops the control characters that XML 1.0 cannot hold.
std::string filterInvalidXmlCharacters(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out.push_back(c);
    }
    return out;
}

// A dictionary name: UTF-8 when it is, otherwise Latin-1.
std::string dictionaryName(const uint8_t* bytes, size_t length)
{
    std::string raw(reinterpret_cast<const char*>(bytes), length);
    raw = raw.substr(0, raw.find('\0'));
    if (isValidUTF8(raw))
        return raw;
    std::string out;
    for (unsigned char c : raw) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

HNMSPIPropsReader::HNMSPIPropsReader(Ref<SSLStream> stream) : stream_(std::move(stream))
{
    if (!stream_)
        throw std::logic_error("Input stream is not specified for this reader.");
    name_ = stream_->streamName();
    stream_->rewind();
    if (stream_->lastError() != 0) {
        recordStreamError(kInitDomain);
        return;
    }
    uint8_t start[2] = {0, 0};
    stream_->readBytes(2, start);
    if (stream_->lastError() != 0)
        recordStreamError(kInitDomain);
    if (start[0] == 0xFE && start[1] == 0xFF)
        initPropertySet();
    else
        initPropertyList();
}

void HNMSPIPropsReader::recordStreamError(const char* domain)
{
    error_ = Error(domain, stream_->lastError());
    processError();
}

bool HNMSPIPropsReader::processError()
{
    if (error_) {
        logError("ERROR: " + error_->description());
        error_.reset();
    }
    return true;
}

void HNMSPIPropsReader::initPropertyList()
{
    stream_->rewind();
    uint8_t header[16] = {};
    stream_->readBytes(sizeof header, header);
    if (stream_->lastError() != 0) {
        recordStreamError(kListDomain);
        return;
    }
    int16_t count = *memReadShort(header, 12);
    int64_t remaining = propsStreamLength(*stream_) - 16;
    for (int16_t i = 0; i < count; ++i) {
        int32_t size = stream_->readInt();
        int32_t property = stream_->readInt();
        stream_->readUInt();
        if (stream_->lastError() != 0) {
            recordStreamError(kListDomain);
            return;
        }
        // Only the item headers count against the bytes left.
        remaining -= 12;
        if (size <= 0 || size > remaining)
            return;
        int64_t position = stream_->position();
        propsMap_[property] = Place{int32_t(position), size, 0};
        int64_t next = position + size + (size % 2);
        if (next > INT32_MAX)
            return;
        stream_->seekFromStart(int32_t(next));
        if (stream_->lastError() != 0) {
            recordStreamError(kListDomain);
            return;
        }
    }
}

void HNMSPIPropsReader::initPropertySet()
{
    stream_->rewind();
    uint8_t header[kPropertySetHeaderSize] = {};
    stream_->readBytes(sizeof header, header);
    if (stream_->lastError() != 0) {
        recordStreamError(kSetHeaderDomain);
        return;
    }
    uint32_t sections = *memReadUInt(header, 24);
    if (sections != 1 && sections != 2)
        throw std::logic_error("Incorrect Section Count value: " + std::to_string(sections));

    auto readPair = [this](uint32_t at, FormatID* formatID, uint32_t* offset) {
        uint8_t pair[kPairSize] = {};
        stream_->seekFromStart(int32_t(at));
        if (stream_->lastError() == 0)
            stream_->readBytes(kPairSize, pair);
        if (stream_->lastError() != 0) {
            recordStreamError(kSectionDomain);
            return false;
        }
        std::memcpy(formatID->data(), pair, 16);
        *offset = *memReadUInt(pair, 16);
        return true;
    };

    FormatID formatID{};
    uint32_t offset = 0;
    if (!readPair(kFirstPairOffset, &formatID, &offset))
        return;
    PlaceMap* into = formatID == kFMTIDSummaryInformation      ? &propsMap_
                     : formatID == kFMTIDDocSummaryInformation ? &customPropsMap_
                                                               : nullptr;
    readSection(offset, into, false);
    if (sections == 2) {
        if (!readPair(kSecondPairOffset, &formatID, &offset))
            return;
        if (formatID != kFMTIDUserDefinedProperties)
            throw std::logic_error("Incorrect second section format ID in Document Summary Info.");
        readSection(offset, into, true);
    }
    stream_->seekFromStart(int32_t(kSecondPairOffset + kPairSize));
}

void HNMSPIPropsReader::readSection(uint32_t sectionOffset, PlaceMap* into, bool allowDictionary)
{
    stream_->seekFromStart(int32_t(std::min<uint32_t>(sectionOffset, INT32_MAX)));
    uint32_t size = stream_->readUInt();
    if (stream_->lastError() != 0) {
        recordStreamError(kSectionDomain);
        return;
    }
    if (size == 0)
        return;
    // The size comes from the file: a section never reaches beyond the end.
    int64_t available = propsStreamLength(*stream_) - sectionOffset;
    size = uint32_t(std::clamp<int64_t>(size, 0, available));
    std::vector<uint8_t> section(size);
    stream_->seekFromStart(int32_t(sectionOffset));
    stream_->readBytes(size, section.data());
    if (stream_->lastError() != 0) {
        recordStreamError(kSectionDomain);
        return;
    }
    uint32_t count = memReadUInt(section, 4).value_or(0);
    if (count == 0 || size < 17)
        return;
    bool hadDictionary = false;
    for (uint64_t i = 0, pair = 8; i < count && pair + 8 <= size; ++i, pair += 8) {
        uint32_t id = *memReadUInt(section, int32_t(pair));
        uint32_t valueOffset = *memReadUInt(section, int32_t(pair + 4));
        if (uint64_t(valueOffset) + 4 >= size)
            continue;
        if (id == 0) {
            if (!allowDictionary)
                throw std::logic_error(
                    "Do not expect dictionary property in SummaryInfo / DocumentSummaryInfo property set.");
            if (hadDictionary)
                throw std::logic_error("Expect only one dictionary per section.");
            hadDictionary = true;
            uint32_t entries = *memReadUInt(section, int32_t(valueOffset));
            uint64_t at = uint64_t(valueOffset) + 4;
            for (uint32_t e = 0; e < entries && at + 8 <= size; ++e) {
                int32_t property = *memReadInt(section, int32_t(at));
                uint32_t length = *memReadUInt(section, int32_t(at + 4));
                at += 8;
                if (length > size - at)
                    break;
                propsNameMap_[dictionaryName(section.data() + at, length)] = property;
                at += length;
            }
            continue;
        }
        if (id & kIgnoredPropertyBit)
            continue;
        if (!into)
            continue;
        uint32_t type = *memReadUInt(section, int32_t(valueOffset));
        int64_t valueSize = 0;
        if (type == kTypeLPSTR || type == kTypeLPWSTR) {
            // The length counts bytes or UTF-16 units; either way the string
            // stays inside its section.
            int64_t left = int64_t(size) - valueOffset - 8;
            int64_t limit = std::max<int64_t>(type == kTypeLPSTR ? left : left / 2, 0);
            valueSize = std::min<int64_t>(memReadUInt(section, int32_t(valueOffset + 4)).value_or(0), limit);
        }
        int64_t place = int64_t(sectionOffset) + valueOffset + 4;
        if (place > INT32_MAX)
            continue;
        (*into)[int32_t(id)] = Place{int32_t(place), int32_t(valueSize), int32_t(type)};
    }
}

bool HNMSPIPropsReader::getPropertySize(int32_t* size, int32_t property) const
{
    const Place* place = find(property, false);
    if (place && size)
        *size = place->size;
    return place;
}

bool HNMSPIPropsReader::getCustomPropertySize(int32_t* size, int32_t* type, int32_t property) const
{
    const Place* place = find(property, true);
    if (!place)
        return false;
    if (size)
        *size = place->size;
    if (type)
        *type = place->type;
    return true;
}

bool HNMSPIPropsReader::getCustomProperty(int32_t* propertyID, const std::string& propertyName) const
{
    auto found = propsNameMap_.find(propertyName);
    if (found == propsNameMap_.end())
        return false;
    if (propertyID)
        *propertyID = found->second;
    return true;
}

bool HNMSPIPropsReader::readAt(int32_t offset, void* into, uint32_t count)
{
    stream_->seekFromStart(offset);
    int64_t got = stream_->lastError() == 0 ? stream_->readBytes(count, into) : -1;
    if (got == int64_t(count))
        return true;
    // A read that ends early at the end of the stream is a failure too.
    error_ = Error(kReadDomain, stream_->lastError() != 0 ? stream_->lastError() : long(kSSLErrorEndOfStream));
    processError();
    return false;
}

const HNMSPIPropsReader::Place* HNMSPIPropsReader::find(int32_t property, bool customProp) const
{
    const PlaceMap& map = customProp ? customPropsMap_ : propsMap_;
    auto found = map.find(property);
    return found == map.end() ? nullptr : &found->second;
}

template <typename T>
bool HNMSPIPropsReader::readFixed(T* value, int32_t property, bool customProp, int32_t maxSize)
{
    const Place* place = find(property, customProp);
    if (!place || (maxSize >= 0 && place->size > maxSize)) {
        processError();
        return false;
    }
    uint8_t bytes[sizeof(T)] = {};
    if (!readAt(place->offset, bytes, sizeof(T)))
        return false;
    static_assert(std::endian::native == std::endian::little);
    if (value)
        *value = std::bit_cast<T>(bytes);
    return true;
}

bool HNMSPIPropsReader::readPropertyByte(int8_t* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, 1);
}
bool HNMSPIPropsReader::readPropertyUByte(uint8_t* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, 1);
}
bool HNMSPIPropsReader::readPropertyShort(int16_t* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, -1);
}
bool HNMSPIPropsReader::readPropertyUShort(uint16_t* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, 2);
}
bool HNMSPIPropsReader::readPropertyInt(int32_t* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, 4);
}
bool HNMSPIPropsReader::readPropertyUInt(uint32_t* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, 4);
}
bool HNMSPIPropsReader::readPropertyFloat(float* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, 4);
}
bool HNMSPIPropsReader::readPropertyDouble(double* value, int32_t property, bool customProp)
{
    return readFixed(value, property, customProp, 8);
}

bool HNMSPIPropsReader::readPropertyByteArray(void* buffer, uint64_t length, int32_t property, bool customProp)
{
    const Place* place = find(property, customProp);
    if (!place || length > UINT32_MAX) {
        processError();
        return false;
    }
    return readAt(place->offset, buffer, uint32_t(length));
}

bool HNMSPIPropsReader::readPropertyTimestamp(std::optional<SystemDate>* value, int32_t property, bool customProp)
{
    uint8_t bytes[4];
    if (!readPropertyByteArray(bytes, sizeof bytes, property, customProp))
        return false;
    if (value)
        *value = memReadTimestamp(bytes, 0);
    return true;
}

bool HNMSPIPropsReader::readPropertyUTF8(std::string* text, int32_t property, bool customProp)
{
    const Place* place = find(property, customProp);
    if (!place) {
        processError();
        return false;
    }
    stream_->seekFromStart(place->offset);
    std::optional<std::string> read = stream_->lastError() == 0 ? stream_->readBytesIntoString(uint32_t(place->size))
                                                                : std::nullopt;
    if (!read)
        return false;
    if (text)
        *text += *read;
    return true;
}

bool HNMSPIPropsReader::readPropertyUnicode(std::string* text, int32_t property, bool customProp)
{
    const Place* place = find(property, customProp);
    if (!place) {
        processError();
        return false;
    }
    stream_->seekFromStart(place->offset);
    std::optional<std::string> read = stream_->lastError() == 0 ? stream_->readStringWithLength(uint32_t(place->size) / 2)
                                                                : std::nullopt;
    if (!read)
        return false;
    if (text)
        *text += *read;
    return true;
}

bool HNMSPIPropsReader::readPropertyLPSTR(std::string* text, int32_t property, bool customProp, int16_t codepage)
{
    const Place* place = find(property, customProp);
    if (!place) {
        processError();
        return false;
    }
    stream_->seekFromStart(place->offset + 4);
    if (stream_->lastError() != 0)
        return false;
    // The recorded size was bounded by the section when it was indexed.
    std::string bytes(size_t(place->size), '\0');
    int64_t got = stream_->readBytes(uint32_t(bytes.size()), bytes.data());
    if (got < 0)
        return false;
    if (uint16_t(codepage) == 1200) {
        // UTF-16 text ends at a NUL unit.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0) {
                bytes.resize(i);
                break;
            }
        }
    } else if (size_t end = bytes.find('\0'); end != std::string::npos) {
        bytes.resize(end);
    } else {
        // No terminator among the recorded bytes: the text runs on to one.
        for (;;) {
            char c = 0;
            if (stream_->readBytes(1, &c) < 0)
                return false;
            if (c == 0)
                break;
            bytes.push_back(c);
        }
    }
    std::optional<std::string> converted = convertFromCodePage(bytes, uint16_t(codepage));
    if (!converted)
        return false;
    if (text)
        *text += filterInvalidXmlCharacters(*converted);
    return true;
}

bool HNMSPIPropsReader::readPropertyLPWSTR(std::string* text, int32_t property, bool customProp)
{
    const Place* place = find(property, customProp);
    if (!place) {
        processError();
        return false;
    }
    stream_->seekFromStart(place->offset + 4);
    std::optional<std::string> read = stream_->lastError() == 0 ? stream_->readStringWithLength(uint32_t(place->size))
                                                                : std::nullopt;
    if (!read)
        return false;
    if (text)
        *text += *read;
    return true;
}

} // namespace zk
