#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"

#include <algorithm>
#include <stdexcept>

namespace zk {

namespace {

// Keys of the version's tables.
constexpr int32_t kBaseCalendarUIDKey = 13;     // offset
constexpr int32_t kExceptionBlockSizeKey = 14;  // offset
constexpr int32_t kExceptionVarLengthKey = 15;  // offset
constexpr int32_t kExceptionOccurrencesKey = 16;
constexpr int32_t kExceptionRangeCountKey = 17;
constexpr int32_t kExceptionRangeStartKey = 18;
constexpr int32_t kExceptionRangeLengthKey = 19;
constexpr int32_t kWeekDaysDataSizeKey = 21;   // offset
constexpr int32_t kCalendarDataKey = 22;        // ID
constexpr int32_t kCalendarNameKey = 23;        // ID
constexpr int32_t kCalendarResourceUIDKey = 24;         // offset
constexpr int32_t kDefaultWeekKey = 40;         // ID of the project's "Props"

constexpr int32_t kMaxRanges = 5;
constexpr int64_t kMicrosecondsPerTenthOfMinute = 6000000;

struct StandardDay {
    bool working;
};
// Sunday ... Saturday.
constexpr bool kStandardWorking[7] = {false, true, true, true, true, true, false};

void appendStandardDay(std::vector<MPPWorkingTime>* times, int32_t dayIndex)
{
    if (!kStandardWorking[dayIndex] || !times)
        return;
    times->push_back({28800000000, 43200000000});
    times->push_back({46800000000, 61200000000});
}

// Ranges of a record: the count at `countOffset` (bounded by the record's
// room), starts (uint16) at `startOffset` + 2k and lengths (int32) at
// `lengthOffset` + 4k, in tenths of a minute. A range that does not fit in
// the record ends the list.
void appendRanges(std::vector<MPPWorkingTime>* times, MPPByteView record, int32_t countOffset, int32_t startOffset,
                  int32_t lengthOffset)
{
    int32_t count = std::min<int32_t>(memReadShort(record, countOffset).value_or(0), kMaxRanges);
    for (int32_t k = 0; k < count; ++k) {
        auto start = memReadUShort(record, startOffset + 2 * k);
        auto length = memReadInt(record, lengthOffset + 4 * k);
        if (!start || !length)
            break;
        int64_t from = int64_t(*start) * kMicrosecondsPerTenthOfMinute;
        if (times)
            times->push_back({from, from + int64_t(*length) * kMicrosecondsPerTenthOfMinute});
    }
}

} // namespace

HNMSPIMPPCalendarReader::HNMSPIMPPCalendarReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                 HNMSPIMPPProjectReader* parentReader)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), parentReader)
{
    openDataStreams();
    setUp(parentReader ? parentReader->propsReader() : nullptr);
}

HNMSPIMPPCalendarReader::HNMSPIMPPCalendarReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                 const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion,
                                                 HNMSPIPropsReader* projectProps)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), MPPPropertyList, appVersion)
{
    openDataStreams();
    setUp(projectProps);
}

void HNMSPIMPPCalendarReader::setUp(HNMSPIPropsReader* projectProps)
{
    const HNMSPIMPPPropertyList* list = MPPPropertyList();
    weekDayWorkingTimesOffset_ = list->calendarWeekDayWorkingTimesOffset();
    readDefaultWeek(projectProps);
    list->propertyID(&propCalendarData_, kCalendarDataKey);
    list->propertyOffset(&weekDaysDataSize_, kWeekDaysDataSizeKey);
    int32_t blockSize = 0;
    if (list->propertyOffset(&blockSize, kExceptionBlockSizeKey))
        exceptionBlockSize_ = blockSize;
    if (propCalendarData_ == -1 || !varDataReader())
        return;
    for (int32_t uid : uniqueIDs().value_or(std::vector<int32_t>{}))
        recordExceptionOffsets(uid);
}

// The default week is laid out as the week-day part of a calendar's data:
// its seven blocks start at the list's week-day offset (4 bytes on in format
// 9, whose property holds 424 bytes). A property too short for the seven
// blocks leaves no default week rather than reading into its neighbour.
void HNMSPIMPPCalendarReader::readDefaultWeek(HNMSPIPropsReader* projectProps)
{
    int32_t property = 0;
    int32_t size = 0;
    if (!projectProps || !MPPPropertyList()->propertyID(&property, kDefaultWeekKey) ||
        !projectProps->getPropertySize(&size, property))
        return;
    const int64_t needed = int64_t(weekDayWorkingTimesOffset_) + kDefaultWeekSize;
    if (weekDayWorkingTimesOffset_ < 0 || size < needed)
        return;
    std::vector<uint8_t> bytes(size_t(needed), 0);
    if (!projectProps->readPropertyByteArray(bytes.data(), bytes.size(), property, false))
        return;
    std::array<uint8_t, kDefaultWeekSize> week{};
    std::copy_n(bytes.begin() + weekDayWorkingTimesOffset_, kDefaultWeekSize, week.begin());
    defaultWeek_ = week;
}

void HNMSPIMPPCalendarReader::recordExceptionOffsets(int32_t uid)
{
    HNMPPVarDataReader* var = varDataReader();
    if (!var->hasDataForObjectUID(uid, propCalendarData_))
        return;
    std::vector<int64_t>& offsets = uidToExceptionOffsetsMap_[uid];
    int32_t size = 0;
    if (!var->getDataSize(&size, uid, propCalendarData_) || size <= weekDaysDataSize_)
        return;
    std::vector<uint8_t> part(size_t(size - weekDaysDataSize_));
    if (!var->readDataByteArray(part.data(), uint32_t(part.size()), uid, propCalendarData_, weekDaysDataSize_) ||
        exceptionBlockSize_ <= 0)
        return;
    const int64_t partSize = int64_t(part.size());
    if (version() < 12) {
        int16_t n = 0;
        if (!var->readDataShort(&n, uid, propCalendarData_, 0))
            return;
        for (int64_t k = 0; k < n && 4 + k * exceptionBlockSize_ < partSize; ++k)
            offsets.push_back(4 + k * exceptionBlockSize_);
        return;
    }
    // The lookup answers "not found" without a place for the value, so the
    // two offsets that are only checked for here are read into one.
    int32_t varLengthOffset = 0, unused = 0;
    const HNMSPIMPPPropertyList* list = MPPPropertyList();
    if (!list->propertyOffset(&varLengthOffset, kExceptionVarLengthKey) ||
        !list->propertyOffset(&unused, kExceptionOccurrencesKey) ||
        !list->propertyOffset(&unused, kExceptionRangeCountKey))
        return;
    int16_t n = memReadShort(part, 0).value_or(0);
    int64_t H = 4;
    for (int16_t k = 0; k < n && H < partSize; ++k) {
        offsets.push_back(H);
        auto length = memReadInt(part, int32_t(H + varLengthOffset));
        if (!length)
            break;
        // The next record lies M + (M mod 4) bytes on; a step that does not
        // move forward ends the chain.
        int64_t M = *length + exceptionBlockSize_;
        int64_t step = M + M % 4;
        if (step <= 0)
            break;
        H += step;
    }
}

bool HNMSPIMPPCalendarReader::hasCalendarDataForUID(int32_t uid) const
{
    return propCalendarData_ != -1 && varDataReader() && varDataReader()->hasDataForObjectUID(uid, propCalendarData_);
}

void HNMSPIMPPCalendarReader::storeVarDataError(std::optional<Error>* error) const
{
    if (error)
        *error = varDataReader() ? varDataReader()->error() : std::nullopt;
}

void HNMSPIMPPCalendarReader::storeFixedDataError(std::optional<Error>* error) const
{
    if (error)
        *error = fixedDataReader() ? fixedDataReader()->error() : std::nullopt;
}

bool HNMSPIMPPCalendarReader::calendarUID(int32_t* value, int32_t uid, std::optional<Error>*)
{
    if (value)
        *value = uid;
    return true;
}

bool HNMSPIMPPCalendarReader::calendarName(std::string* name, int32_t uid, std::optional<Error>* error)
{
    int32_t property = 0;
    if (!varDataReader() || !MPPPropertyList()->propertyID(&property, kCalendarNameKey) ||
        !varDataReader()->readDataUnicode(name, uid, property, 0)) {
        storeVarDataError(error);
        return false;
    }
    return true;
}

bool HNMSPIMPPCalendarReader::calendarBaseCalendarUID(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    int32_t offset = 0;
    int32_t base = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, kBaseCalendarUIDKey) ||
        !fixedDataReader()->readDataInt(&base, uid, offset)) {
        storeFixedDataError(error);
        return false;
    }
    if (base == 0 || (uid == 1 && base == 1))
        base = -1;
    if (value)
        *value = base;
    return true;
}

bool HNMSPIMPPCalendarReader::calendarIsBaseCalendar(bool* value, int32_t uid, std::optional<Error>* error)
{
    int32_t base = 0;
    if (!calendarBaseCalendarUID(&base, uid, error))
        return false;
    if (value)
        *value = base == -1;
    return true;
}

bool HNMSPIMPPCalendarReader::calendarResourceUID(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    int32_t offset = 0;
    int32_t resource = 0;
    if (!MPPPropertyList()->propertyOffset(&offset, kCalendarResourceUIDKey)) {
        if (value)
            *value = -1;
        return true;
    }
    if (!fixedDataReader() || !fixedDataReader()->readDataInt(&resource, uid, offset)) {
        storeFixedDataError(error);
        return false;
    }
    if (value)
        *value = resource == 0 ? -1 : resource;
    return true;
}

void HNMSPIMPPCalendarReader::checkDayType(int32_t dayType) const
{
    if (dayType < 1 || dayType > 7)
        throw std::logic_error("Unexpected dayType: " + std::to_string(dayType) + ".");
}

bool HNMSPIMPPCalendarReader::readWeekDayDataByteArray(uint8_t* buffer, int32_t calendarUID, int32_t dayIndex)
{
    if (dayIndex < 0 || dayIndex > 6)
        return false;
    if (hasCalendarDataForUID(calendarUID))
        return varDataReader()->readDataByteArray(buffer, kWeekDayBlockSize, calendarUID, propCalendarData_,
                                                  weekDayWorkingTimesOffset_ + kWeekDayBlockSize * dayIndex);
    if (!defaultWeek_)
        return false;
    std::copy_n(defaultWeek_->begin() + kWeekDayBlockSize * dayIndex, kWeekDayBlockSize, buffer);
    return true;
}

bool HNMSPIMPPCalendarReader::calendarWeekDayDayWorking(bool* value, int32_t uid, int32_t dayType,
                                                        std::optional<Error>* error)
{
    checkDayType(dayType);
    // A chain of base calendars is followed at most this far, so that a
    // calendar that names itself (or a loop) as its base cannot recurse.
    for (int depth = 0; depth < 64; ++depth) {
        if (propCalendarData_ == -1)
            return false;
        std::array<uint8_t, kWeekDayBlockSize> block{};
        if (!readWeekDayDataByteArray(block.data(), uid, dayType - 1)) {
            if (varDataReader() && varDataReader()->error()) {
                storeVarDataError(error);
                return false;
            }
            break;
        }
        if (memReadShort(block, 0) != 1) {
            if (value)
                *value = memReadShort(block, 2).value_or(0) > 0;
            return true;
        }
        int32_t base = -1;
        if (!calendarBaseCalendarUID(&base, uid, nullptr) || base < 0 || base == uid)
            break;
        uid = base;
    }
    if (value)
        *value = kStandardWorking[dayType - 1];
    return true;
}

bool HNMSPIMPPCalendarReader::calendarWeekDayWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t uid,
                                                          int32_t dayType, std::optional<Error>* error)
{
    checkDayType(dayType);
    bool isBase = false;
    calendarIsBaseCalendar(&isBase, uid, error);
    if (propCalendarData_ == -1)
        return false;
    std::array<uint8_t, kWeekDayBlockSize> block{};
    if (readWeekDayDataByteArray(block.data(), uid, dayType - 1)) {
        if (memReadShort(block, 0) != 0) {
            if (!isBase)
                return true;
        } else {
            std::vector<MPPWorkingTime> ranges;
            appendRanges(&ranges, block, 2, 8, 20);
            if (!ranges.empty()) {
                if (times)
                    times->insert(times->end(), ranges.begin(), ranges.end());
                return true;
            }
        }
    } else if (varDataReader() && varDataReader()->error()) {
        storeVarDataError(error);
        return false;
    }
    appendStandardDay(times, dayType - 1);
    return true;
}

bool HNMSPIMPPCalendarReader::calendarWeekDayTimePeriodFromDate(SystemDate*, int32_t, int32_t, std::optional<Error>*)
{
    return false;
}

bool HNMSPIMPPCalendarReader::calendarWeekDayTimePeriodToDate(SystemDate*, int32_t, int32_t, std::optional<Error>*)
{
    return false;
}

bool HNMSPIMPPCalendarReader::calendarExceptionsCount(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    if (value)
        *value = 0;
    int32_t size = 0;
    if (propCalendarData_ == -1 || !varDataReader() || !varDataReader()->getDataSize(&size, uid, propCalendarData_)) {
        storeVarDataError(error);
        return false;
    }
    if (size <= weekDaysDataSize_)
        return true;
    int16_t count = 0;
    if (!varDataReader()->readDataShort(&count, uid, propCalendarData_, version() < 12 ? 0 : weekDaysDataSize_)) {
        storeVarDataError(error);
        return false;
    }
    // The records actually found bound the count.
    auto offsets = uidToExceptionOffsetsMap_.find(uid);
    int32_t found = offsets == uidToExceptionOffsetsMap_.end() ? 0 : int32_t(offsets->second.size());
    if (value)
        *value = std::clamp<int32_t>(count, 0, found);
    return true;
}

bool HNMSPIMPPCalendarReader::readCaladarExceptionData(std::vector<uint8_t>* data, int32_t uid, int32_t index)
{
    auto found = uidToExceptionOffsetsMap_.find(uid);
    if (found == uidToExceptionOffsetsMap_.end() || index < 0 || size_t(index) >= found->second.size())
        return false;
    int32_t size = 0;
    if (!varDataReader() || !varDataReader()->getDataSize(&size, uid, propCalendarData_))
        return false;
    if (size <= weekDaysDataSize_)
        throw std::logic_error("Unexpectedly short Calendar data.");
    const std::vector<int64_t>& offsets = found->second;
    int64_t begin = offsets[size_t(index)];
    int64_t end = size_t(index) + 1 < offsets.size() ? offsets[size_t(index) + 1] : int64_t(size) - weekDaysDataSize_;
    end = std::min<int64_t>(end, int64_t(size) - weekDaysDataSize_);
    if (end <= begin)
        return false;
    data->assign(size_t(end - begin), 0);
    return varDataReader()->readDataByteArray(data->data(), uint32_t(data->size()), uid, propCalendarData_,
                                              int32_t(weekDaysDataSize_ + begin));
}

bool HNMSPIMPPCalendarReader::readExceptionShort(int16_t* value, int32_t uid, int32_t index, int32_t offset)
{
    std::vector<uint8_t> record;
    if (!readCaladarExceptionData(&record, uid, index))
        return false;
    auto read = memReadShort(record, offset);
    if (read)
        *value = *read;
    return read.has_value();
}

bool HNMSPIMPPCalendarReader::readExceptionDate(std::optional<SystemDate>* value, int32_t uid, int32_t index,
                                                int32_t offset)
{
    std::vector<uint8_t> record;
    if (!readCaladarExceptionData(&record, uid, index) || !memFieldFits(record.size(), offset, 2))
        return false;
    *value = memReadDate(record, offset);
    return true;
}

bool HNMSPIMPPCalendarReader::calendarExceptionTimePeriodFromDate(std::optional<SystemDate>* value, int32_t uid,
                                                                  int32_t index, std::optional<Error>* error)
{
    bool ok = readExceptionDate(value, uid, index, 0);
    storeVarDataError(error);
    return ok;
}

bool HNMSPIMPPCalendarReader::calendarExceptionTimePeriodToDate(std::optional<SystemDate>* value, int32_t uid,
                                                                int32_t index, std::optional<Error>* error)
{
    bool ok = readExceptionDate(value, uid, index, 2);
    storeVarDataError(error);
    return ok;
}

bool HNMSPIMPPCalendarReader::calendarExceptionWorkingTimes(std::vector<MPPWorkingTime>* times, int32_t uid,
                                                            int32_t index, std::optional<Error>* error)
{
    int32_t countOffset = 0, startOffset = 0, lengthOffset = 0;
    const HNMSPIMPPPropertyList* list = MPPPropertyList();
    std::vector<uint8_t> record;
    bool ok = list->propertyOffset(&countOffset, kExceptionRangeCountKey) &&
              list->propertyOffset(&startOffset, kExceptionRangeStartKey) &&
              list->propertyOffset(&lengthOffset, kExceptionRangeLengthKey) &&
              readCaladarExceptionData(&record, uid, index) && memFieldFits(record.size(), countOffset, 2);
    if (ok)
        appendRanges(times, record, countOffset, startOffset, lengthOffset);
    storeVarDataError(error);
    return ok;
}

bool HNMSPIMPPCalendarReader::calendarExceptionRecurrenceType(int32_t* type, int32_t* occurrenceCount,
                                                              std::optional<SystemDate>* fromDate,
                                                              std::optional<SystemDate>* toDate, int32_t uid,
                                                              int32_t index, std::optional<Error>* error)
{
    std::vector<uint8_t> record;
    bool ok = readCaladarExceptionData(&record, uid, index) && memFieldFits(record.size(), 72, 2);
    if (ok) {
        if (fromDate)
            *fromDate = memReadDate(record, 0);
        if (toDate)
            *toDate = memReadDate(record, 2);
        if (occurrenceCount)
            *occurrenceCount = memReadShort(record, 4).value_or(0);
        if (type)
            *type = memReadShort(record, 72).value_or(0);
    }
    storeVarDataError(error);
    return ok;
}

bool HNMSPIMPPCalendarReader::calendarExceptionRecurrenceParameter(std::vector<int64_t>* parameters, int32_t type,
                                                                   int32_t uid, int32_t index,
                                                                   std::optional<Error>* error)
{
    std::vector<uint8_t> record;
    bool ok = readCaladarExceptionData(&record, uid, index) && memFieldFits(record.size(), 78, 2);
    storeVarDataError(error);
    if (!ok)
        return false;
    auto s16 = [&](int32_t at) { return int64_t(*memReadShort(record, at)); };
    auto s8 = [&](int32_t at) { return int64_t(*memReadByte(record, at)); };
    // Signed values stored as unsigned 32-bit numbers.
    auto u32 = [](int64_t v) { return int64_t(uint32_t(int32_t(v))); };
    std::vector<int64_t> values;
    switch (type) {
    case 2: values = {s16(78), u32(s8(76)), u32(s8(77))}; break;
    case 3: values = {u32(s8(76)), u32(s8(77)), s8(78) - 3}; break;
    case 4: values = {s16(78), s16(76)}; break;
    case 5: values = {s16(78), u32(s8(76)), s8(77) - 3}; break;
    case 6: values = {s16(78), u32(s16(76))}; break;
    case 7: values = {s16(76)}; break;
    default: break;
    }
    if (parameters)
        parameters->insert(parameters->end(), values.begin(), values.end());
    return true;
}

int32_t HNMSPIMPPCalendarReader::objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                                     int32_t dataItemSize, int32_t*, bool*, HNMPPDataReader* caller)
{
    return MPPPropertyList()->calendarUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize, caller);
}

} // namespace zk
