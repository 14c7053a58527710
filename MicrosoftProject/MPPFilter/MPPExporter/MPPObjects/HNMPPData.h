#pragma once
// In-memory blocks of an MPP object storage. Writers fill a block whole and
// hand it to its stream in one piece; offsets and sizes that reach the file
// are cumulative (bytes already handed over are counted), so a data block may
// be flushed before the index block that describes it is built.
//
// HNMPPData: a little-endian byte buffer with the MPP encodings.
// HNMPPOffsetMarkedData: numbers its elements and remembers where each starts.
// HNMPPFixedData / HNMPPFixedMeta: fixed-size items and their index.
// HNMPPVar2Data / HNMPP15VarMeta: length-prefixed typed values and their index.
// HNMPPProps: a property list of typed items.

#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zk {

// A failure inside a writer: the name says the kind ("WriteToStreamException",
// "OffsetMarkedDataException", ...), what() the reason.
class HNMPPWriterException : public std::runtime_error {
public:
    HNMPPWriterException(std::string name, const std::string& reason)
        : std::runtime_error(reason), name_(std::move(name))
    {
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class HNMPPData {
public:
    HNMPPData() { data_.reserve(512); }
    virtual ~HNMPPData() = default;

    const uint8_t* data() const { return data_.data(); }
    uint64_t dataSize() const { return data_.size(); }
    uint64_t cumulativeDataSize() const { return data_.size() + bytesCleared_; }
    const std::vector<uint8_t>& bytes() const { return data_; }
    virtual void clearBuffer();
    void resetData();

    void writeInteger(uint32_t value);
    void write2ByteInteger(uint16_t value);
    void write1ByteInteger(uint8_t value);
    void writeDouble(double value);
    // Overwrite bytes still in the buffer; offsets count from its start.
    void writeIntegerAtOffset(uint32_t value, uint64_t offset);
    void write2ByteIntegerAtOffset(uint16_t value, uint64_t offset);
    void writeData(const void* bytes, uint64_t length);
    void writeZeroesBlockOfSize(uint64_t size);
    void writeGUID(const uint8_t* guid); // null: 16 zero bytes
    // UTF-16LE without byte-order mark, then two zero bytes.
    void writeString(const std::optional<std::string>& text);
    void writeRtfString(std::string_view text);
    // Tenths of a minute, truncated, as an unsigned 32-bit number.
    void writeDuration(double seconds);
    // Time of day (tenths of a minute) then day number; none: FF FF FF FF.
    void writeDate(std::optional<SystemDate> date);
    void writeDaysFromDate(std::optional<SystemDate> date);
    // The three fixed dates of the CEdl block, over bytes already present.
    void writeSpecialDate(std::optional<SystemDate> date);

    // 6 when the interval between the dates is whole hours, else 4.
    static int timeUnitForDates(SystemDate a, SystemDate b);

protected:
    std::vector<uint8_t> data_;
    uint64_t bytesCleared_ = 0;
};

// The day number since 1983-12-31 and the time of day in tenths of a minute
// of the date's local wall-clock reading.
struct MPPDayAndTime {
    int64_t day = 0;
    int64_t tenthsOfMinute = 0;
};
MPPDayAndTime mppDayAndTime(SystemDate date);

class HNMPPOffsetMarkedData : public HNMPPData {
public:
    virtual uint64_t startNewElement();
    virtual void closeCurrentElement();
    uint64_t offsetOfElementAtIndex(uint64_t index) const;
    uint64_t elementsCount() const { return elementsCount_; }
    void clearBuffer() override;

protected:
    uint64_t elementsCount_ = 0;
    std::vector<uint64_t> elemIndex2Offset_;
    uint64_t curElementCumulativeOffset_ = 0;
    uint64_t curElementOffset_ = 0;
    bool writingElement_ = false;
};

// One element is one fixed-size record.
class HNMPPFixedData : public HNMPPOffsetMarkedData {};

class HNMPPVar2Data : public HNMPPOffsetMarkedData {
public:
    uint64_t startNewElement() override;
    void closeCurrentElement() override;
    uint64_t startNewElementWithType(uint64_t type, uint64_t id);
    uint64_t offsetOfElementWithType(uint64_t type, uint64_t id) const;
    uint64_t numberOfElementsForID(uint64_t id) const;

private:
    std::unordered_map<int64_t, uint64_t> elemTypeAndID2Index_;
    std::unordered_map<uint64_t, uint64_t> elemID2OccurenceNumber_;
};

class HNMPPFixedMeta : public HNMPPData {
public:
    explicit HNMPPFixedMeta(const HNMPPOffsetMarkedData& fixedData) : fixedData_(fixedData) {}
    void writeMetaHeader();
    // The item's first word and the offset of the next fixed element.
    void writeNextElementStartWithInt(uint32_t value);

private:
    const HNMPPOffsetMarkedData& fixedData_;
    uint64_t curElementIndex_ = 0;
};

class HNMPP15VarMeta : public HNMPPData {
public:
    HNMPP15VarMeta(const HNMPPVar2Data& varData, uint16_t descriptionEnding)
        : varData_(varData), descriptionEnding_(descriptionEnding)
    {
    }
    void writeMetaHeader();
    void writeElementMetaWithType(uint16_t type, uint64_t id);
    void writeNextElementMetaWithID(uint64_t id, uint16_t type);

private:
    void writeItem(uint64_t id, uint64_t offset, uint16_t type);

    const HNMPPVar2Data& varData_;
    uint16_t descriptionEnding_;
    uint64_t curElementIndex_ = 0;
};

class HNMPPProps : public HNMPPOffsetMarkedData {
public:
    explicit HNMPPProps(uint32_t magic = 92532) : magicInt_(magic) {}
    void open();
    void close();
    uint64_t startNewElementForType(uint32_t type, uint32_t headerEnding);
    void closeCurrentElement() override;
    void setWriteSizeTwice(bool value) { writeSizeTwice_ = value; }
    void clearBuffer() override;

private:
    bool closed_ = true;
    bool writeSizeTwice_ = false;
    uint32_t magicInt_;
};

} // namespace zk
