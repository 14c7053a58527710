#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPICustomFieldsReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"

#include <stdexcept>

namespace zk {

HNMSPICustomFieldsReader::HNMSPICustomFieldsReader(int32_t uid, HNMSPIMPPDataDirectoryReader* reader)
    : uid_(uid), reader_(reader)
{
    if (!reader_)
        throw std::logic_error("Unexpected Reader class.");
}

bool HNMSPICustomFieldsReader::customFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* fields,
                                            Error* error) const
{
    HNMSPIMPPProjectReader* project = reader_->parentReader();
    HNMPPVarDataReader* var = reader_->varDataReader();
    if (!project || !var || !fields)
        return true;

    auto each = [](const Table& table, auto read) {
        for (int32_t i = 0; i < table.count; ++i)
            read(table.records[i]);
    };
    auto numbers = [&](const MPPCustomFieldRecord& field) {
        double value = 0;
        if (project->customFieldDoubleValue(&value, var, uid_, field.property, nullptr, error))
            fields->push_back(HNMSPISingleExtendedAttribute::withDouble(value, field.name, reader_));
    };
    auto texts = [&](const MPPCustomFieldRecord& field) {
        std::string value;
        if (project->customFieldUnicodeValue(&value, var, uid_, field.property, nullptr, error))
            fields->push_back(HNMSPISingleExtendedAttribute::withString(std::move(value), field.name, reader_));
    };
    auto durations = [&](const MPPCustomFieldRecord& field) {
        int64_t value = 0;
        if (project->customFieldDurationValue(&value, var, uid_, field.property, nullptr, error))
            fields->push_back(HNMSPISingleExtendedAttribute::withDuration(value, field.name, reader_));
    };
    auto dates = [&](const MPPCustomFieldRecord& field) {
        SystemDate value;
        if (project->customFieldTimestampValue(&value, var, uid_, field.property, nullptr, error))
            fields->push_back(HNMSPISingleExtendedAttribute::withTimestamp(value, field.name, reader_));
    };
    auto outlineCodes = [&](const MPPCustomFieldRecord& field) {
        std::string value;
        if (project->customFieldOutlineCodeValue(&value, var, uid_, field.property, nullptr, error))
            fields->push_back(HNMSPISingleExtendedAttribute::withOutlCode(std::move(value), field.name, reader_));
    };
    each(cost_, numbers);
    each(number_, numbers);
    each(text_, texts);
    each(duration_, durations);
    each(date_, dates);
    each(start_, dates);
    each(finish_, dates);
    each(outlineCode_, outlineCodes);
    return true;
}

} // namespace zk
