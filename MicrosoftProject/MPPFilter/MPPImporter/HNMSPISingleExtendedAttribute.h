#pragma once
// One custom-field value of a task or a resource, with the field's name
// ("TASK_TEXT1"): a number (type 1), a duration in microseconds (2), an
// outline-code text (3), a date (4) or a text (5). It answers no path
// query: every query gives none, 0, 0.0 or false, without an error.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISimpleObjectReaderBase.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <string>

namespace zk {

class HNMSPIMPPDataDirectoryReader;

class HNMSPISingleExtendedAttribute : public HNMSPISimpleObjectReaderBase {
public:
    enum Type : int32_t { kNumber = 1, kDuration = 2, kOutlineCode = 3, kTimestamp = 4, kText = 5 };

    static Ref<HNMSPISingleExtendedAttribute> withDouble(double value, std::string name,
                                                         HNMSPIMPPDataDirectoryReader* reader);
    static Ref<HNMSPISingleExtendedAttribute> withDuration(int64_t microseconds, std::string name,
                                                           HNMSPIMPPDataDirectoryReader* reader);
    static Ref<HNMSPISingleExtendedAttribute> withTimestamp(SystemDate value, std::string name,
                                                            HNMSPIMPPDataDirectoryReader* reader);
    static Ref<HNMSPISingleExtendedAttribute> withString(std::string value, std::string name,
                                                         HNMSPIMPPDataDirectoryReader* reader);
    static Ref<HNMSPISingleExtendedAttribute> withOutlCode(std::string value, std::string name,
                                                           HNMSPIMPPDataDirectoryReader* reader);

    const std::string& name() const { return name_; }
    int32_t type() const { return type_; }
    // The collection reader the value was read from.
    HNMSPIMPPDataDirectoryReader* reader() const { return reader_; }

    // "%f" for numbers, H:MM:SS for durations, "yyyy-MM-ddTHH:mm:ss" (UTC)
    // for dates, the text itself for texts and outline codes.
    std::string stringValue() const;
    // "<NAME: \"text\">" for texts and outline codes, "<NAME: value>" for
    // the others.
    std::string description() const;

    // Each throws std::logic_error ("Incorrect data request.") when asked of
    // an attribute of another type.
    double number() const;
    int64_t duration() const;
    const std::string& outlcode() const;
    SystemDate timestamp() const;
    const std::string& string() const;

private:
    HNMSPISingleExtendedAttribute(int32_t type, std::string name, HNMSPIMPPDataDirectoryReader* reader);
    void require(int32_t type) const;

    int32_t type_ = 0;
    std::string name_;
    HNMSPIMPPDataDirectoryReader* reader_ = nullptr;
    double double_ = 0;
    int64_t duration_ = 0;
    SystemDate timestamp_;
    std::string text_;
};

} // namespace zk
