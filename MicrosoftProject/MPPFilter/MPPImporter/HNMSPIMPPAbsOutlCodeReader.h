#pragma once
// The operations of a reader of an MPP file's outline codes
// ("TBkndOutlCode"): the values of value-list entries by UID. Implemented by
// HNMSPIMPPOutlCodeReader.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsObjCollectionReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPIMPPAbsOutlCodeReader : public virtual HNMSPIMPPAbsObjCollectionReader {
public:
    virtual bool outlcodeIntValue(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool outlcodeDoubleValue(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool outlcodeTimestampValue(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Append the text.
    virtual bool outlcodeUnicodeValue(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool outlcodeOutlCodeData(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
};

} // namespace zk
