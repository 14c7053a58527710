#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP15PropertyList.h"

namespace zk {

namespace {

MPPDataStreamParams params(bool props, MPPFixedStreamParams fixed, bool hasFixed2, MPPFixedStreamParams fixed2,
                           int64_t firstIndex, bool hasVar)
{
    MPPDataStreamParams p;
    p.hasPropsStream = props;
    p.hasFixedStream = true;
    p.fixed = fixed;
    p.hasFixed2Stream = hasFixed2;
    p.fixed2 = fixed2;
    p.firstFixedIndex = firstIndex;
    p.hasVarStream = hasVar;
    p.var = {kMPPMetaMagic, 12};
    return p;
}

void addStreamParams(MPPPropertyListRecord& r)
{
    const int32_t m = kMPPMetaMagic;
    const MPPFixedStreamParams none{m, 0, 0, 0};
    r.assignment = params(true, {m, 34, 110, 110}, true, {m, 53, 48, 48}, 0, true);
    r.calendar = params(false, {m, 10, 12, 12}, true, {m, 9, 48, 48}, 0, true);
    r.constraint = params(false, {m, 10, 20, 20}, false, none, 0, false);
    r.outlcode = params(false, {m, 10, 0, 0}, false, none, 0, true);
    r.resource = params(true, {m, 37, 172, 0}, true, {m, 50, 40, 40}, 3, true);
    // The task Fixed2Meta item size is where the fixed data reader starts; it
    // settles on 92, 93 or 94 by the length of the stream.
    r.task = params(true, {m, 47, 194, 768}, true, {m, 93, 0, 0}, 3, true);
}

void addCustomFields(MPPPropertyListRecord& r)
{
    r.taskCost = mppCustomFieldRecords("TASK_COST", mppNumberRuns({{106, 108}, {258, 264}}));
    r.taskDate = mppCustomFieldRecords("TASK_DATE", mppNumberRuns({{265, 274}}));
    r.taskDuration = mppCustomFieldRecords("TASK_DURATION", mppNumberRuns({{103, 105}, {275, 281}}));
    r.taskFinish = mppCustomFieldRecords("TASK_FINISH", {53, 56, 59, 62, 65, 283, 285, 287, 289, 291});
    r.taskNumber = mppCustomFieldRecords("TASK_NUMBER", mppNumberRuns({{87, 91}, {302, 316}}));
    r.taskOutlineCode = mppCustomFieldRecords("TASK_OUTLINECODE", mppNumberSteps(417, 2, 10));
    r.taskStart = mppCustomFieldRecords("TASK_START", {52, 55, 58, 61, 64, 282, 284, 286, 288, 290});
    r.taskText = mppCustomFieldRecords(
        "TASK_TEXT", mppNumberRuns({{51, 51}, {54, 54}, {57, 57}, {60, 60}, {63, 63}, {66, 70}, {317, 336}}));
    r.resourceCost = mppCustomFieldRecords("RESOURCE_COST", mppNumberRuns({{123, 125}, {166, 172}}));
    r.resourceDate = mppCustomFieldRecords("RESOURCE_DATE", mppNumberRuns({{173, 182}}));
    r.resourceDuration = mppCustomFieldRecords("RESOURCE_DURATION", mppNumberRuns({{117, 119}, {183, 189}}));
    r.resourceFinish = mppCustomFieldRecords("RESOURCE_FINISH", mppNumberRuns({{107, 111}, {190, 194}}));
    r.resourceNumber = mppCustomFieldRecords("RESOURCE_NUMBER", mppNumberRuns({{112, 116}, {205, 219}}));
    r.resourceOutlineCode = mppCustomFieldRecords("RESOURCE_OUTLINECODE", mppNumberSteps(279, 2, 10));
    r.resourceStart = mppCustomFieldRecords("RESOURCE_START", mppNumberRuns({{102, 106}, {220, 224}}));
    r.resourceText = mppCustomFieldRecords("RESOURCE_TEXT", mppNumberRuns({{8, 9}, {30, 32}, {97, 101}, {225, 244}}));
}

void addKeys(MPPPropertyTable& ids, MPPPropertyTable& offsets)
{
    // Assignments.
    offsets.set(1, 56);
    ids.set(2, 49);
    offsets.set(3, 8);
    offsets.set(4, 52);
    offsets.set(5, 4);
    offsets.set(7, 12);
    offsets.set(8, 20);
    offsets.set(9, 28);
    offsets.set(10, 44);
    offsets.set(11, 68);

    // Calendars.
    offsets.set(13, 0);
    offsets.set(14, 92);
    offsets.set(15, 88);
    offsets.set(16, 4);
    offsets.set(17, 14);
    offsets.set(18, 20);
    offsets.set(19, 32);
    offsets.set(21, 420);
    ids.set(22, 8);
    ids.set(23, 1);
    offsets.set(24, 4);
    offsets.set(25, 8);

    // Constraints (dependency links).
    offsets.set(26, 4);
    offsets.set(27, 12);
    offsets.set(28, 8);
    offsets.set(29, 18);
    offsets.set(30, 14);

    // Outline codes.
    ids.set(31, 22);
    ids.set(32, 8);
    ids.set(33, 23);
    ids.set(34, 22);

    mppAddProjectPropertyIDs(ids);

    // Resources.
    offsets.set(50, 40);
    offsets.set(51, 48);
    offsets.set(52, 40);
    offsets.set(53, 72);
    offsets.set(54, 0);
    offsets.set(55, 8);
    offsets.set(56, 16);
    offsets.set(57, 170);
    offsets.set(58, 8);
    offsets.set(59, 4);
    offsets.set(60, 48);
    offsets.set(61, 158);
    offsets.set(62, 162);
    ids.set(63, 276);
    for (int32_t n = 1; n <= 10; ++n) {
        ids.set(64 + n, 333 + 10 * n);  // baseline n cost
        ids.set(76 + n, 332 + 10 * n);  // baseline n work
        ids.set(89 + n, 340 + 10 * n);  // baseline n present
    }
    ids.set(88, 68);
    ids.set(101, 35);
    ids.set(102, 1);
    ids.set(103, 20);

    // Tasks.
    offsets.set(104, 32);
    offsets.set(105, 40);
    offsets.set(106, 56);
    offsets.set(107, 16);
    offsets.set(108, 24);
    ids.set(109, 6);
    ids.set(111, 27);
    ids.set(113, 44);
    ids.set(115, 43);
    ids.setSequence(119, {484, 495, 506, 517, 528, 546, 557, 568, 579, 590});  // baseline n cost
    ids.setSequence(131, {487, 498, 509, 520, 531, 549, 560, 571, 582, 593});  // duration
    ids.setSequence(143, {483, 494, 505, 516, 527, 545, 556, 567, 578, 589});  // finish
    ids.setSequence(155, {482, 493, 504, 515, 526, 544, 555, 566, 577, 588});  // start
    ids.setSequence(167, {485, 496, 507, 518, 529, 547, 558, 569, 580, 591});  // work
    // Baselines 0 to 10 present, bytes of the Fixed2Meta item; 7 and 8 share one.
    offsets.setSequence(178, {77, 78, 79, 80, 81, 82, 83, 84, 84, 85, 86});
    offsets.set(189, 66);
    offsets.set(190, 64);
    offsets.set(192, 84);
    offsets.set(193, 164);
    ids.set(194, 1287);
    offsets.set(195, 108);
    offsets.set(196, 104);
    offsets.set(197, 104);
    offsets.set(198, 108);
    offsets.set(199, 112);
    offsets.set(200, 116);
    offsets.set(203, 120);
    offsets.set(204, 124);
    offsets.set(205, 96);
    offsets.set(206, 100);
    offsets.set(207, 13);
    offsets.set(208, 8);
    offsets.set(209, 9);
    offsets.set(210, 10);
    offsets.set(211, 164);
    offsets.set(212, 12);
    ids.set(213, 1286);
    offsets.set(214, 48);
    offsets.set(215, 166);
    // Task flags 1 to 20: ten bits from bit 1 of byte 24 of the FixedMeta
    // item, then ten from bit 1 of byte 33.
    offsets.setSequence(217, {24, 24, 24, 24, 24, 24, 24, 25, 25, 25, 33, 33, 33, 33, 33, 33, 33, 34, 34, 34});
    offsets.set(238, 0);
    offsets.set(239, 8);
    ids.set(240, 14);
    ids.set(241, 15);
    offsets.set(242, 169);
    offsets.set(244, 172);
    offsets.set(245, 142);
    offsets.set(246, 92);
    offsets.set(247, 94);
    ids.set(248, 370);
    ids.set(249, 369);
    offsets.set(250, 78);
    ids.set(251, 1285);
    offsets.set(252, 140);
    offsets.set(254, 8);
}

} // namespace

MPPPropertyListRecord mppVersion15PropertyListRecord(int32_t version)
{
    MPPPropertyListRecord r;
    r.mppVersion = version;
    r.propsName = kProjectPropsFileName;
    r.appDirectoryName = k214DirectoryName;
    r.dataDirectoryName = k114DirectoryName;
    addStreamParams(r);
    r.resourceMinExpectedSize = 172;
    r.taskMinExpectedSize = 194;
    r.calendarFixedDataMinItemSize = 12;
    r.resourceFixedDataMinItemSize = 172;
    r.taskFixedDataMinItemSize = 194;
    r.calendarWeekDayWorkingTimesOffset = 0;
    r.taskFlagMask = {0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04,
                      0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04};
    addCustomFields(r);
    addKeys(r.propertyIDs, r.propertyOffsets);
    return r;
}

HNMSPIMPP15PropertyList::HNMSPIMPP15PropertyList(int32_t mppVersion)
    : MPPPropertyListWithValues(mppVersion15PropertyListRecord(mppVersion))
{
}

const HNMSPIMPP15PropertyList& HNMSPIMPP15PropertyList::shared()
{
    static const HNMSPIMPP15PropertyList list(15);
    return list;
}

} // namespace zk
