#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPOutlCodeReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"

namespace zk {

HNMSPIMPPOutlCodeReader::HNMSPIMPPOutlCodeReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                 HNMSPIMPPProjectReader* parentReader)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), parentReader)
{
    openDataStreams();
    setUp();
}

HNMSPIMPPOutlCodeReader::HNMSPIMPPOutlCodeReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                 const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), MPPPropertyList, appVersion)
{
    openDataStreams();
    setUp();
}

void HNMSPIMPPOutlCodeReader::setUp()
{
    const HNMSPIMPPPropertyList* list = MPPPropertyList();
    list->propertyID(&propValueListValue_, 34);
    list->propertyID(&propValueListDescription_, 32);
    list->propertyID(&propValueListUnknown_, 33);
    list->propertyID(&propOutlineCodeData_, 31);
}

bool HNMSPIMPPOutlCodeReader::fail(int32_t, std::optional<Error>* error) const
{
    if (error)
        *error = varDataReader() ? varDataReader()->error() : std::nullopt;
    return false;
}

bool HNMSPIMPPOutlCodeReader::outlcodeIntValue(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    if (propValueListValue_ == -1 || !varDataReader() ||
        !varDataReader()->readDataInt(value, uid, propValueListValue_, 0))
        return fail(propValueListValue_, error);
    return true;
}

bool HNMSPIMPPOutlCodeReader::outlcodeDoubleValue(double* value, int32_t uid, std::optional<Error>* error)
{
    if (propValueListValue_ == -1 || !varDataReader() ||
        !varDataReader()->readDataAsDouble(value, uid, propValueListValue_, 0))
        return fail(propValueListValue_, error);
    return true;
}

bool HNMSPIMPPOutlCodeReader::outlcodeTimestampValue(SystemDate* value, int32_t uid, std::optional<Error>* error)
{
    if (propValueListValue_ == -1 || !varDataReader() ||
        !varDataReader()->readDataTimestamp(value, uid, propValueListValue_, 0))
        return fail(propValueListValue_, error);
    return true;
}

bool HNMSPIMPPOutlCodeReader::outlcodeUnicodeValue(std::string* value, int32_t uid, std::optional<Error>* error)
{
    if (propValueListValue_ == -1 || !varDataReader() ||
        !varDataReader()->readDataUnicode(value, uid, propValueListValue_, 0))
        return fail(propValueListValue_, error);
    return true;
}

bool HNMSPIMPPOutlCodeReader::outlcodeOutlCodeData(std::string* value, int32_t uid, std::optional<Error>* error)
{
    if (propOutlineCodeData_ == -1 || !varDataReader() ||
        !varDataReader()->readDataUnicode(value, uid, propOutlineCodeData_, 0))
        return fail(propOutlineCodeData_, error);
    return true;
}

} // namespace zk
