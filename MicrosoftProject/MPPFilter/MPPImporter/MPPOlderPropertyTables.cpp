// The values of the format versions 9, 12 and 14, side by side: where a
// version differs, pick() chooses its column.

#include "MicrosoftProject/MPPFilter/MPPImporter/MPPPropertyListValues.h"

#include <optional>
#include <stdexcept>

namespace zk {

namespace {

struct Column {
    int32_t version;
    // The value of this version among those of 9, 12 and 14.
    int32_t pick(int32_t v9, int32_t v12, int32_t v14) const { return version == 9 ? v9 : version == 12 ? v12 : v14; }
    bool atLeast(int32_t v) const { return version >= v; }
};

MPPDataStreamParams params(bool props, MPPFixedStreamParams fixed, bool hasFixed2, MPPFixedStreamParams fixed2,
                           int64_t firstIndex, bool hasVar, int32_t varItemSize, bool hasFixed = true)
{
    MPPDataStreamParams p;
    p.hasPropsStream = props;
    p.hasFixedStream = hasFixed;
    p.fixed = fixed;
    p.hasFixed2Stream = hasFixed2;
    p.fixed2 = fixed2;
    p.firstFixedIndex = firstIndex;
    p.hasVarStream = hasVar;
    p.var = {kMPPMetaMagic, varItemSize};
    return p;
}

void addStreamParams(MPPPropertyListRecord& r, Column c)
{
    const int32_t m = kMPPMetaMagic;
    const int32_t varItem = c.pick(8, 12, 12);
    const MPPFixedStreamParams none{m, 0, 0, 0};
    r.assignment = params(false, {m, 34, 0, 0}, false, none, 0, true, varItem);
    r.calendar = params(false, {m, 10, 12, 12}, false, none, 0, true, varItem);
    r.constraint = params(false, {m, 10, 20, 20}, false, none, 0, false, varItem);
    r.outlcode = params(false, {0, 0, 0, 0}, false, {0, 0, 0, 0}, 0, true, varItem, false);
    r.resource = params(true, {m, 37, 188, 0}, c.atLeast(12), c.atLeast(12) ? MPPFixedStreamParams{m, c.pick(0, 49, 50), 0, 0} : none,
                        3, true, varItem);
    r.task = params(true, {m, 47, c.pick(240, 240, 206), 768}, c.atLeast(12),
                    c.atLeast(12) ? MPPFixedStreamParams{m, c.pick(0, 86, 92), 0, 0} : none, 3, true, varItem);
}

void addCustomFields(MPPPropertyListRecord& r, Column c)
{
    const bool v9 = c.version == 9;
    r.taskText = mppCustomFieldRecords(
        "TASK_TEXT", v9 ? mppNumberRuns({{14, 23}, {90, 109}})
                        : mppNumberRuns({{51, 51}, {54, 54}, {57, 57}, {60, 60}, {63, 63}, {66, 66}, {67, 70}, {317, 336}}));
    r.taskNumber = mppCustomFieldRecords("TASK_NUMBER", v9 ? mppNumberRuns({{45, 54}, {110, 119}})
                                                           : mppNumberRuns({{87, 91}, {302, 316}}));
    r.taskCost = mppCustomFieldRecords("TASK_COST", v9 ? mppNumberRuns({{134, 143}}) : mppNumberRuns({{106, 108}, {258, 264}}));
    r.taskDate = mppCustomFieldRecords("TASK_DATE", v9 ? mppNumberRuns({{80, 89}}) : mppNumberRuns({{265, 274}}));
    r.taskStart = mppCustomFieldRecords(
        "TASK_START", v9 ? mppNumberSteps(24, 2, 10) : std::vector<int32_t>{52, 55, 58, 61, 64, 282, 284, 286, 288, 290});
    r.taskFinish = mppCustomFieldRecords(
        "TASK_FINISH", v9 ? mppNumberSteps(25, 2, 10) : std::vector<int32_t>{53, 56, 59, 62, 65, 283, 285, 287, 289, 291});
    r.taskDuration = mppCustomFieldRecords("TASK_DURATION", v9 ? mppNumberSteps(55, 2, 10)
                                                               : mppNumberRuns({{103, 105}, {275, 281}}));
    r.taskOutlineCode = mppCustomFieldRecords("TASK_OUTLINECODE", v9 ? mppNumberRuns({{123, 132}})
                                                                     : mppNumberSteps(417, 2, 10));
    // Format 9 keeps a resource's texts 1 to 30 and numbers 1 to 20 under
    // consecutive property IDs.
    r.resourceText = mppCustomFieldRecords(
        "RESOURCE_TEXT", v9 ? mppNumberRuns({{10, 39}}) : mppNumberRuns({{8, 9}, {30, 32}, {97, 101}, {225, 244}}));
    r.resourceNumber = mppCustomFieldRecords("RESOURCE_NUMBER",
                                             v9 ? mppNumberRuns({{60, 79}}) : mppNumberRuns({{112, 116}, {205, 219}}));
    r.resourceCost = mppCustomFieldRecords("RESOURCE_COST", mppNumberRuns({{123, 125}, {166, 172}}));
    r.resourceDate = mppCustomFieldRecords("RESOURCE_DATE", mppNumberRuns({{173, 182}}));
    r.resourceStart = mppCustomFieldRecords("RESOURCE_START", mppNumberRuns({{102, 106}, {220, 224}}));
    r.resourceFinish = mppCustomFieldRecords("RESOURCE_FINISH", mppNumberRuns({{107, 111}, {190, 194}}));
    r.resourceDuration = mppCustomFieldRecords("RESOURCE_DURATION", mppNumberRuns({{117, 119}, {183, 189}}));
    r.resourceOutlineCode = mppCustomFieldRecords("RESOURCE_OUTLINECODE", mppNumberSteps(279, 2, 10));
}

void addAssignmentCalendarConstraintOutlineKeys(MPPPropertyTable& ids, MPPPropertyTable& offsets, Column c)
{
    // Assignments.
    ids.set(0, c.pick(9, 50, 50));
    offsets.set(1, 16);
    ids.set(2, c.pick(7, 49, 49));
    offsets.set(3, 8);
    offsets.set(4, 12);
    offsets.set(5, 4);
    offsets.set(6, 0);
    offsets.set(7, c.pick(54, 54, 46));
    offsets.set(8, c.pick(62, 62, 70));
    if (c.version == 14)
        offsets.set(11, 86);

    // Calendars.
    offsets.set(13, 4);
    offsets.set(14, c.pick(64, 92, 92));
    if (c.atLeast(12)) {
        offsets.set(15, 88);
        offsets.set(16, 4);
    }
    offsets.set(17, c.pick(6, 14, 14));
    offsets.set(18, c.pick(12, 20, 20));
    offsets.set(19, c.pick(24, 32, 32));
    offsets.set(21, 420);
    ids.set(22, c.pick(3, 8, 8));
    ids.set(23, 1);
    offsets.set(24, 8);
    offsets.set(25, 0);

    // Constraints (dependency links).
    offsets.set(26, 4);
    offsets.set(27, 12);
    offsets.set(28, 8);
    offsets.set(29, 14);
    offsets.set(30, 16);

    // Outline codes.
    ids.set(31, c.pick(1, 22, 22));
    if (c.atLeast(12)) {
        ids.set(32, 8);
        ids.set(33, 23);
        ids.set(34, 22);
    }
}

void addResourceKeys(MPPPropertyTable& ids, MPPPropertyTable& offsets, Column c)
{
    offsets.set(50, 148);
    offsets.set(51, 68);
    offsets.set(52, 140);
    offsets.set(53, 84);
    offsets.set(54, 4);
    offsets.set(55, 44);
    offsets.set(56, 28);
    offsets.set(57, 14);
    offsets.set(59, 0);
    offsets.set(60, 52);
    if (c.version == 14) {
        offsets.set(58, 8);
        offsets.set(61, 20);
        offsets.set(62, 24);
        ids.set(63, 276);
    }
    // Baselines 1 to 10: cost (group 64) and work (group 76); from version 12
    // also whether baseline 0 (key 88) and baselines 1 to 10 (group 89) exist.
    for (int32_t n = 1; n <= 10; ++n) {
        ids.set(64 + n, c.version == 9 ? 141 + 4 * n : 333 + 10 * n);
        ids.set(76 + n, c.version == 9 ? 140 + 4 * n : 332 + 10 * n);
        if (c.atLeast(12))
            ids.set(89 + n, 340 + 10 * n);
    }
    if (c.atLeast(12))
        ids.set(88, 68);
    ids.set(101, c.pick(6, 35, 35));
    ids.set(102, 1);
    ids.set(103, c.pick(124, 20, 20));
}

void addTaskKeys(MPPPropertyTable& ids, MPPPropertyTable& offsets, Column c)
{
    offsets.set(105, c.pick(216, 216, 166));
    offsets.set(107, 184);
    // Baseline 0 of a task: fixed data until version 12, var data from 14.
    if (c.version == 14) {
        ids.set(109, 6);
        ids.set(111, 27);
        ids.set(113, 44);
        ids.set(115, 43);
    } else {
        offsets.set(110, 232);
        offsets.set(112, 74);
        offsets.set(114, 108);
        offsets.set(116, 104);
    }
    offsets.set(117, 176);
    if (c.atLeast(12)) {
        ids.setSequence(119, {484, 495, 506, 517, 528, 546, 557, 568, 579, 590});  // cost
        ids.setSequence(131, {487, 498, 509, 520, 531, 549, 560, 571, 582, 593});  // duration
        ids.setSequence(143, {483, 494, 505, 516, 527, 545, 556, 567, 578, 589});  // finish
        ids.setSequence(155, {482, 493, 504, 515, 526, 544, 555, 566, 577, 588});  // start
        ids.setSequence(167, {485, 496, 507, 518, 529, 547, 558, 569, 580, 591});  // work
    }
    if (c.version == 14) {
        // Baselines 0 to 10 present; 3 and 4 share a byte.
        offsets.setSequence(178, {76, 77, 78, 79, 79, 80, 81, 82, 83, 84, 85});
        ids.set(194, 1287);
        ids.set(213, 1286);
        offsets.set(239, 8);
        ids.set(251, 1285);
    }
    offsets.set(189, c.pick(112, 112, 80));
    offsets.set(190, c.pick(80, 80, 56));
    offsets.set(191, c.pick(200, 200, 150));
    offsets.set(192, c.pick(60, 60, 42));
    offsets.set(195, c.pick(8, 8, 68));
    offsets.set(196, c.pick(88, 88, 114));
    // Format 14 keeps the task's start at 106 and its scheduled start at 64:
    // the two differ for a manually scheduled task whose schedule moved.
    offsets.set(197, c.pick(88, 88, 106));
    offsets.set(198, 8);
    offsets.set(199, 12);
    offsets.set(200, c.pick(152, 152, 110));
    offsets.set(207, 11);
    offsets.set(210, 8);
    offsets.set(211, c.pick(64, 64, 46));
    offsets.set(212, 12);
    offsets.set(214, c.pick(208, 208, 158));
    offsets.set(215, c.pick(128, 128, 96));
    // Task flags 1 to 20: bytes of the FixedMeta item.
    if (c.version == 14)
        offsets.setSequence(217, {35, 35, 36, 36, 36, 36, 36, 36, 36, 36, 37, 37, 37, 37, 37, 37, 37, 37, 38, 38});
    else
        offsets.setSequence(217, {37, 37, 37, 38, 38, 38, 38, 38, 38, 38, 38, 39, 39, 39, 39, 39, 39, 39, 39, 40});
    offsets.set(238, 4);
    ids.set(240, c.pick(11, 14, 14));
    ids.set(241, c.pick(144, 15, 15));
    offsets.set(244, 40);
    offsets.set(245, 36);
    offsets.set(246, c.pick(122, 122, 90));
    offsets.set(247, c.pick(124, 124, 92));
    offsets.set(248, 140);
    offsets.set(249, 136);
    offsets.set(250, c.pick(120, 120, 88));
    offsets.set(252, c.pick(126, 126, 94));
    offsets.set(253, 0);
    offsets.set(254, c.pick(168, 168, 126));
    if (c.atLeast(12))
        ids.set(255, 22);
    ids.set(256, c.pick(1, 22, 22));
}

} // namespace

void mppAddProjectPropertyIDs(MPPPropertyTable& ids)
{
    ids.set(35, 0x024013BB);  // currency code
    ids.set(36, 0x02400012);  // currency digits
    ids.set(37, 0x02400011);  // currency symbol position
    ids.set(38, 0x02400010);  // currency symbol
    ids.set(39, 0x0240138F);  // days per month
    ids.set(40, 0x02401388);  // default working hours
    ids.set(41, 0x0240000E);  // default calendar name
    ids.set(42, 0x02400015);  // duration units
    ids.set(43, 0x0240001D);  // minutes per day
    ids.set(44, 0x0240001E);  // minutes per week
    ids.set(45, 0x02400003);  // finish date
    ids.set(46, 0x02400002);  // start date
    ids.set(47, 0x02400004);  // schedule from start
    ids.set(48, 0x02400025);  // week start day
    ids.set(49, 0x02400016);  // work units
}

MPPPropertyListRecord mppOlderPropertyListRecord(int32_t version)
{
    if (version != 9 && version != 12 && version != 14)
        throw std::logic_error("No MPP " + std::to_string(version) + " Property Table.");
    Column c{version};
    MPPPropertyListRecord r;
    r.mppVersion = version;
    r.propsName = version == 9 ? U"Props9" : version == 12 ? U"Props12" : kProjectPropsFileName;
    r.appDirectoryName = version == 9 ? U"   29" : version == 12 ? U"   212" : k214DirectoryName;
    r.dataDirectoryName = version == 9 ? U"   19" : version == 12 ? U"   112" : k114DirectoryName;
    addStreamParams(r, c);
    r.resourceMinExpectedSize = 188;
    r.taskMinExpectedSize = c.pick(240, 240, 206);
    r.calendarFixedDataMinItemSize = 12;
    r.resourceFixedDataMinItemSize = 188;
    r.taskFixedDataMinItemSize = c.pick(240, 240, 206);
    r.calendarWeekDayWorkingTimesOffset = c.pick(4, 0, 0);
    // Twenty consecutive bits from bit 5 of byte 37 (bit 6 of byte 35 in
    // version 14), with the byte offsets of keys 217 to 236.
    int firstBit = version == 14 ? 6 : 5;
    for (int n = 0; n < HNMSPIMPPPropertyList::kTaskFlagCount; ++n)
        r.taskFlagMask[size_t(n)] = uint8_t(1u << ((firstBit + n) % 8));
    addCustomFields(r, c);
    mppAddProjectPropertyIDs(r.propertyIDs);
    addAssignmentCalendarConstraintOutlineKeys(r.propertyIDs, r.propertyOffsets, c);
    addResourceKeys(r.propertyIDs, r.propertyOffsets, c);
    addTaskKeys(r.propertyIDs, r.propertyOffsets, c);
    return r;
}

MPPPropertyListRecord mppNewerLayoutPropertyListRecord(int32_t format)
{
    if (format != 9 && format != 12)
        throw std::logic_error("No MPP " + std::to_string(format) + " Property Table.");
    // The fixed items, the block parameters and the project's properties are
    // those of format 14; the names are the format's own.
    MPPPropertyListRecord own = mppOlderPropertyListRecord(format);
    MPPPropertyListRecord r = mppOlderPropertyListRecord(14);
    r.mppVersion = format;
    r.propsName = own.propsName;
    r.appDirectoryName = own.appDirectoryName;
    r.dataDirectoryName = own.dataDirectoryName;
    if (format == 12)
        return r;

    // Format 9 keeps its 8-byte var items, whose property byte cannot hold
    // the IDs of format 14: its own IDs are kept, a task's moved up by 15
    // and an assignment's by 5 (the format-14 values come first), and its
    // calendars keep the format-9 records whole.
    for (MPPDataStreamParams* params : {&r.assignment, &r.calendar, &r.constraint, &r.outlcode, &r.resource, &r.task})
        params->var.metaStreamItemSize = own.task.var.metaStreamItemSize;
    // Calendars (keys 13 to 25) keep the format's own records.
    auto calendarKey = [](int32_t key) { return key >= 13 && key <= 25; };
    r.calendar = own.calendar;
    r.calendar.var.metaStreamItemSize = own.task.var.metaStreamItemSize;
    r.calendarFixedDataMinItemSize = own.calendarFixedDataMinItemSize;
    r.calendarWeekDayWorkingTimesOffset = own.calendarWeekDayWorkingTimesOffset;
    auto shiftedBy = [](int32_t key) { return key >= 105 ? 15 : key <= 12 ? 5 : 0; };
    MPPPropertyTable ids, offsets;
    mppAddProjectPropertyIDs(ids);
    for (int32_t key = 0; key < MPPPropertyTable::kKeyCount; ++key) {
        const MPPPropertyTable& offsetSource = calendarKey(key) ? own.propertyOffsets : r.propertyOffsets;
        if (std::optional<int32_t> offset = offsetSource.find(key))
            offsets.set(key, *offset);
        if (key >= 35 && key <= 49)
            continue;
        std::optional<int32_t> id = own.propertyIDs.find(key);
        if (id && !offsets.contains(key))
            ids.set(key, *id + shiftedBy(key));
    }
    r.propertyIDs = ids;
    r.propertyOffsets = offsets;
    auto shifted = [](std::vector<MPPCustomFieldRecord> records, int32_t by) {
        for (MPPCustomFieldRecord& record : records)
            record.property += by;
        return records;
    };
    r.taskText = shifted(own.taskText, 15);
    r.taskNumber = shifted(own.taskNumber, 15);
    r.taskCost = shifted(own.taskCost, 15);
    r.taskDate = shifted(own.taskDate, 15);
    r.taskStart = shifted(own.taskStart, 15);
    r.taskFinish = shifted(own.taskFinish, 15);
    r.taskDuration = shifted(own.taskDuration, 15);
    r.taskOutlineCode = shifted(own.taskOutlineCode, 15);
    r.resourceText = own.resourceText;
    r.resourceNumber = own.resourceNumber;
    r.resourceCost = own.resourceCost;
    r.resourceDate = own.resourceDate;
    r.resourceStart = own.resourceStart;
    r.resourceFinish = own.resourceFinish;
    r.resourceDuration = own.resourceDuration;
    r.resourceOutlineCode = own.resourceOutlineCode;
    return r;
}

} // namespace zk
