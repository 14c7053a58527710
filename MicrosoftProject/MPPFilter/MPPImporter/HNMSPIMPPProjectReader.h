#pragma once
// The project inside an MPP file: the data directory ("   114"). Opens its
// "Props" stream and one object reader per object storage, answers the
// project-wide settings from the props, selects the baseline that the task,
// resource and assignment readers answer, and reads custom-field values,
// following references into the outline codes.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPOLE2DirectoryReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class HNMPPVarDataReader;
class HNMSPIPropsReader;
class HNMSPIMPPReader;
class HNMSPIMPPDataDirectoryReader;
class HNMSPIMPPAssignmentReader;
class HNMSPIMPPCalendarReader;
class HNMSPIMPPConstraintReader;
class HNMSPIMPPOutlCodeReader;
class HNMSPIMPPResourceReader;
class HNMSPIMPPTaskReader;

class HNMSPIMPPProjectReader : public HNMSPOLE2DirectoryReader {
public:
    // Reads the data directory `directory` named `name` of the file read by
    // `parentReader` (which must outlive this reader). Throws
    // std::logic_error when the directory or the parent is missing.
    HNMSPIMPPProjectReader(Ref<SSLStorage> directory, std::string name, HNMSPIMPPReader* parentReader);
    ~HNMSPIMPPProjectReader() override;

    HNMSPIMPPReader* parentReader() const { return parentReader_; }

    HNMSPIPropsReader* propsReader() const { return propsReader_.get(); }
    HNMSPIMPPAssignmentReader* assignmentReader() const;
    HNMSPIMPPCalendarReader* calendarReader() const;
    HNMSPIMPPConstraintReader* constraintReader() const;
    HNMSPIMPPOutlCodeReader* outlCodeReader() const;
    HNMSPIMPPResourceReader* resourceReader() const;
    HNMSPIMPPTaskReader* taskReader() const;
    // The object reader of a storage name ("TBkndTask", ...), or null.
    HNMSPIMPPDataDirectoryReader* objectReader(const std::string& storageName) const;

    // The parent's readers of the root props stream and of the two
    // summary-information streams.
    HNMSPIPropsReader* docPropsReader() const;
    HNMSPIPropsReader* summaryInfoReader() const;
    HNMSPIPropsReader* docSummaryInfoReader() const;

    // −1 the actual plan, 0 to 10 a baseline. Setting it passes it on to the
    // assignment, resource and task readers.
    int32_t baselineNumber() const { return baselineNumber_; }
    void setBaselineNumber(int32_t baselineNumber);

    // Project settings from "Props". False when the version's list lacks the
    // key, there is no props reader or the read fails; `error` then receives
    // the props reader's pending error (or an empty one). Texts are appended.
    bool propCurrencyCode(std::string* value, Error* error);
    bool propCurrencyDigits(int16_t* value, Error* error);
    bool propCurrencySymbolPosition(int16_t* value, Error* error);
    bool propCurrencySymbol(std::string* value, Error* error);
    bool propDaysPerMonth(int16_t* value, Error* error);
    bool propDefaultCalendarName(std::string* value, Error* error);
    bool propDurationUnits(int16_t* value, Error* error);
    bool propMinutesPerDay(int32_t* value, Error* error);
    bool propMinutesPerWeek(int32_t* value, Error* error);
    // A stored null date reads as none.
    bool propFinishDate(std::optional<SystemDate>* value, Error* error);
    bool propStartDate(std::optional<SystemDate>* value, Error* error);
    bool propScheduleFromStart(bool* value, Error* error);
    bool propWeekStartDay(int16_t* value, Error* error);
    bool propWorkUnits(int16_t* value, Error* error);

    // The value of custom field `property` of object `uid` in `varDataReader`
    // (the var data of the object's kind). A value whose second byte is 0x07
    // refers to an outline code whose UID is the int32 at byte 2: the value
    // then comes from the outline-code reader and `outlCode` (may be null) is
    // set. On failure `error` receives the failing reader's error. Durations
    // are microseconds; texts are appended.
    bool customFieldDoubleValue(double* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                                bool* outlCode, Error* error);
    bool customFieldDurationValue(int64_t* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                                  bool* outlCode, Error* error);
    bool customFieldIntValue(int32_t* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                             bool* outlCode, Error* error);
    bool customFieldTimestampValue(SystemDate* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                   int32_t property, bool* outlCode, Error* error);
    bool customFieldUnicodeValue(std::string* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                 int32_t property, bool* outlCode, Error* error);
    bool customFieldOutlineCodeValue(std::string* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                     int32_t property, bool* outlCode, Error* error);

protected:
    // The project's path-query adapter (HNMSPIXQProjectAdapter).
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    // The code UID of an outline-code reference, or none for a direct value.
    std::optional<int32_t> outlineCodeUID(HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property);
    template <typename T, typename Read>
    bool readProp(T* value, int32_t key, Error* error, Read read);

    HNMSPIMPPReader* parentReader_ = nullptr;
    int32_t baselineNumber_ = -1;
    Ref<HNMSPIPropsReader> propsReader_;
    Ref<HNMSPIMPPDataDirectoryReader> assignmentReader_;
    Ref<HNMSPIMPPDataDirectoryReader> calendarReader_;
    Ref<HNMSPIMPPDataDirectoryReader> constraintReader_;
    Ref<HNMSPIMPPDataDirectoryReader> outlCodeReader_;
    Ref<HNMSPIMPPDataDirectoryReader> resourceReader_;
    Ref<HNMSPIMPPDataDirectoryReader> taskReader_;
};

} // namespace zk
