#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"

#include "Platform/Foundation/Unicode.h"

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>

namespace zk {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// Seconds of the local wall-clock reading of the date counted as if it were
// UTC, from 1970-01-01. MPP files carry no time zone.
int64_t localWallClockSeconds(SystemDate date)
{
    const time_t t = time_t(std::floor(date.unixTime()));
    // Records share most of their dates and each zone conversion is dear:
    // the last conversions are kept, by instant, per thread.
    struct Kept {
        time_t instant = 0;
        int64_t seconds = 0;
        bool set = false;
    };
    static thread_local std::array<Kept, 4096> kept;
    Kept& slot = kept[size_t(uint64_t(t) * 0x9E3779B97F4A7C15ull >> 52)];
    if (slot.set && slot.instant == t)
        return slot.seconds;
    struct tm fields {};
    localtime_r(&t, &fields);
    const int64_t seconds =
        daysFromCivil(fields.tm_year + 1900, unsigned(fields.tm_mon + 1), unsigned(fields.tm_mday)) * 86400 +
        fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    slot = {t, seconds, true};
    return seconds;
}

const int64_t kMPPEpochDays = daysFromCivil(1983, 12, 31);

} // namespace

MPPDayAndTime mppDayAndTime(SystemDate date)
{
    const int64_t s = localWallClockSeconds(date) - kMPPEpochDays * 86400;
    MPPDayAndTime result;
    result.day = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    result.tenthsOfMinute = (s - result.day * 86400) * 10 / 60;
    return result;
}

void HNMPPData::clearBuffer()
{
    bytesCleared_ += data_.size();
    resetData();
}

void HNMPPData::resetData()
{
    data_.clear();
    data_.shrink_to_fit();
    data_.reserve(512);
}

void HNMPPData::writeInteger(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data_.push_back(uint8_t(value >> (8 * i)));
}

void HNMPPData::write2ByteInteger(uint16_t value)
{
    data_.push_back(uint8_t(value));
    data_.push_back(uint8_t(value >> 8));
}

void HNMPPData::write1ByteInteger(uint8_t value) { data_.push_back(value); }

void HNMPPData::writeDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        data_.push_back(uint8_t(bits >> (8 * i)));
}

void HNMPPData::writeIntegerAtOffset(uint32_t value, uint64_t offset)
{
    if (offset + 4 > data_.size())
        throw HNMPPWriterException("NSRangeException", "Offset " + std::to_string(offset) + " lies beyond the block");
    for (int i = 0; i < 4; ++i)
        data_[offset + i] = uint8_t(value >> (8 * i));
}

void HNMPPData::write2ByteIntegerAtOffset(uint16_t value, uint64_t offset)
{
    if (offset + 2 > data_.size())
        throw HNMPPWriterException("NSRangeException", "Offset " + std::to_string(offset) + " lies beyond the block");
    data_[offset] = uint8_t(value);
    data_[offset + 1] = uint8_t(value >> 8);
}

void HNMPPData::writeData(const void* bytes, uint64_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    data_.insert(data_.end(), p, p + length);
}

void HNMPPData::writeZeroesBlockOfSize(uint64_t size) { data_.insert(data_.end(), size, 0); }

void HNMPPData::writeGUID(const uint8_t* guid)
{
    if (!guid)
        return writeZeroesBlockOfSize(16);
    writeData(guid, 16);
}

void HNMPPData::writeString(const std::optional<std::string>& text)
{
    if (text) {
        for (char16_t unit : utf16FromUTF8(*text))
            write2ByteInteger(uint16_t(unit));
    }
    write2ByteInteger(0);
}

void HNMPPData::writeRtfString(std::string_view text)
{
    auto put = [this](std::string_view s) { writeData(s.data(), s.size()); };
    put("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}"
        "{\\f1\\fswiss\\fprq2\\fcharset204{\\*\\fname Arial;}Arial CYR;}}\r");
    put("\n{\\*\\generator Riched2012.0.6413.1000;}\\viewkind4\\uc1\r");
    put("\n\\pard\\f0\\fs16\\lang1033 ");
    for (char16_t unit : utf16FromUTF8(text)) {
        if (unit == u'\n') {
            put("\\par\r\n");
        } else if (unit <= 0x7F) {
            write1ByteInteger(uint8_t(unit));
        } else {
            // Each UTF-16 unit as a signed 16-bit escape, as RTF readers expect.
            put("\\u" + std::to_string(int16_t(unit)) + "?");
        }
    }
    put("\\f1\\lang1049\\par\r\n}\r\n");
    write1ByteInteger(0);
}

void HNMPPData::writeDuration(double seconds) { writeInteger(uint32_t(int64_t(seconds / 6))); }

void HNMPPData::writeDate(std::optional<SystemDate> date)
{
    if (!date) {
        writeInteger(0xFFFFFFFF);
        return;
    }
    const MPPDayAndTime dt = mppDayAndTime(*date);
    write2ByteInteger(uint16_t(dt.tenthsOfMinute));
    write2ByteInteger(uint16_t(dt.day));
}

void HNMPPData::writeDaysFromDate(std::optional<SystemDate> date)
{
    write2ByteInteger(date ? uint16_t(mppDayAndTime(*date).day) : 0xFFFF);
}

void HNMPPData::writeSpecialDate(std::optional<SystemDate> date)
{
    if (!date)
        return;
    // Seconds from 1984-01-12 08:00 local time, counted on the wall clock.
    const int64_t reference = (daysFromCivil(1984, 1, 12) - kMPPEpochDays) * 86400 + 8 * 3600;
    const MPPDayAndTime dt = mppDayAndTime(*date);
    const int64_t s = dt.day * 86400 + dt.tenthsOfMinute * 6 - reference;
    writeIntegerAtOffset(uint32_t(s * 10 / 60), 306);
    writeIntegerAtOffset(uint32_t((s + 4233600) * 10 / 60), 322);
    writeIntegerAtOffset(uint32_t((s + 1039884) * 10 / 60), 338);
}

int HNMPPData::timeUnitForDates(SystemDate a, SystemDate b)
{
    const int64_t early = localWallClockSeconds(std::min(a, b));
    const int64_t late = localWallClockSeconds(std::max(a, b));
    int64_t s = late - early;
    if (s < 0)
        s += 86400;
    return s % 3600 == 0 ? 6 : 4;
}

uint64_t HNMPPOffsetMarkedData::startNewElement()
{
    if (writingElement_)
        throw HNMPPWriterException("OffsetMarkedDataException", "An element is already open");
    curElementCumulativeOffset_ = cumulativeDataSize();
    curElementOffset_ = dataSize();
    writingElement_ = true;
    elemIndex2Offset_.push_back(curElementCumulativeOffset_);
    return elementsCount_++;
}

void HNMPPOffsetMarkedData::closeCurrentElement()
{
    if (!writingElement_)
        throw HNMPPWriterException("OffsetMarkedDataException", "No element is open");
    writingElement_ = false;
}

uint64_t HNMPPOffsetMarkedData::offsetOfElementAtIndex(uint64_t index) const
{
    if (index >= elemIndex2Offset_.size())
        throw HNMPPWriterException("OffsetMarkedDataException", "No element " + std::to_string(index));
    return elemIndex2Offset_[index];
}

void HNMPPOffsetMarkedData::clearBuffer()
{
    if (writingElement_)
        throw HNMPPWriterException("OffsetMarkedDataException", "An element is still open");
    HNMPPData::clearBuffer();
}

uint64_t HNMPPVar2Data::startNewElement()
{
    const uint64_t index = HNMPPOffsetMarkedData::startNewElement();
    writeInteger(0);
    return index;
}

void HNMPPVar2Data::closeCurrentElement()
{
    if (writingElement_)
        writeIntegerAtOffset(uint32_t(dataSize() - curElementOffset_ - 4), curElementOffset_);
    HNMPPOffsetMarkedData::closeCurrentElement();
}

uint64_t HNMPPVar2Data::startNewElementWithType(uint64_t type, uint64_t id)
{
    const uint64_t index = startNewElement();
    elemTypeAndID2Index_[int64_t(type << 32) + int64_t(id)] = index;
    ++elemID2OccurenceNumber_[id];
    return index;
}

uint64_t HNMPPVar2Data::offsetOfElementWithType(uint64_t type, uint64_t id) const
{
    const auto found = elemTypeAndID2Index_.find(int64_t(type << 32) + int64_t(id));
    if (found == elemTypeAndID2Index_.end())
        throw HNMPPWriterException("OffsetMarkedDataException",
                                   "No element of type " + std::to_string(type) + " for " + std::to_string(id));
    return offsetOfElementAtIndex(found->second);
}

uint64_t HNMPPVar2Data::numberOfElementsForID(uint64_t id) const
{
    const auto found = elemID2OccurenceNumber_.find(id);
    return found == elemID2OccurenceNumber_.end() ? 0 : found->second;
}

void HNMPPFixedMeta::writeMetaHeader()
{
    writeInteger(0xFADFADBA);
    writeInteger(4);
    writeInteger(uint32_t(fixedData_.elementsCount()));
    writeInteger(uint32_t(fixedData_.cumulativeDataSize()));
}

void HNMPPFixedMeta::writeNextElementStartWithInt(uint32_t value)
{
    if (curElementIndex_ >= fixedData_.elementsCount())
        throw HNMPPWriterException("NSRangeException", "More index items than fixed items");
    writeInteger(value);
    writeInteger(uint32_t(fixedData_.offsetOfElementAtIndex(curElementIndex_++)));
}

void HNMPP15VarMeta::writeMetaHeader()
{
    writeInteger(0xFADFADBA);
    writeInteger(4);
    writeInteger(uint32_t(varData_.elementsCount()));
    writeInteger(0);
    writeInteger(0);
    writeInteger(uint32_t(varData_.cumulativeDataSize()));
}

void HNMPP15VarMeta::writeItem(uint64_t id, uint64_t offset, uint16_t type)
{
    if (curElementIndex_ >= varData_.elementsCount())
        throw HNMPPWriterException("NSRangeException", "More index items than var elements");
    writeInteger(uint32_t(id));
    writeInteger(uint32_t(offset));
    write2ByteInteger(type);
    write2ByteInteger(descriptionEnding_);
    ++curElementIndex_;
}

void HNMPP15VarMeta::writeElementMetaWithType(uint16_t type, uint64_t id)
{
    writeItem(id, varData_.offsetOfElementWithType(type, id), type);
}

void HNMPP15VarMeta::writeNextElementMetaWithID(uint64_t id, uint16_t type)
{
    writeItem(id, varData_.offsetOfElementAtIndex(curElementIndex_), type);
}

void HNMPPProps::open()
{
    writeInteger(0);
    writeInteger(0);
    writeInteger(magicInt_);
    write2ByteInteger(0);
    write2ByteInteger(0);
    closed_ = false;
}

void HNMPPProps::close()
{
    const auto size = uint32_t(cumulativeDataSize() - 4);
    writeIntegerAtOffset(size, 0);
    writeIntegerAtOffset(size, 4);
    write2ByteIntegerAtOffset(uint16_t(elementsCount_), 12);
    closed_ = true;
}

uint64_t HNMPPProps::startNewElementForType(uint32_t type, uint32_t headerEnding)
{
    const uint64_t index = HNMPPOffsetMarkedData::startNewElement();
    writeInteger(0);
    writeInteger(type);
    writeInteger(headerEnding);
    return index;
}

void HNMPPProps::closeCurrentElement()
{
    if (writingElement_) {
        const auto size = uint32_t(dataSize() - curElementOffset_ - 12);
        writeIntegerAtOffset(size, curElementOffset_);
        if (writeSizeTwice_)
            writeIntegerAtOffset(size, curElementOffset_ + 8);
    }
    HNMPPOffsetMarkedData::closeCurrentElement();
}

void HNMPPProps::clearBuffer()
{
    if (closed_)
        HNMPPOffsetMarkedData::clearBuffer();
}

} // namespace zk
