#pragma once
// Reads the entries of outline-code value lists from an MPP file's
// "TBkndOutlCode" storage. Its var data is keyed by the UID of the value-list
// entry, which the caller brings (an outline-code custom field holds it); the
// fixed data indexes no items.
//
// Every operation answers false when its property is absent from the
// version's list or the read fails; the error place (when given) receives the
// var data reader's current error.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsOutlCodeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class HNMSPIMPPOutlCodeReader : public HNMSPIMPPDataDirectoryReader, public virtual HNMSPIMPPAbsOutlCodeReader {
public:
    HNMSPIMPPOutlCodeReader(Ref<SSLStorage> dataDirectory, std::string name, HNMSPIMPPProjectReader* parentReader);
    HNMSPIMPPOutlCodeReader(Ref<SSLStorage> dataDirectory, std::string name,
                            const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);

    // Var data property numbers, −1 when the list has none.
    int32_t propValueListValue() const { return propValueListValue_; }
    int32_t propValueListDescription() const { return propValueListDescription_; }
    int32_t propValueListUnknown() const { return propValueListUnknown_; }
    int32_t propOutlineCodeData() const { return propOutlineCodeData_; }

    bool outlcodeIntValue(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool outlcodeDoubleValue(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool outlcodeTimestampValue(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // Append the text.
    bool outlcodeUnicodeValue(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool outlcodeOutlCodeData(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) override;

private:
    void setUp();
    bool fail(int32_t property, std::optional<Error>* error) const;

    int32_t propValueListValue_ = -1;
    int32_t propValueListDescription_ = -1;
    int32_t propValueListUnknown_ = -1;
    int32_t propOutlineCodeData_ = -1;
};

} // namespace zk
