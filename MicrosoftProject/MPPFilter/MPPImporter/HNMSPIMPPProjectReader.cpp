#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPConstraintReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPOutlCodeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQProjectAdapter.h"

#include <stdexcept>

namespace zk {

namespace {

// Property keys of the project settings.
enum : int32_t {
    kCurrencyCode = 35,
    kCurrencyDigits = 36,
    kCurrencySymbolPosition = 37,
    kCurrencySymbol = 38,
    kDaysPerMonth = 39,
    kDefaultCalendarName = 41,
    kDurationUnits = 42,
    kMinutesPerDay = 43,
    kMinutesPerWeek = 44,
    kFinishDate = 45,
    kStartDate = 46,
    kScheduleFromStart = 47,
    kWeekStartDay = 48,
    kWorkUnits = 49,
};

// A custom-field value whose second byte is this refers to an outline code.
constexpr int kOutlineCodeMarker = 0x07;
constexpr int64_t kMicrosecondsPerTenthMinute = 6000000;

const HNMSPIMPPPropertyList* listOf(HNMSPIMPPReader* parentReader)
{
    if (!parentReader)
        throw std::logic_error("Parent reader is not specified for this reader.");
    return parentReader->MPPPropertyList();
}

void store(Error* error, const std::optional<Error>& from)
{
    if (error)
        *error = from.value_or(Error());
}

} // namespace

HNMSPIMPPProjectReader::HNMSPIMPPProjectReader(Ref<SSLStorage> directory, std::string name,
                                               HNMSPIMPPReader* parentReader)
    : HNMSPOLE2DirectoryReader(std::move(directory), std::move(name), listOf(parentReader), parentReader->appVersion()),
      parentReader_(parentReader)
{
    if (!this->directory())
        throw std::logic_error("Input stuctured storage is not specified for this reader.");
    SSLStorage& storage = *this->directory();

    // The calendar reader reads the props while it is made, so they come
    // first.
    Ref<SSLStream> props = storage.childStreamWithName(kPropsFileName);
    if (props && storage.lastError() == 0)
        propsReader_ = make<HNMSPIPropsReader>(props);

    auto child = [&](std::u32string_view storageName) -> Ref<SSLStorage> {
        Ref<SSLStorage> found = storage.childStorageWithName(storageName);
        return storage.lastError() == 0 ? found : nullptr;
    };
    if (Ref<SSLStorage> s = child(U"TBkndAssn"))
        assignmentReader_ = make<HNMSPIMPPAssignmentReader>(s, "TBkndAssn", this);
    if (Ref<SSLStorage> s = child(U"TBkndCal"))
        calendarReader_ = make<HNMSPIMPPCalendarReader>(s, "TBkndCal", this);
    if (Ref<SSLStorage> s = child(U"TBkndCons"))
        constraintReader_ = make<HNMSPIMPPConstraintReader>(s, "TBkndCons", this);
    if (Ref<SSLStorage> s = child(U"TBkndOutlCode"))
        outlCodeReader_ = make<HNMSPIMPPOutlCodeReader>(s, "TBkndOutlCode", this);
    if (Ref<SSLStorage> s = child(U"TBkndRsc"))
        resourceReader_ = make<HNMSPIMPPResourceReader>(s, "TBkndRsc", this);
    if (Ref<SSLStorage> s = child(U"TBkndTask"))
        taskReader_ = make<HNMSPIMPPTaskReader>(s, "TBkndTask", this);
}

HNMSPIMPPProjectReader::~HNMSPIMPPProjectReader() = default;

HNMSPIMPPAssignmentReader* HNMSPIMPPProjectReader::assignmentReader() const
{
    return static_cast<HNMSPIMPPAssignmentReader*>(assignmentReader_.get());
}
HNMSPIMPPCalendarReader* HNMSPIMPPProjectReader::calendarReader() const
{
    return static_cast<HNMSPIMPPCalendarReader*>(calendarReader_.get());
}
HNMSPIMPPConstraintReader* HNMSPIMPPProjectReader::constraintReader() const
{
    return static_cast<HNMSPIMPPConstraintReader*>(constraintReader_.get());
}
HNMSPIMPPOutlCodeReader* HNMSPIMPPProjectReader::outlCodeReader() const
{
    return static_cast<HNMSPIMPPOutlCodeReader*>(outlCodeReader_.get());
}
HNMSPIMPPResourceReader* HNMSPIMPPProjectReader::resourceReader() const
{
    return static_cast<HNMSPIMPPResourceReader*>(resourceReader_.get());
}
HNMSPIMPPTaskReader* HNMSPIMPPProjectReader::taskReader() const
{
    return static_cast<HNMSPIMPPTaskReader*>(taskReader_.get());
}

HNMSPIMPPDataDirectoryReader* HNMSPIMPPProjectReader::objectReader(const std::string& storageName) const
{
    if (storageName == "TBkndAssn")
        return assignmentReader_.get();
    if (storageName == "TBkndCal")
        return calendarReader_.get();
    if (storageName == "TBkndCons")
        return constraintReader_.get();
    if (storageName == "TBkndOutlCode")
        return outlCodeReader_.get();
    if (storageName == "TBkndRsc")
        return resourceReader_.get();
    if (storageName == "TBkndTask")
        return taskReader_.get();
    return nullptr;
}

HNMSPIPropsReader* HNMSPIMPPProjectReader::docPropsReader() const { return parentReader_->docPropsReader(); }
HNMSPIPropsReader* HNMSPIMPPProjectReader::summaryInfoReader() const { return parentReader_->summaryInfoReader(); }
HNMSPIPropsReader* HNMSPIMPPProjectReader::docSummaryInfoReader() const
{
    return parentReader_->docSummaryInfoReader();
}

void HNMSPIMPPProjectReader::setBaselineNumber(int32_t baselineNumber)
{
    baselineNumber_ = baselineNumber;
    for (HNMSPIMPPDataDirectoryReader* reader : {assignmentReader_.get(), resourceReader_.get(), taskReader_.get()})
        if (reader)
            reader->setBaselineNumber(baselineNumber);
}

template <typename T, typename Read>
bool HNMSPIMPPProjectReader::readProp(T* value, int32_t key, Error* error, Read read)
{
    int32_t property = 0;
    if (!MPPPropertyList()->propertyID(&property, key) || !propsReader_) {
        store(error, std::nullopt);
        return false;
    }
    if (read(*propsReader_, value, property))
        return true;
    store(error, propsReader_->error());
    return false;
}

namespace {

auto readShort = [](HNMSPIPropsReader& props, int16_t* value, int32_t property) {
    return props.readPropertyShort(value, property, false);
};
auto readInt = [](HNMSPIPropsReader& props, int32_t* value, int32_t property) {
    return props.readPropertyInt(value, property, false);
};
auto readText = [](HNMSPIPropsReader& props, std::string* value, int32_t property) {
    return props.readPropertyUnicode(value, property, false);
};
auto readDate = [](HNMSPIPropsReader& props, std::optional<SystemDate>* value, int32_t property) {
    return props.readPropertyTimestamp(value, property, false);
};

} // namespace

bool HNMSPIMPPProjectReader::propCurrencyCode(std::string* value, Error* error)
{
    return readProp(value, kCurrencyCode, error, readText);
}
bool HNMSPIMPPProjectReader::propCurrencyDigits(int16_t* value, Error* error)
{
    return readProp(value, kCurrencyDigits, error, readShort);
}
bool HNMSPIMPPProjectReader::propCurrencySymbolPosition(int16_t* value, Error* error)
{
    return readProp(value, kCurrencySymbolPosition, error, readShort);
}
bool HNMSPIMPPProjectReader::propCurrencySymbol(std::string* value, Error* error)
{
    return readProp(value, kCurrencySymbol, error, readText);
}
bool HNMSPIMPPProjectReader::propDaysPerMonth(int16_t* value, Error* error)
{
    return readProp(value, kDaysPerMonth, error, readShort);
}
bool HNMSPIMPPProjectReader::propDefaultCalendarName(std::string* value, Error* error)
{
    return readProp(value, kDefaultCalendarName, error, readText);
}
bool HNMSPIMPPProjectReader::propDurationUnits(int16_t* value, Error* error)
{
    return readProp(value, kDurationUnits, error, readShort);
}
bool HNMSPIMPPProjectReader::propMinutesPerDay(int32_t* value, Error* error)
{
    return readProp(value, kMinutesPerDay, error, readInt);
}
bool HNMSPIMPPProjectReader::propMinutesPerWeek(int32_t* value, Error* error)
{
    return readProp(value, kMinutesPerWeek, error, readInt);
}
bool HNMSPIMPPProjectReader::propFinishDate(std::optional<SystemDate>* value, Error* error)
{
    return readProp(value, kFinishDate, error, readDate);
}
bool HNMSPIMPPProjectReader::propStartDate(std::optional<SystemDate>* value, Error* error)
{
    return readProp(value, kStartDate, error, readDate);
}
bool HNMSPIMPPProjectReader::propScheduleFromStart(bool* value, Error* error)
{
    int16_t stored = 0;
    if (!readProp(&stored, kScheduleFromStart, error, readShort))
        return false;
    if (value)
        *value = stored != 0;
    return true;
}
bool HNMSPIMPPProjectReader::propWeekStartDay(int16_t* value, Error* error)
{
    return readProp(value, kWeekStartDay, error, readShort);
}
bool HNMSPIMPPProjectReader::propWorkUnits(int16_t* value, Error* error)
{
    return readProp(value, kWorkUnits, error, readShort);
}

std::optional<int32_t> HNMSPIMPPProjectReader::outlineCodeUID(HNMPPVarDataReader* varDataReader, int32_t uid,
                                                              int32_t property)
{
    int16_t head = 0;
    varDataReader->readDataShort(&head, uid, property, 0);
    if (((uint16_t(head) >> 8) & 0xFF) != kOutlineCodeMarker)
        return std::nullopt;
    int32_t codeUID = -1;
    varDataReader->readDataInt(&codeUID, uid, property, 2);
    return codeUID;
}

namespace {

// Reads a custom-field value directly from the var data or through the
// outline code it refers to, and reports which.
template <typename Direct, typename Coded>
bool customFieldValue(HNMPPVarDataReader* varDataReader, HNMSPIMPPOutlCodeReader* outlCodes,
                      std::optional<int32_t> codeUID, bool* outlCode, Error* error, Direct direct, Coded coded)
{
    if (!varDataReader) {
        store(error, std::nullopt);
        return false;
    }
    if (codeUID) {
        if (!outlCodes) {
            store(error, std::nullopt);
            return false;
        }
        std::optional<Error> codeError;
        if (!coded(*outlCodes, *codeUID, &codeError)) {
            store(error, codeError);
            return false;
        }
        if (outlCode)
            *outlCode = true;
        return true;
    }
    if (!direct(*varDataReader)) {
        store(error, varDataReader->error());
        return false;
    }
    if (outlCode)
        *outlCode = false;
    return true;
}

} // namespace

bool HNMSPIMPPProjectReader::customFieldDoubleValue(double* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                                    int32_t property, bool* outlCode, Error* error)
{
    std::optional<int32_t> code = varDataReader ? outlineCodeUID(varDataReader, uid, property) : std::nullopt;
    return customFieldValue(
        varDataReader, outlCodeReader(), code, outlCode, error,
        [&](HNMPPVarDataReader& var) { return var.readDataAsDouble(value, uid, property, 0); },
        [&](HNMSPIMPPOutlCodeReader& codes, int32_t codeUID, std::optional<Error>* e) {
            return codes.outlcodeDoubleValue(value, codeUID, e);
        });
}

bool HNMSPIMPPProjectReader::customFieldDurationValue(int64_t* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                                      int32_t property, bool* outlCode, Error* error)
{
    std::optional<int32_t> code = varDataReader ? outlineCodeUID(varDataReader, uid, property) : std::nullopt;
    int32_t tenths = 0;
    bool ok = customFieldValue(
        varDataReader, outlCodeReader(), code, outlCode, error,
        [&](HNMPPVarDataReader& var) { return var.readDataInt(&tenths, uid, property, 0); },
        [&](HNMSPIMPPOutlCodeReader& codes, int32_t codeUID, std::optional<Error>* e) {
            return codes.outlcodeIntValue(&tenths, codeUID, e);
        });
    if (ok && value)
        *value = int64_t(tenths) * kMicrosecondsPerTenthMinute;
    return ok;
}

bool HNMSPIMPPProjectReader::customFieldIntValue(int32_t* value, HNMPPVarDataReader* varDataReader, int32_t uid,
                                                 int32_t property, bool* outlCode, Error* error)
{
    std::optional<int32_t> code = varDataReader ? outlineCodeUID(varDataReader, uid, property) : std::nullopt;
    return customFieldValue(
        varDataReader, outlCodeReader(), code, outlCode, error,
        [&](HNMPPVarDataReader& var) { return var.readDataInt(value, uid, property, 0); },
        [&](HNMSPIMPPOutlCodeReader& codes, int32_t codeUID, std::optional<Error>* e) {
            return codes.outlcodeIntValue(value, codeUID, e);
        });
}

bool HNMSPIMPPProjectReader::customFieldTimestampValue(SystemDate* value, HNMPPVarDataReader* varDataReader,
                                                       int32_t uid, int32_t property, bool* outlCode, Error* error)
{
    std::optional<int32_t> code = varDataReader ? outlineCodeUID(varDataReader, uid, property) : std::nullopt;
    return customFieldValue(
        varDataReader, outlCodeReader(), code, outlCode, error,
        [&](HNMPPVarDataReader& var) { return var.readDataTimestamp(value, uid, property, 0); },
        [&](HNMSPIMPPOutlCodeReader& codes, int32_t codeUID, std::optional<Error>* e) {
            return codes.outlcodeTimestampValue(value, codeUID, e);
        });
}

bool HNMSPIMPPProjectReader::customFieldUnicodeValue(std::string* value, HNMPPVarDataReader* varDataReader,
                                                     int32_t uid, int32_t property, bool* outlCode, Error* error)
{
    std::optional<int32_t> code = varDataReader ? outlineCodeUID(varDataReader, uid, property) : std::nullopt;
    return customFieldValue(
        varDataReader, outlCodeReader(), code, outlCode, error,
        [&](HNMPPVarDataReader& var) { return var.readDataUnicode(value, uid, property, 0); },
        [&](HNMSPIMPPOutlCodeReader& codes, int32_t codeUID, std::optional<Error>* e) {
            return codes.outlcodeUnicodeValue(value, codeUID, e);
        });
}

bool HNMSPIMPPProjectReader::customFieldOutlineCodeValue(std::string* value, HNMPPVarDataReader* varDataReader,
                                                         int32_t uid, int32_t property, bool* outlCode, Error* error)
{
    if (!varDataReader) {
        store(error, std::nullopt);
        return false;
    }
    std::optional<int32_t> code = outlineCodeUID(varDataReader, uid, property);
    HNMSPIMPPOutlCodeReader* codes = outlCodeReader();
    if (!codes) {
        store(error, std::nullopt);
        return false;
    }
    std::optional<Error> codeError;
    bool ok;
    if (code) {
        ok = codes->outlcodeUnicodeValue(value, *code, &codeError);
    } else {
        // Not a value-list reference: the code UID still sits at byte 2.
        int32_t codeUID = -1;
        varDataReader->readDataInt(&codeUID, uid, property, 2);
        ok = codes->outlcodeOutlCodeData(value, codeUID, &codeError);
    }
    if (!ok) {
        store(error, codeError);
        return false;
    }
    if (outlCode)
        *outlCode = code.has_value();
    return true;
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPIMPPProjectReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQProjectAdapter>(this);
}

} // namespace zk
