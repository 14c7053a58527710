#pragma once
// A property list that answers from a record of constant values: the common
// body of the version classes, which only fill the record (and replace a UID
// rule where their version reads differently).

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPPropertyList.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

inline constexpr int32_t kMPPMetaMagic = int32_t(0xFADFADBA);

// Property numbers given as inclusive runs a..b (a single number is {n, n}).
std::vector<int32_t> mppNumberRuns(std::initializer_list<std::pair<int32_t, int32_t>> runs);
// count numbers from `first`, `step` apart.
std::vector<int32_t> mppNumberSteps(int32_t first, int32_t step, int32_t count);
// Records named prefix + 1, prefix + 2 ... with the properties in order. The
// names live for the rest of the process.
std::vector<MPPCustomFieldRecord> mppCustomFieldRecords(std::string_view prefix, const std::vector<int32_t>& properties);

struct MPPPropertyListRecord {
    int32_t mppVersion = 0;
    std::u32string_view propsName;
    std::u32string_view appDirectoryName;
    std::u32string_view dataDirectoryName;

    MPPDataStreamParams assignment;
    MPPDataStreamParams calendar;
    MPPDataStreamParams constraint;
    MPPDataStreamParams outlcode;
    MPPDataStreamParams resource;
    MPPDataStreamParams task;

    int32_t resourceMinExpectedSize = 0;
    int32_t taskMinExpectedSize = 0;
    int32_t calendarFixedDataMinItemSize = 0;
    int32_t resourceFixedDataMinItemSize = 0;
    int32_t taskFixedDataMinItemSize = 0;
    int32_t calendarWeekDayWorkingTimesOffset = 0;
    std::array<uint8_t, HNMSPIMPPPropertyList::kTaskFlagCount> taskFlagMask{};

    std::vector<MPPCustomFieldRecord> resourceCost, resourceDate, resourceDuration, resourceFinish, resourceNumber,
        resourceOutlineCode, resourceStart, resourceText;
    std::vector<MPPCustomFieldRecord> taskCost, taskDate, taskDuration, taskFinish, taskNumber, taskOutlineCode,
        taskStart, taskText;

    MPPPropertyTable propertyIDs;
    MPPPropertyTable propertyOffsets;
};

class MPPPropertyListWithValues : public HNMSPIMPPPropertyList {
public:
    int32_t mppVersion() const override { return values_.mppVersion; }
    std::u32string_view ole2PropsName() const override { return values_.propsName; }
    std::u32string_view ole2AppDirectoryName() const override { return values_.appDirectoryName; }
    std::u32string_view ole2DataDirectoryName() const override { return values_.dataDirectoryName; }

    void assignmentDataStreamParams(MPPDataStreamParams* params) const override { *params = values_.assignment; }
    void calendarDataStreamParams(MPPDataStreamParams* params) const override { *params = values_.calendar; }
    void constraintDataStreamParams(MPPDataStreamParams* params) const override { *params = values_.constraint; }
    void outlcodeDataStreamParams(MPPDataStreamParams* params) const override { *params = values_.outlcode; }
    void resourceDataStreamParams(MPPDataStreamParams* params) const override { *params = values_.resource; }
    void taskDataStreamParams(MPPDataStreamParams* params) const override { *params = values_.task; }

    int32_t resourceMinExpectedSize() const override { return values_.resourceMinExpectedSize; }
    int32_t taskMinExpectedSize() const override { return values_.taskMinExpectedSize; }
    int32_t calendarFixedDataMinItemSize() const override { return values_.calendarFixedDataMinItemSize; }
    int32_t resourceFixedDataMinItemSize() const override { return values_.resourceFixedDataMinItemSize; }
    int32_t taskFixedDataMinItemSize() const override { return values_.taskFixedDataMinItemSize; }
    int32_t calendarWeekDayWorkingTimesOffset() const override { return values_.calendarWeekDayWorkingTimesOffset; }
    void taskFlagMask(uint8_t* mask) const override;

    int32_t resourceCostCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceCost); }
    int32_t resourceDateCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceDate); }
    int32_t resourceDurationCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceDuration); }
    int32_t resourceFinishCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceFinish); }
    int32_t resourceNumberCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceNumber); }
    int32_t resourceOutlineCodeCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceOutlineCode); }
    int32_t resourceStartCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceStart); }
    int32_t resourceTextCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.resourceText); }
    int32_t taskCostCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskCost); }
    int32_t taskDateCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskDate); }
    int32_t taskDurationCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskDuration); }
    int32_t taskFinishCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskFinish); }
    int32_t taskNumberCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskNumber); }
    int32_t taskOutlineCodeCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskOutlineCode); }
    int32_t taskStartCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskStart); }
    int32_t taskTextCustomFields(const MPPCustomFieldRecord** r) const override { return customFields(r, values_.taskText); }

    const MPPPropertyTable* propertyIDs() const override { return &values_.propertyIDs; }
    const MPPPropertyTable* propertyOffsets() const override { return &values_.propertyOffsets; }

protected:
    explicit MPPPropertyListWithValues(MPPPropertyListRecord values) : values_(std::move(values)) {}

private:
    const MPPPropertyListRecord values_;
};

} // namespace zk

namespace zk {

// The record of the format versions 9, 12 and 14 (`version`).
MPPPropertyListRecord mppOlderPropertyListRecord(int32_t version);
// The record of files in format 9 or 12 (`format`) written with the record
// layouts of format 14, as the application of version 14 saves some of them.
MPPPropertyListRecord mppNewerLayoutPropertyListRecord(int32_t format);
// The record shared by the lists of the applications 15 and 16.
MPPPropertyListRecord mppVersion15PropertyListRecord(int32_t version);
// The project properties of the data directory's "Props" stream (keys 35 to
// 49), the same in every version.
void mppAddProjectPropertyIDs(MPPPropertyTable& propertyIDs);

} // namespace zk
