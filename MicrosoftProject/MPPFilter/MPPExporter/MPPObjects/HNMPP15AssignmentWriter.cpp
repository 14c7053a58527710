#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15AssignmentWriter.h"

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zk {

namespace {

// A shift in working minutes as the file holds it, in 80ths of a minute.
uint32_t fileShift(double minutes)
{
    return uint32_t(std::llround(std::max(0.0, minutes) * 80));
}

double units(const HNMPPAssignment& a) { return a.assignmentUnits / 10000; }
bool isMaterial(const HNMPPAssignment& a) { return a.resource && a.resource->type == 1; }

// The share of the work done; 0 when there is no work to share.
double doneFraction(const HNMPPAssignment& a) { return a.work != 0 ? (a.work - a.remainingWork) / a.work : 0; }

const uint8_t kNotSetDouble[8] = {0x8D, 0xED, 0xB5, 0xA0, 0xF7, 0xC6, 0xB0, 0xBE};
const HNMPPGuid kNoResourceGuid = {0x78, 0x8B, 0xCB, 0xA0, 0x8C, 0x2A, 0x6D, 0x43,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};

uint16_t furtherBaselineType(size_t k, uint16_t base)
{
    if (k < 1 || k > 10)
        throw HNMPPWriterException("TooManyBaselinesException", "It is not permitted to write more than 10 baselines");
    return uint16_t(base + 9 * k);
}

// The planned-work payload when the project has no assignment at all.
const uint8_t kEmptyPlannedWork[72] = {
    0x00, 0x00, 0x20, 0x00, 0x2C, 0x00, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0x03, 0x41, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x4C, 0x1D, 0x41, 0x00, 0x96, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

} // namespace

void HNMPP15AssignmentWriter::preprocessProject(HNMPPProject& project)
{
    auto& list = project.assignments;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& a) { return !a->task; }), list.end());
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
    for (size_t i = 0; i < list.size(); ++i) {
        HNMPPAssignment& a = *list[i];
        const HNMPPTask& t = *a.task;
        a.ID = i + 1;
        if (a.resource) {
            const double u = units(a);
            const double rate = a.resource->standartRate;
            if (rate != 0) {
                a.cost = u * rate * (t.duration / 3600);
                a.actualCost = u * rate * (t.actualDuration / 3600);
                a.remainingCost = u * rate * (t.remainingDuration / 3600);
            } else {
                a.cost = t.cost, a.actualCost = t.actualCost, a.remainingCost = t.remainingCost;
            }
            a.work = u * t.work;
            a.actualWork = u * t.actualWork;
            a.remainingWork = a.work - a.actualWork;
        } else {
            a.cost = t.cost, a.actualCost = t.actualCost, a.remainingCost = t.remainingCost;
            a.work = t.work, a.actualWork = t.actualWork, a.remainingWork = t.remainingWork;
        }
        a.levelingDelay = t.levelingDelay;
        a.leveledStart = t.leveledStart;
        if (!a.baselines.empty()) {
            a.baseline0 = a.baselines.front();
            a.baselines.erase(a.baselines.begin());
        }
    }
}

bool HNMPP15AssignmentWriter::writeDataForProject(HNMPPProject& project)
{
    if (!keepProject(project))
        return false;
    try {
        writeVarBlocks();
        writeFixedBlocks();
        cloneChildStreamFromTemplate("Props");
    } catch (const HNMPPWriterException& e) {
        std::fprintf(stderr, "%s: %s\n", e.name().c_str(), e.what());
        return false;
    }
    return true;
}

void HNMPP15AssignmentWriter::writePlannedWorkForAssignment(HNMPPData& d, const HNMPPAssignment& a) const
{
    const std::vector<HNMPPAssignmentPhase>& phases = a.assignmentPhases;
    if (phases.size() > 32768)
        throw HNMPPWriterException("NSRangeException", "An assignment holds more work phases than the file can count");
    const double r = a.remainingWork * 100 / 6;
    const uint64_t minutes = a.startDate && a.finishDate ? standardWorkingMinutes(*a.startDate, *a.finishDate) : 0;
    const auto w = uint32_t(80 * minutes);
    d.write2ByteInteger(phases.empty() ? 0 : uint16_t(2 * phases.size() - 1));
    d.write2ByteInteger(32);
    d.writeInteger(44);
    d.writeDouble(160000.0);
    d.writeDouble(r);
    d.writeInteger(w);
    d.writeInteger(0);
    if (phases.empty()) {
        d.writeInteger(1);
        d.writeInteger(0);
        d.writeInteger(0);
        if (a.actualWork > 0) {
            for (int i = 0; i < 2; ++i) {
                d.writeDouble(r);
                d.writeDouble(160000.0);
                d.writeZeroesBlockOfSize(8);
                d.writeInteger(w);
            }
        } else {
            d.writeZeroesBlockOfSize(28);
        }
        return;
    }
    d.writeInteger(0);
    d.writeInteger(0);
    double sum = 0;
    for (size_t p = 0; p < phases.size(); ++p) {
        sum += phases[p].work;
        d.writeInteger(fileShift(phases[p].startShift));
        d.writeDouble(sum * 1000 / 60);
        d.writeDouble(phases[p].workPerDay);
        if (p == 0) {
            d.write2ByteInteger(0x2BF0);
            d.write2ByteInteger(0x0018);
        } else {
            d.writeInteger(0);
        }
        d.writeInteger(0);
        if (p + 1 == phases.size())
            break;
        d.writeInteger(fileShift(phases[p].finishShift));
        d.writeDouble(sum * 1000 / 60);
        d.writeDouble(0.0);
        d.writeInteger(0);
        d.writeInteger(0);
    }
    d.writeInteger(w);
}

void HNMPP15AssignmentWriter::writeVarBlocks()
{
    const SystemDate now = SystemDate::now();
    HNMPPVar2Data data;
    std::vector<std::pair<uint64_t, uint16_t>> entries;
    auto element = [&](uint16_t type, uint64_t id) -> HNMPPVar2Data& {
        data.startNewElementWithType(type, id);
        entries.emplace_back(id, type);
        return data;
    };
    auto close = [&data]() { data.closeCurrentElement(); };
    if (project_->assignments.empty()) {
        element(49, 0).writeData(kEmptyPlannedWork, sizeof kEmptyPlannedWork), close();
        element(634, 0).writeDate(now), close();
    }
    for (const auto& assignment : project_->assignments) {
        const HNMPPAssignment& a = *assignment;
        const uint64_t id = a.ID;
        const std::optional<HNMPPAssignmentBaseline>& b0 = a.baseline0;
        if (b0) {
            element(16, id).writeDouble(b0->work * 100 / 6), close();
            element(32, id).writeDouble(b0->cost * 100), close();
        }
        writePlannedWorkForAssignment(element(49, id), a), close();
        if (a.actualWork > 0) {
            HNMPPData& d = element(50, id);
            const double c = a.actualWork * 60 * 1000;
            const auto p = uint32_t(int64_t(a.work != 0 ? a.actualWork / a.work * 100 * 384 : 0));
            d.write2ByteInteger(1);
            d.writeInteger(0x240018);
            d.write2ByteInteger(0);
            d.writeDouble(160000.0);
            d.writeDouble(c);
            d.writeInteger(p);
            d.writeInteger(0);
            for (int i = 0; i < 2; ++i) {
                d.writeDouble(c);
                d.writeDouble(160000.0);
                d.writeInteger(p);
            }
            close();
        }
        if (a.notes && !a.notes->empty())
            element(71, id).writeRtfString(*a.notes), close();
        if (b0) {
            element(146, id).writeDate(b0->start), close();
            element(147, id).writeDate(b0->finish), close();
            element(267, id).writeDouble(b0->cost * 100), close();
        }
        for (size_t k = 1; k <= a.baselines.size(); ++k) {
            const HNMPPAssignmentBaseline& baseline = a.baselines[k - 1];
            element(furtherBaselineType(k, 280), id).writeDouble(baseline.work * 1000 / 60), close();
            element(furtherBaselineType(k, 281), id).writeDouble(baseline.cost * 100), close();
            element(furtherBaselineType(k, 286), id).writeDate(baseline.start), close();
            element(furtherBaselineType(k, 287), id).writeDate(baseline.finish), close();
        }
        element(634, id).writeDate(now), close();
        element(667, id).writeZeroesBlockOfSize(16), close();
        if (b0) {
            element(673, id).writeData(kNotSetDouble, 8), close();
            element(674, id).writeData(kNotSetDouble, 8), close();
        }
    }
    writeChildStream("Var2Data", data);
    HNMPP15VarMeta meta(data, 3904);
    meta.writeMetaHeader();
    for (const auto& [id, type] : entries)
        meta.writeNextElementMetaWithID(id, type);
    writeChildStream("VarMeta", meta);
}

void HNMPP15AssignmentWriter::writeFixedBlocks()
{
    const auto& byID = project_->idToAssignmentMap();
    const uint64_t last = project_->assignments.empty() ? 0 : project_->assignments.back()->ID;
    HNMPPFixedData data;
    for (uint64_t id = 1; id <= last; ++id) {
        data.startNewElement();
        const auto found = byID.find(uint32_t(id));
        if (found == byID.end()) {
            data.writeInteger(uint32_t(id));
            data.writeZeroesBlockOfSize(106);
            data.closeCurrentElement();
            continue;
        }
        const HNMPPAssignment& a = *found->second;
        data.writeInteger(uint32_t(a.ID));
        data.writeInteger(uint32_t(a.task->ID));
        data.writeInteger(a.resource ? uint32_t(a.resource->ID) : uint32_t(-65535));
        data.writeDouble(isMaterial(a) ? units(a) : a.assignmentUnits);
        if (isMaterial(a)) {
            const double v = units(a) * 60 * 1000;
            const double f = doneFraction(a);
            data.writeDouble(v);
            data.writeDouble(f * v);
            data.writeDouble(v);
            data.writeDouble((1 - f) * v);
        } else {
            data.writeDouble(a.work * 100 / 6);
            data.writeDouble(a.actualWork * 100 / 6);
            data.writeDouble(a.work * 100 / 6);
            data.writeDouble(a.remainingWork * 100 / 6);
        }
        data.writeDate(a.startDate);
        data.writeDate(a.finishDate);
        data.writeDate(a.startDate);
        data.write2ByteInteger(0);
        data.write2ByteInteger(0);
        data.writeDouble(a.cost * 100);
        data.writeDouble(a.actualCost * 100);
        data.writeDouble(a.remainingCost * 100);
        data.write2ByteInteger(7);
        data.write2ByteInteger(7);
        data.write2ByteInteger(1);
        data.write2ByteInteger(0);
        data.writeInteger(0);
        data.writeDate(a.startDate);
        data.write2ByteInteger(0);
        data.closeCurrentElement();
    }
    writeChildStream("FixedData", data);

    HNMPPFixedMeta meta(data);
    meta.writeMetaHeader();
    for (uint64_t id = 1; id <= last; ++id) {
        const auto found = byID.find(uint32_t(id));
        if (found == byID.end()) {
            meta.writeNextElementStartWithInt(2);
            meta.writeInteger(1);
            meta.writeZeroesBlockOfSize(22);
            continue;
        }
        const bool b = found->second->baseline0.has_value();
        const bool p = !found->second->assignmentPhases.empty();
        meta.writeNextElementStartWithInt(b ? 0xC0000 : 0x40000);
        for (uint8_t byte : {uint8_t(0xF1), uint8_t(0xFF), uint8_t(p ? 0x27 : 0x23), uint8_t(0xF0), uint8_t(0x69),
                             uint8_t(b ? 0x80 : 0), uint8_t(b ? 0xC3 : 0x02), uint8_t(b ? 0x03 : 0)})
            meta.write1ByteInteger(byte);
        meta.writeZeroesBlockOfSize(16);
        meta.write1ByteInteger(b ? 0x40 : 0);
        meta.write1ByteInteger(0);
    }
    writeChildStream("FixedMeta", meta);

    HNMPPFixedData data2;
    for (const auto& a : project_->assignments) {
        data2.startNewElement();
        data2.writeGUID(a->GUID.data());
        data2.writeGUID(a->task->GUID.data());
        data2.writeGUID(a->resource ? a->resource->GUID.data() : kNoResourceGuid.data());
        data2.closeCurrentElement();
    }
    writeChildStream("Fixed2Data", data2);

    HNMPPFixedMeta meta2(data2);
    meta2.writeMetaHeader();
    for (const auto& a : project_->assignments) {
        meta2.writeNextElementStartWithInt(0);
        meta2.write1ByteInteger(0xCF);
        meta2.writeZeroesBlockOfSize(26);
        meta2.write1ByteInteger(a->baseline0 ? 0xC2 : 0x02);
        uint8_t block[17] = {};
        const size_t n = a->baselines.size();
        if (n > 0)
            block[15] = 0x80, block[16] = 0x02;
        if (a->baseline0)
            block[16] = 0x04;
        for (size_t i = 0; i < n && i + 6 < sizeof block; ++i) {
            block[i / 2] |= i % 2 ? 0xC0 : 0x0C;
            block[i + 5] |= 0x78;
            block[i + 6] |= 0x03;
        }
        meta2.writeData(block, sizeof block);
    }
    writeChildStream("Fixed2Meta", meta2);
}

} // namespace zk
