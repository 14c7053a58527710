#pragma once
// The items of the task storage, record by record: the var data elements of a
// task or of the project record, and its fixed and fixed2 items with their
// index items. Units: durations in tenths of a minute, work in thousandths of
// a minute, costs in hundredths.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

class HNMPPData;
class HNMPPFixedMeta;
class HNMPPOffsetMarkedData;
class HNMPPProject;
class HNMPPProps;
class HNMPPTask;
class HNMPPVar2Data;

struct HNMPPTaskElement {
    uint16_t type = 0;
    std::vector<uint8_t> payload;
};

// The var data elements of one record, in the order they are written.
std::vector<HNMPPTaskElement> taskVarElements(const HNMPPTask& task, const HNMPPProject& project, bool isProject);
void writeTaskVarElements(HNMPPVar2Data& data, uint64_t id, const std::vector<HNMPPTaskElement>& elements);
// Throws TooManyBaselinesException for a further baseline numbered outside 1..10.
void checkBaselineNumbers(const HNMPPTask& task);

void writeTaskFixedPlaceholders(HNMPPOffsetMarkedData& data);
void writeTaskFixedData(HNMPPOffsetMarkedData& data, const HNMPPTask& task);
void writeTaskFixedMetaPlaceholders(HNMPPFixedMeta& meta);
void writeTaskFixedMeta(HNMPPFixedMeta& meta, const HNMPPTask& task, bool isProject);
void writeTaskFixed2Placeholders(HNMPPOffsetMarkedData& data);
void writeTaskFixed2Data(HNMPPOffsetMarkedData& data, const HNMPPTask& task, bool isProject);
void writeTaskFixed2MetaPlaceholders(HNMPPFixedMeta& meta);
void writeTaskFixed2Meta(HNMPPFixedMeta& meta, const HNMPPTask& task, bool isProject);

// The 18 custom text flag bytes of a task's fixed index item.
std::vector<uint8_t> customTextFlags(const HNMPPTask& task);

// The value of the field-alias property: the names of the custom text fields
// with their var data types. The 32-byte trailer after them differs between
// tasks and resources and is the caller's to write.
void writeFieldAliases(HNMPPProps& props, const std::vector<std::string>& names,
                       const std::function<uint16_t(size_t)>& typeForIndex);

} // namespace zk
