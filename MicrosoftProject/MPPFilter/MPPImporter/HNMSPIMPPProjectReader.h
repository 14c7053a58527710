#pragma once
// The project inside an MPP file: the data directory ("   114"). Opens its
// "Props" stream and one object reader per object storage, answers the
// project-wide settings from the props, selects the baseline that the task,
// resource and assignment readers answer, and reads custom-field values,
// following references into the outline codes.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPConstraintReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPOutlCodeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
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

class HNMSPIMPPProjectReader : public HNMSPOLE2DirectoryReader, public virtual HNMSPIMPPAbsProjectReader {
public:
    // Reads the data directory `directory` named `name` of the file read by
    // `parentReader` (which must outlive this reader). Throws
    // std::logic_error when the directory or the parent is missing.
    HNMSPIMPPProjectReader(Ref<SSLStorage> directory, std::string name, HNMSPIMPPReader* parentReader);
    ~HNMSPIMPPProjectReader() override;

    HNMSPIMPPReader* parentReader() const { return parentReader_; }

    HNMSPIPropsReader* propsReader() const override { return propsReader_.get(); }
    HNMSPIMPPAssignmentReader* assignmentReader() const override;
    HNMSPIMPPCalendarReader* calendarReader() const override;
    HNMSPIMPPConstraintReader* constraintReader() const override;
    HNMSPIMPPOutlCodeReader* outlCodeReader() const override;
    HNMSPIMPPResourceReader* resourceReader() const override;
    HNMSPIMPPTaskReader* taskReader() const override;
    // The object reader of a storage name ("TBkndTask", ...), or null.
    HNMSPIMPPDataDirectoryReader* objectReader(const std::string& storageName) const;

    // The parent's readers of the root props stream and of the two
    // summary-information streams.
    HNMSPIPropsReader* docPropsReader() const override;
    HNMSPIPropsReader* summaryInfoReader() const override;
    HNMSPIPropsReader* docSummaryInfoReader() const override;

    // −1 the actual plan, 0 to 10 a baseline. Setting it passes it on to the
    // assignment, resource and task readers.
    int32_t baselineNumber() const override { return baselineNumber_; }
    void setBaselineNumber(int32_t baselineNumber) override;

    // Project settings from "Props". False when the version's list lacks the
    // key, there is no props reader or the read fails; `error` then receives
    // the props reader's pending error (or an empty one). Texts are appended.
    bool propCurrencyCode(std::string* value, Error* error) override;
    bool propCurrencyDigits(int16_t* value, Error* error) override;
    bool propCurrencySymbolPosition(int16_t* value, Error* error) override;
    bool propCurrencySymbol(std::string* value, Error* error) override;
    bool propDaysPerMonth(int16_t* value, Error* error) override;
    bool propDefaultCalendarName(std::string* value, Error* error) override;
    bool propDurationUnits(int16_t* value, Error* error) override;
    bool propMinutesPerDay(int32_t* value, Error* error) override;
    bool propMinutesPerWeek(int32_t* value, Error* error) override;
    // A stored null date reads as none.
    bool propFinishDate(std::optional<SystemDate>* value, Error* error) override;
    bool propStartDate(std::optional<SystemDate>* value, Error* error) override;
    bool propScheduleFromStart(bool* value, Error* error) override;
    bool propWeekStartDay(int16_t* value, Error* error) override;
    bool propWorkUnits(int16_t* value, Error* error) override;

    // The value of custom field `property` of object `uid` in `varDataReader`
    // (the var data of the object's kind). A value whose second byte is 0x07
    // refers to an outline code whose UID is the int32 at byte 2: the value
    // then comes from the outline-code reader and `outlCode` (may be null) is
    // set. On failure `error` receives the failing reader's error. Durations
    // are microseconds; texts are appended.
    bool customFieldDoubleValue(double* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                                bool* outlCode, Error* error) override;
    bool customFieldDurationValue(int64_t* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                                  bool* outlCode, Error* error) override;
    bool customFieldIntValue(int32_t* value, HNMPPVarDataReader* varDataReader, int32_t uid, int32_t property,
                             bool* outlCode, Error* error) override;
    bool customFieldTimestampValue(SystemDate* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                   int32_t property, bool* outlCode, Error* error) override;
    bool customFieldUnicodeValue(std::string* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                 int32_t property, bool* outlCode, Error* error) override;
    bool customFieldOutlineCodeValue(std::string* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                     int32_t property, bool* outlCode, Error* error) override;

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
