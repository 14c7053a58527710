#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ResourceWriter.h"

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPTaskElements.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace zk {

namespace {

double workValue(double seconds) { return seconds * 60000 / 3600; }

uint16_t baselineWorkType(size_t j)
{
    if (j < 1 || j > 10)
        throw HNMPPWriterException("UnknownBaselineWorkException",
                                   "Baseline work type is unknown for index " + std::to_string(j));
    return uint16_t(332 + 10 * j);
}

} // namespace

uint16_t HNMPP15ResourceWriter::getTextFieldTypeForIndex(size_t k)
{
    static constexpr uint16_t kFirstTen[] = {8, 9, 30, 31, 32, 97, 98, 99, 100, 101};
    if (k >= 1 && k <= 10)
        return kFirstTen[k - 1];
    if (k >= 11 && k <= 30)
        return uint16_t(214 + k);
    throw HNMPPWriterException("UnknownTextFieldException", "Text field type is unknown for index " + std::to_string(k));
}

uint32_t HNMPP15ResourceWriter::calculateResourcePositionInResourceSheet(int32_t n)
{
    // n + 1 as a double: exponent 1023 + floor(log2(n + 1)), the mantissa's
    // top 20 bits from the value; exact for positions below 2^18.
    if (n < 0 || n > 262143)
        return 0;
    const auto value = uint32_t(n + 1);
    int exponent = 31;
    while (!(value & (1u << exponent)))
        --exponent;
    const uint32_t mantissa = (value & ~(1u << exponent)) << (20 - exponent);
    return uint32_t(1023 + exponent) << 20 | mantissa;
}

void HNMPP15ResourceWriter::preprocessProject(HNMPPProject& project)
{
    auto& resources = project.resources;
    const auto placeholder = std::find_if(resources.begin(), resources.end(), [](const auto& r) { return r->ID == 0; });
    if (placeholder != resources.end())
        resources.erase(placeholder);
    for (const auto& resource : resources) {
        if (resource->baselines.empty())
            continue;
        resource->baseline0 = resource->baselines.front();
        resource->baselines.erase(resource->baselines.begin());
    }
}

bool HNMPP15ResourceWriter::writeDataForProject(HNMPPProject& project)
{
    if (!keepProject(project))
        return false;
    try {
        writeVarBlocks();
        writeFixedBlocks();
        writeProps();
    } catch (const HNMPPWriterException& e) {
        std::fprintf(stderr, "%s: %s\n", e.name().c_str(), e.what());
        return false;
    }
    return true;
}

void HNMPP15ResourceWriter::writeVarBlocks()
{
    const bool baselineSet = project_->baselineSetted;
    HNMPPVar2Data data;
    std::vector<std::pair<uint64_t, uint16_t>> entries; // meta order
    auto element = [&data](uint16_t type, uint64_t id) -> HNMPPVar2Data& {
        data.startNewElementWithType(type, id);
        return data;
    };
    auto close = [&data]() { data.closeCurrentElement(); };
    auto headerElements = [&](uint64_t id) {
        if (baselineSet) {
            element(15, id).writeZeroesBlockOfSize(8), close();
            element(17, id).writeZeroesBlockOfSize(8), close();
        }
        static const uint8_t kMarker[4] = {0x6C, 0x16, 0x85, 0x2B};
        element(726, id).writeData(kMarker, 4), close();
        element(739, id).writeZeroesBlockOfSize(16), close();
        if (baselineSet) {
            element(756, id).writeZeroesBlockOfSize(8), close();
            element(757, id).writeZeroesBlockOfSize(8), close();
        }
    };
    auto headerEntries = [&](uint64_t id) {
        if (baselineSet)
            entries.insert(entries.end(), {{id, 15}, {id, 17}});
        entries.insert(entries.end(), {{id, 726}, {id, 739}});
        if (baselineSet)
            entries.insert(entries.end(), {{id, 756}, {id, 757}});
    };
    headerElements(0);
    headerEntries(0);
    for (const auto& resource : project_->resources) {
        const uint64_t id = resource->ID;
        headerElements(id);
        element(1, id).writeString(resource->name), close();
        element(2, id).writeString(resource->initials ? resource->initials : std::string("s")), close();
        entries.insert(entries.end(), {{id, 1}, {id, 2}});
        if (resource->group) {
            element(3, id).writeString(resource->group), close();
            entries.emplace_back(id, 3);
        }
        for (size_t k = 1; k <= resource->customFieldsText.size(); ++k) {
            const auto* text = std::get_if<std::string>(&resource->customFieldsText[k - 1]);
            if (!text)
                break;
            if (text->empty())
                continue;
            const uint16_t type = getTextFieldTypeForIndex(k);
            element(type, id).writeString(*text), close();
            entries.emplace_back(id, type);
        }
        if (resource->baseline0) {
            element(15, id).writeDouble(workValue(resource->baseline0->work)), close();
            element(17, id).writeDouble(resource->baseline0->cost * 100), close();
            entries.insert(entries.end(), {{id, 15}, {id, 17}});
        }
        if (resource->notes) {
            element(20, id).writeRtfString(*resource->notes), close();
            entries.emplace_back(id, 20);
        }
        if (resource->emailAddress) {
            element(35, id).writeString(resource->emailAddress), close();
            entries.emplace_back(id, 35);
        }
        element(85, id).writeInteger(2), close();
        entries.emplace_back(id, 85);
        if (resource->baseline0) {
            element(756, id).writeZeroesBlockOfSize(8), close();
            element(757, id).writeZeroesBlockOfSize(8), close();
            entries.insert(entries.end(), {{id, 756}, {id, 757}});
        }
        for (size_t j = 1; j <= resource->baselines.size(); ++j) {
            const HNMPPResourceBaseline& baseline = resource->baselines[j - 1];
            const uint16_t workType = baselineWorkType(j);
            element(workType, id).writeDouble(baseline.work * 1000 / 60), close();
            element(uint16_t(workType + 1), id).writeDouble(baseline.cost * 100), close();
            entries.insert(entries.end(), {{id, workType}, {id, uint16_t(workType + 1)}});
        }
        headerEntries(id);
    }
    writeChildStream("Var2Data", data);
    HNMPP15VarMeta meta(data, 0x0C40);
    meta.writeMetaHeader();
    for (const auto& [id, type] : entries)
        meta.writeElementMetaWithType(type, id);
    writeChildStream("VarMeta", meta);
}

void HNMPP15ResourceWriter::writeFixedBlocks()
{
    const auto& resources = project_->resources;
    HNMPPFixedData data;
    for (uint16_t n = 0; n < 3; ++n) {
        data.startNewElement();
        data.write2ByteInteger(n);
        data.write2ByteInteger(0xFFFF);
        data.writeZeroesBlockOfSize(12);
        data.closeCurrentElement();
    }
    auto record = [&data](const HNMPPResource& r, bool isDefault) {
        const bool material = r.type == 1;
        auto work = [material](double w) { return material ? w : workValue(w); };
        data.startNewElement();
        data.writeInteger(uint32_t(r.ID));
        data.writeInteger(uint32_t(r.ID));
        data.writeDouble(r.getMaxUnits());
        data.writeDouble(r.standartRate);
        data.writeDouble(0);
        data.writeDouble(r.actualCost * 100);
        data.writeDouble(r.cost * 100);
        data.writeDouble(work(r.work));
        data.writeDouble(work(r.actualWork));
        data.writeDouble(0);
        data.writeDouble(r.costPerUse * 100);
        data.write2ByteInteger(3);
        data.writeDouble(r.remainingCost * 100);
        data.writeDouble(work(r.remainingWork));
        data.writeDouble(0);
        data.writeDouble(workValue(r.work));
        data.writeZeroesBlockOfSize(40);
        data.write2ByteInteger(isDefault ? 2 : 3);
        data.write2ByteInteger(0);
        data.writeDate(r.availableFromDate);
        data.writeDate(r.availableToDate);
        data.write2ByteInteger(2);
        data.write2ByteInteger(2);
        data.write2ByteInteger(uint16_t(r.type));
        data.closeCurrentElement();
    };
    record(HNMPPResource(), true);
    for (const auto& resource : resources)
        record(*resource, false);
    writeChildStream("FixedData", data);

    const HNMPPTask* first = project_->tasks.empty() ? nullptr : project_->tasks.front().get();
    const bool tList = first && !first->baselines.empty();
    const bool tB0 = first && !tList && first->baseline0;
    HNMPPFixedMeta meta(data);
    meta.writeMetaHeader();
    for (int k = 0; k < 3; ++k) {
        meta.writeNextElementStartWithInt(4);
        meta.writeInteger(8);
        meta.writeZeroesBlockOfSize(25);
    }
    meta.writeNextElementStartWithInt(tList ? 0xE0000 : tB0 ? 0x80000 : 0x20000);
    for (uint8_t b : {0xE3, 0xFF, 0xFD, 0x3F, 0x5C})
        meta.write1ByteInteger(b);
    meta.write1ByteInteger(tList || tB0 ? 0 : 1);
    meta.write1ByteInteger(tList || tB0 ? 0x30 : 0);
    meta.write1ByteInteger(tList || tB0 ? 0xC0 : 0);
    meta.writeZeroesBlockOfSize(21);
    for (const auto& r : resources) {
        const bool notes = r->notes.has_value();
        meta.writeNextElementStartWithInt(r->emailAddress || notes || r->group ? 0x60000
                                          : tList                             ? 0x110000
                                          : tB0                               ? 0xB0000
                                                                              : 0x50000);
        meta.write1ByteInteger(0xE3);
        meta.write1ByteInteger(0xFF);
        meta.write1ByteInteger(0xFD);
        meta.write1ByteInteger(notes ? 0xBF : 0x3F);
        meta.write1ByteInteger(r->type == 1 ? 0x48 : 0x5C);
        meta.write1ByteInteger(uint8_t((tList || tB0 ? 0x46 : 0x47) + (r->emailAddress ? 0x20 : 0) + (r->group ? 0x08 : 0)));
        meta.write1ByteInteger(tList || tB0 ? 0x30 : 0);
        meta.write1ByteInteger(tList || tB0 ? 0xC0 : 0);
        uint8_t bits[8] = {};
        static const uint8_t kBits[4] = {0x04, 0x08, 0x40, 0x80};
        for (size_t i = 0; i < r->customFieldsText.size() && i < 32; ++i)
            bits[i / 4] |= kBits[i % 4];
        meta.writeData(bits, 8);
        meta.writeZeroesBlockOfSize(12);
        meta.write1ByteInteger(notes ? 1 : 0);
    }
    writeChildStream("FixedMeta", meta);

    HNMPPFixedData data2;
    for (int k = 0; k < 3; ++k) {
        data2.startNewElement();
        data2.writeZeroesBlockOfSize(40);
        data2.closeCurrentElement();
    }
    auto record2 = [&data2](const HNMPPGuid& guid, int32_t n) {
        data2.startNewElement();
        data2.writeGUID(guid.data());
        data2.writeInteger(0);
        data2.writeInteger(calculateResourcePositionInResourceSheet(n));
        data2.writeGUID(guid.data());
        data2.closeCurrentElement();
    };
    record2(project_->defaultResource->GUID, 0);
    for (size_t i = 0; i < resources.size(); ++i)
        record2(resources[i]->GUID, int32_t(i + 1));
    writeChildStream("Fixed2Data", data2);

    const bool baselineSet = project_->baselineSetted;
    HNMPPFixedMeta meta2(data2);
    meta2.writeMetaHeader();
    for (int k = 0; k < 3; ++k) {
        meta2.writeNextElementStartWithInt(0);
        meta2.writeZeroesBlockOfSize(42);
    }
    meta2.writeNextElementStartWithInt(0);
    meta2.write1ByteInteger(baselineSet ? 43 : 11);
    meta2.writeZeroesBlockOfSize(28);
    meta2.write1ByteInteger(baselineSet ? 102 : 6);
    meta2.writeZeroesBlockOfSize(12);
    for (const auto& r : resources) {
        meta2.writeNextElementStartWithInt(0);
        meta2.write1ByteInteger(uint8_t(3 + (r->type == 0 ? 8 : 0) + (r->isCostType ? 16 : 0) + (baselineSet ? 0x20 : 0)));
        meta2.writeZeroesBlockOfSize(28);
        meta2.write1ByteInteger(baselineSet ? 102 : 6);
        uint8_t bits[12] = {};
        for (size_t i = 0; i < r->baselines.size() && i / 2 + 6 < 12; ++i) {
            const size_t b = i / 2;
            const bool odd = i % 2;
            bits[b] |= odd ? 0x60 : 0x06;
            bits[b + 5] |= odd ? 0x80 : 0x78;
            if (odd)
                bits[b + 6] |= 0x07;
        }
        meta2.writeData(bits, 12);
    }
    writeChildStream("Fixed2Meta", meta2);
}

void HNMPP15ResourceWriter::writeProps()
{
    const std::vector<std::string>& names = project_->customResourceFieldNames;
    if (names.empty()) {
        cloneChildStreamFromTemplate("Props");
        return;
    }
    HNMPPProps props;
    props.open();
    props.startNewElementForType(0x4400001, 0);
    writeFieldAliases(props, names, getTextFieldTypeForIndex);
    for (uint32_t v : {8, 8, 0, 8, 8, 0, 0, 0})
        props.writeInteger(v);
    props.closeCurrentElement();
    props.close();
    writeChildStream("Props", props);
}

} // namespace zk
