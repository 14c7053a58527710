#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"

#include <cstdio>
#include <stdexcept>

namespace zk {

HNMSPISingleExtendedAttribute::HNMSPISingleExtendedAttribute(int32_t type, std::string name,
                                                             HNMSPIMPPDataDirectoryReader* reader)
    : HNMSPISimpleObjectReaderBase(reader), type_(type), name_(std::move(name)), reader_(reader)
{
}

Ref<HNMSPISingleExtendedAttribute> HNMSPISingleExtendedAttribute::withDouble(double value, std::string name,
                                                                             HNMSPIMPPDataDirectoryReader* reader)
{
    Ref<HNMSPISingleExtendedAttribute> a(new HNMSPISingleExtendedAttribute(kNumber, std::move(name), reader));
    a->double_ = value;
    return a;
}

Ref<HNMSPISingleExtendedAttribute> HNMSPISingleExtendedAttribute::withDuration(int64_t microseconds, std::string name,
                                                                               HNMSPIMPPDataDirectoryReader* reader)
{
    Ref<HNMSPISingleExtendedAttribute> a(new HNMSPISingleExtendedAttribute(kDuration, std::move(name), reader));
    a->duration_ = microseconds;
    return a;
}

Ref<HNMSPISingleExtendedAttribute> HNMSPISingleExtendedAttribute::withTimestamp(SystemDate value, std::string name,
                                                                                HNMSPIMPPDataDirectoryReader* reader)
{
    Ref<HNMSPISingleExtendedAttribute> a(new HNMSPISingleExtendedAttribute(kTimestamp, std::move(name), reader));
    a->timestamp_ = value;
    return a;
}

Ref<HNMSPISingleExtendedAttribute> HNMSPISingleExtendedAttribute::withString(std::string value, std::string name,
                                                                             HNMSPIMPPDataDirectoryReader* reader)
{
    Ref<HNMSPISingleExtendedAttribute> a(new HNMSPISingleExtendedAttribute(kText, std::move(name), reader));
    a->text_ = std::move(value);
    return a;
}

Ref<HNMSPISingleExtendedAttribute> HNMSPISingleExtendedAttribute::withOutlCode(std::string value, std::string name,
                                                                               HNMSPIMPPDataDirectoryReader* reader)
{
    Ref<HNMSPISingleExtendedAttribute> a(new HNMSPISingleExtendedAttribute(kOutlineCode, std::move(name), reader));
    a->text_ = std::move(value);
    return a;
}

std::string HNMSPISingleExtendedAttribute::stringValue() const
{
    switch (type_) {
    case kNumber: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", double_);
        return buffer;
    }
    case kDuration:
        return stringWithTimeSpan(duration_);
    case kTimestamp:
        return stringWithDateTime(timestamp_);
    case kOutlineCode:
    case kText:
        return text_;
    default:
        return "<unknown: type=" + std::to_string(type_) + ">";
    }
}

std::string HNMSPISingleExtendedAttribute::description() const
{
    if (type_ == kText || type_ == kOutlineCode)
        return "<" + name_ + ": \"" + stringValue() + "\">";
    return "<" + name_ + ": " + stringValue() + ">";
}

void HNMSPISingleExtendedAttribute::require(int32_t type) const
{
    if (type_ != type)
        throw std::logic_error("Incorrect data request.");
}

double HNMSPISingleExtendedAttribute::number() const { return require(kNumber), double_; }
int64_t HNMSPISingleExtendedAttribute::duration() const { return require(kDuration), duration_; }
const std::string& HNMSPISingleExtendedAttribute::outlcode() const { return require(kOutlineCode), text_; }
SystemDate HNMSPISingleExtendedAttribute::timestamp() const { return require(kTimestamp), timestamp_; }
const std::string& HNMSPISingleExtendedAttribute::string() const { return require(kText), text_; }

} // namespace zk
