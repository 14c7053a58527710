#pragma once
// The operations of the reader of an MPP file's project (the data
// directory): its object readers, each through its own interface, the
// project settings of "Props", the baseline that the task, resource and
// assignment readers answer, and custom-field values. Implemented by
// HNMSPIMPPProjectReader, whose header says how each answer is read.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsDirectoryReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMPPVarDataReader;
class HNMSPIPropsReader;
class HNMSPIMPPAbsAssignmentReader;
class HNMSPIMPPAbsCalendarReader;
class HNMSPIMPPAbsConstraintReader;
class HNMSPIMPPAbsOutlCodeReader;
class HNMSPIMPPAbsResourceReader;
class HNMSPIMPPAbsTaskReader;

class HNMSPIMPPAbsProjectReader : public virtual HNMSPIMPPAbsDirectoryReader {
public:
    virtual HNMSPIPropsReader* propsReader() const = 0;
    virtual HNMSPIMPPAbsAssignmentReader* assignmentReader() const = 0;
    virtual HNMSPIMPPAbsCalendarReader* calendarReader() const = 0;
    virtual HNMSPIMPPAbsConstraintReader* constraintReader() const = 0;
    virtual HNMSPIMPPAbsOutlCodeReader* outlCodeReader() const = 0;
    virtual HNMSPIMPPAbsResourceReader* resourceReader() const = 0;
    virtual HNMSPIMPPAbsTaskReader* taskReader() const = 0;
    // The parent's readers of the root props stream and of the two
    // summary-information streams.
    virtual HNMSPIPropsReader* docPropsReader() const = 0;
    virtual HNMSPIPropsReader* summaryInfoReader() const = 0;
    virtual HNMSPIPropsReader* docSummaryInfoReader() const = 0;
    // −1 the actual plan, 0 to 10 a baseline. Setting it passes it on to the
    // assignment, resource and task readers.
    virtual int32_t baselineNumber() const = 0;
    virtual void setBaselineNumber(int32_t baselineNumber) = 0;
    // Project settings from "Props". False when the version's list lacks the
    // key, there is no props reader or the read fails; `error` then receives
    // the props reader's pending error (or an empty one). Texts are appended.
    virtual bool propCurrencyCode(std::string* value, Error* error) = 0;
    virtual bool propCurrencyDigits(int16_t* value, Error* error) = 0;
    virtual bool propCurrencySymbolPosition(int16_t* value, Error* error) = 0;
    virtual bool propCurrencySymbol(std::string* value, Error* error) = 0;
    virtual bool propDaysPerMonth(int16_t* value, Error* error) = 0;
    virtual bool propDefaultCalendarName(std::string* value, Error* error) = 0;
    virtual bool propDurationUnits(int16_t* value, Error* error) = 0;
    virtual bool propMinutesPerDay(int32_t* value, Error* error) = 0;
    virtual bool propMinutesPerWeek(int32_t* value, Error* error) = 0;
    // A stored null date reads as none.
    virtual bool propFinishDate(std::optional<SystemDate>* value, Error* error) = 0;
    virtual bool propStartDate(std::optional<SystemDate>* value, Error* error) = 0;
    virtual bool propScheduleFromStart(bool* value, Error* error) = 0;
    virtual bool propWeekStartDay(int16_t* value, Error* error) = 0;
    virtual bool propWorkUnits(int16_t* value, Error* error) = 0;
    // The value of custom field `property` of object `uid` in `varDataReader`
    // (the var data of the object's kind). A value whose second byte is 0x07
    // refers to an outline code whose UID is the int32 at byte 2: the value
    // then comes from the outline-code reader and `outlCode` (may be null) is
    // set. On failure `error` receives the failing reader's error. Durations
    // are microseconds; texts are appended.
    virtual bool customFieldDoubleValue(double* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                                        bool* outlCode, Error* error) = 0;
    virtual bool customFieldDurationValue(int64_t* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                          int32_t property, bool* outlCode, Error* error) = 0;
    virtual bool customFieldIntValue(int32_t* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                                     bool* outlCode, Error* error) = 0;
    virtual bool customFieldTimestampValue(SystemDate* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                           int32_t property, bool* outlCode, Error* error) = 0;
    virtual bool customFieldUnicodeValue(std::string* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                         int32_t property, bool* outlCode, Error* error) = 0;
    virtual bool customFieldOutlineCodeValue(std::string* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                             int32_t property, bool* outlCode, Error* error) = 0;
};

} // namespace zk
