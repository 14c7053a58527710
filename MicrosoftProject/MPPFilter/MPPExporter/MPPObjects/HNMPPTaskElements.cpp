#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPTaskElements.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15TaskWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"
#include "Platform/Foundation/Unicode.h"

#include <cstdio>

namespace zk {

namespace {

// The longest task name the file's name field holds, in UTF-16 units.
constexpr size_t kMaxTitleUnits = 255;

double taskWorkValue(double seconds) { return seconds * 100 / 6; }
double costValue(double currency) { return currency * 100; }

class ElementList {
public:
    HNMPPData& add(uint16_t type)
    {
        elements_.push_back({type, {}});
        current_ = HNMPPData();
        pending_ = true;
        return current_;
    }
    std::vector<HNMPPTaskElement> take()
    {
        finish();
        return std::move(elements_);
    }
    void finish()
    {
        if (pending_)
            elements_.back().payload = current_.bytes();
        pending_ = false;
    }

private:
    std::vector<HNMPPTaskElement> elements_;
    HNMPPData current_;
    bool pending_ = false;
};

void writeMinusOne(HNMPPData& d) { d.writeInteger(0xFFFFFFFF); }
void writeNotSetDouble(HNMPPData& d)
{
    static const uint8_t kNotSet[8] = {0x8D, 0xED, 0xB5, 0xA0, 0xF7, 0xC6, 0xB0, 0xBE};
    d.writeData(kNotSet, 8);
}

bool oddUnit(const HNMPPTask& task) { return task.durationTimeUnit % 2 != 0; }

} // namespace

void checkBaselineNumbers(const HNMPPTask& task)
{
    for (const HNMPPTaskBaseline& baseline : task.baselines)
        if (baseline.number < 1 || baseline.number > 10)
            throw HNMPPWriterException("TooManyBaselinesException", "Limit for 10 baselines exceeded");
}

std::vector<HNMPPTaskElement> taskVarElements(const HNMPPTask& task, const HNMPPProject& project, bool isProject)
{
    ElementList list;
    auto next = [&list](uint16_t type) -> HNMPPData& {
        list.finish();
        return list.add(type);
    };
    const std::optional<HNMPPTaskBaseline>& b0 = task.baseline0;
    if (b0) {
        next(1).writeDouble(taskWorkValue(b0->work));
        next(6).writeDouble(costValue(b0->cost));
    }
    if (isProject) {
        next(14).writeString(std::string("basic_one_task_test"));
    } else if (task.title) {
        const std::string title = truncateUnicodeString(*task.title, 0, kMaxTitleUnits);
        if (title.size() < task.title->size())
            std::fprintf(stderr, "Task %llu: name shortened to %zu characters\n",
                         static_cast<unsigned long long>(task.ID), utf16FromUTF8(title).size());
        next(14).writeString(title);
    } else {
        next(14).writeString(std::nullopt);
    }
    if (!isProject) {
        if (task.notes && !task.notes->empty())
            next(15).writeRtfString(*task.notes);
        for (size_t k = 1; k <= task.customFieldValues.size(); ++k) {
            const auto* text = std::get_if<std::string>(&task.customFieldValues[k - 1]);
            if (!text)
                break;
            if (!text->empty())
                next(HNMPP15TaskWriter::getTextFieldTypeForIndex(k)).writeString(*text);
        }
    }
    if (b0) {
        next(27).writeDuration(isProject ? task.duration : b0->duration);
        next(43).writeDate(isProject ? task.startDate : b0->start);
        next(44).writeDate(isProject ? task.endDate : b0->finish);
    }
    for (uint16_t type : {164, 165, 168, 169, 170})
        next(type).writeZeroesBlockOfSize(8);
    if (b0)
        next(179).write2ByteInteger(isProject ? 21 : 7);
    for (const HNMPPTaskBaseline& baseline : task.baselines) {
        const auto n = uint16_t(baseline.number * 11);
        next(n + 471).writeDate(baseline.start);
        next(n + 472).writeDate(baseline.finish);
        next(n + 473).writeDouble(costValue(baseline.cost));
        next(n + 474).writeDouble(isProject ? baseline.work / 60 * 1000 : taskWorkValue(baseline.work));
        next(n + 476).writeDuration(baseline.duration);
        next(n + 477).write2ByteInteger(isProject ? 21 : 7);
        next(n + 478).writeDouble(isProject ? 0.0 : costValue(baseline.fixedCost));
    }
    if (b0) {
        writeMinusOne(next(1174));
        writeMinusOne(next(1175));
        writeNotSetDouble(next(1176));
        writeNotSetDouble(next(1177));
    }
    for (const HNMPPTaskBaseline& baseline : task.baselines) {
        std::fprintf(stderr, "baseline %lld\n", static_cast<long long>(baseline.number));
        const auto n = uint16_t(baseline.number * 7);
        next(n + 1173).write2ByteInteger(3);
        next(n + 1174).writeDate(std::nullopt);
        next(n + 1175).writeDate(std::nullopt);
        writeNotSetDouble(next(n + 1176));
        writeNotSetDouble(next(n + 1177));
    }
    if (!isProject && task.preleveledStart && task.preleveledFinish) {
        next(369).writeDate(task.preleveledStart);
        next(370).writeDate(task.preleveledFinish);
    }
    if (isProject && !project.tasks.empty()) {
        HNMPPData& d = next(1252);
        d.writeInteger(1);
        d.writeInteger(1);
    }
    writeMinusOne(next(1379));
    writeMinusOne(next(1380));
    return list.take();
}

void writeTaskVarElements(HNMPPVar2Data& data, uint64_t id, const std::vector<HNMPPTaskElement>& elements)
{
    for (const HNMPPTaskElement& element : elements) {
        data.startNewElementWithType(element.type, id);
        data.writeData(element.payload.data(), element.payload.size());
        data.closeCurrentElement();
    }
}

void writeTaskFixedPlaceholders(HNMPPOffsetMarkedData& data)
{
    for (uint16_t k = 0; k < 3; ++k) {
        data.startNewElement();
        data.write2ByteInteger(k);
        data.write2ByteInteger(0xFFFF);
        data.writeZeroesBlockOfSize(12);
        data.closeCurrentElement();
    }
}

void writeTaskFixedData(HNMPPOffsetMarkedData& d, const HNMPPTask& task)
{
    d.startNewElement();
    d.writeInteger(uint32_t(task.ID));
    d.writeInteger(uint32_t(task.ID));
    d.writeDouble(taskWorkValue(task.work));
    d.writeDouble(taskWorkValue(task.actualWork));
    d.writeDouble(taskWorkValue(task.remainingWork));
    d.writeDouble(costValue(task.cost));
    d.writeDouble(costValue(task.actualCost));
    d.writeDouble(costValue(task.fixedCost));
    d.writeDouble(costValue(task.remainingCost));
    d.write2ByteInteger(uint16_t(task.constraintType));
    d.writeDate(task.constraintDate);
    d.writeDuration(task.levelingDelay);
    d.writeInteger(0);
    d.write2ByteInteger(uint16_t(task.priority));
    d.writeDuration(task.actualDuration);
    d.writeDuration(task.duration);
    d.writeDuration(task.remainingDuration);
    d.write2ByteInteger(uint16_t(task.percentComplete * 100));
    d.write2ByteInteger(uint16_t(task.workPercentComplete * 100));
    for (int i = 0; i < 3; ++i) {
        d.writeDate(task.startDate);
        d.writeDate(task.endDate);
    }
    if (task.actualDuration > 0)
        d.writeDate(task.startDate);
    else
        d.writeInteger(0xFFFFFFFF);
    d.writeInteger(0xFFFFFFFF);
    d.writeInteger(0);
    d.writeInteger(0xFFFFFFFF);
    d.writeInteger(0xFFFFFFFF);
    d.write2ByteInteger(uint16_t(task.taskType));
    d.writeInteger(task.parent ? uint32_t(task.parent->ID) : 0xFFFFFFFF);
    d.writeZeroesBlockOfSize(8);
    d.writeDouble(costValue(task.remainingCost));
    d.writeZeroesBlockOfSize(2);
    d.write2ByteInteger(uint16_t(task.durationTimeUnit));
    d.writeZeroesBlockOfSize(6);
    d.write2ByteInteger(uint16_t(task.outlineLevel));
    d.writeDate(task.preleveledStart);
    d.writeInteger(0xFFFFFFFF);
    d.writeInteger(0xFFFFFFFF);
    d.writeZeroesBlockOfSize(8);
    if (task.baseline0)
        d.writeDouble(costValue(task.baseline0->fixedCost));
    else
        d.writeZeroesBlockOfSize(8);
    d.closeCurrentElement();
}

void writeTaskFixedMetaPlaceholders(HNMPPFixedMeta& meta)
{
    for (int k = 0; k < 3; ++k) {
        meta.writeNextElementStartWithInt(4);
        meta.writeInteger(8);
        meta.writeZeroesBlockOfSize(35);
    }
}

std::vector<uint8_t> customTextFlags(const HNMPPTask& task)
{
    struct Bit {
        uint8_t byte, mask;
    };
    static const Bit kBits[30] = {
        {0, 0x20},  {1, 0x01},  {1, 0x08},  {1, 0x40},  {2, 0x02},  {2, 0x10},  {2, 0x20},  {2, 0x40},
        {2, 0x80},  {3, 0x01},  {15, 0x04}, {15, 0x08}, {15, 0x10}, {15, 0x20}, {15, 0x40}, {15, 0x80},
        {16, 0x01}, {16, 0x02}, {16, 0x04}, {16, 0x08}, {16, 0x10}, {16, 0x20}, {16, 0x40}, {16, 0x80},
        {17, 0x01}, {17, 0x02}, {17, 0x04}, {17, 0x08}, {17, 0x10}, {17, 0x20}};
    std::vector<uint8_t> flags(18, 0);
    for (size_t k = 1; k <= task.customFieldValues.size() && k <= 30; ++k) {
        const auto* text = std::get_if<std::string>(&task.customFieldValues[k - 1]);
        if (!text)
            break;
        if (!text->empty())
            flags[kBits[k - 1].byte] |= kBits[k - 1].mask;
    }
    return flags;
}

void writeTaskFixedMeta(HNMPPFixedMeta& meta, const HNMPPTask& task, bool isProject)
{
    const bool b0 = task.baseline0.has_value();
    const bool nb = !task.baselines.empty();
    const bool odd = oddUnit(task);
    const bool notes = task.notes.has_value();
    const bool delay = task.levelingDelay != 0;
    const int32_t ct = task.constraintType;
    const int32_t parentCT = task.parent ? task.parent->constraintType : 0;
    const bool snetOdd = ct == 4 && odd && !b0;

    uint32_t word = nb ? (isProject ? 0x230000 : 0x220000)
                       : b0 ? (isProject ? 0x150000 : 0x140000) : (isProject ? 0x90000 : 0x80000);
    if (notes)
        word += 0x40000;
    if (delay)
        word += 0x200000;
    meta.writeNextElementStartWithInt(word);
    meta.write1ByteInteger(0xE3);
    meta.write1ByteInteger(0xFF);
    meta.write1ByteInteger(task.milestone ? 0xFF : 0xFD);
    meta.write1ByteInteger(0xFE);
    meta.write1ByteInteger(isProject || snetOdd ? 0x79 : 0x71);
    meta.write1ByteInteger(uint8_t(0xC1 + (task.effortDriven ? 0x08 : 0) + (isProject ? 0x10 : 0)));
    meta.write1ByteInteger(notes ? 0x77 : 0x67);
    meta.write1ByteInteger(0x01);
    meta.write1ByteInteger(uint8_t((isProject ? 0x17 : 0x97) + (delay ? 0x20 : 0)));
    meta.write1ByteInteger(odd && parentCT != 4 && !(nb && !isProject) ? 0x48 : 0x4C);
    meta.write1ByteInteger(parentCT == 4 || snetOdd || task.hasSplits || isProject ? 0xEF : 0xCF);
    meta.write1ByteInteger(0x1F);
    meta.write1ByteInteger(b0 || nb ? 0x16 : 0x10);
    if (b0 || nb) {
        meta.write1ByteInteger(0x1F);
        meta.writeZeroesBlockOfSize(5);
        meta.write1ByteInteger(0x10);
        meta.writeZeroesBlockOfSize(16);
    } else {
        const std::vector<uint8_t> flags = customTextFlags(task);
        meta.writeData(flags.data(), flags.size());
        meta.writeZeroesBlockOfSize(5);
    }
    meta.write1ByteInteger(notes ? 0x10 : 0);
    meta.writeZeroesBlockOfSize(2);
}

void writeTaskFixed2Placeholders(HNMPPOffsetMarkedData& data)
{
    for (int k = 0; k < 3; ++k) {
        data.startNewElement();
        data.writeZeroesBlockOfSize(64);
        data.closeCurrentElement();
    }
}

void writeTaskFixed2Data(HNMPPOffsetMarkedData& d, const HNMPPTask& task, bool isProject)
{
    d.startNewElement();
    d.writeGUID(task.GUID.data());
    d.writeZeroesBlockOfSize(6);
    d.write2ByteInteger(isProject ? 0x3FF0 : 0x4000);
    d.writeGUID(task.parent ? task.parent->GUID.data() : nullptr);
    d.writeInteger(0x40003);
    d.writeZeroesBlockOfSize(2);
    if (isProject) {
        for (int i = 0; i < 3; ++i)
            d.writeInteger(0xFFFFFFFF);
        d.writeInteger(task.baselineSetted ? 0 : 0xFFFFFFFF);
    } else if (oddUnit(task)) {
        d.writeDate(task.leveledStart);
        d.writeDate(task.startDate);
        d.writeDate(task.endDate);
        if (task.baseline0)
            d.writeInteger(0);
        else
            d.writeDuration(task.duration);
    } else {
        d.writeDate(task.startDate);
        d.writeInteger(0xFFFFFFFF);
        d.writeInteger(0xFFFFFFFF);
        d.writeInteger(0);
    }
    d.write2ByteInteger(uint16_t(task.durationTimeUnit == 7 ? 21 : task.durationTimeUnit));
    d.closeCurrentElement();
}

void writeTaskFixed2MetaPlaceholders(HNMPPFixedMeta& meta)
{
    for (int k = 0; k < 3; ++k) {
        meta.writeNextElementStartWithInt(0);
        meta.writeZeroesBlockOfSize(85);
    }
}

void writeTaskFixed2Meta(HNMPPFixedMeta& meta, const HNMPPTask& task, bool isProject)
{
    struct Flag {
        uint8_t offset, bits;
    };
    static const std::vector<Flag> kRows[10] = {
        {{10, 0xC0}, {11, 0xDF}, {78, 0x7C}},
        {{12, 0x7F}, {13, 0x03}, {79, 0x3E}},
        {{13, 0xFC}, {14, 0x0D}, {80, 0x1F}},
        {{14, 0xF0}, {15, 0x37}, {80, 0x80}, {81, 0x0F}},
        {{15, 0xC0}, {16, 0xDF}, {81, 0xC0}, {82, 0x07}},
        {{17, 0x7F}, {18, 0x03}, {82, 0xE0}, {83, 0x03}},
        {{18, 0xFC}, {19, 0x0D}, {83, 0xF0}, {84, 0x01}},
        {{19, 0xF0}, {20, 0x37}, {84, 0xF8}},
        {{20, 0xC0}, {21, 0xDF}, {85, 0x7C}},
        {{22, 0x7F}, {23, 0x03}, {86, 0x3E}},
    };
    uint8_t item[93] = {};
    item[8] = 0x7F;
    item[9] = 0xCF;
    for (const HNMPPTaskBaseline& baseline : task.baselines)
        if (baseline.number >= 1 && baseline.number <= 10)
            for (const Flag& flag : kRows[baseline.number - 1])
                item[flag.offset] |= flag.bits;
    item[77] = task.baseline0 ? 0xF0 : 0;
    item[92] = isProject ? 0x08 : 0;
    meta.writeNextElementStartWithInt(0);
    meta.writeData(item + 8, sizeof item - 8);
}

void writeFieldAliases(HNMPPProps& props, const std::vector<std::string>& names,
                       const std::function<uint16_t(size_t)>& typeForIndex)
{
    // Each name takes at least 104 bytes; a longer one is written unpadded.
    HNMPPData block;
    std::vector<uint32_t> offsets;
    for (const std::string& name : names) {
        offsets.push_back(uint32_t(block.dataSize()));
        const uint64_t start = block.dataSize();
        block.writeString(name);
        const uint64_t length = block.dataSize() - start;
        if (length < 104)
            block.writeZeroesBlockOfSize(104 - length);
    }
    const auto n = uint32_t(names.size());
    const uint32_t size = 8 + 8 * n + uint32_t(block.dataSize());
    props.writeInteger(size);
    props.writeInteger(size);
    props.writeInteger(n);
    for (size_t k = 1; k <= names.size(); ++k) {
        props.write2ByteInteger(typeForIndex(k));
        props.write2ByteInteger(0x0B40);
        props.writeInteger(8 + 8 * n + offsets[k - 1]);
    }
    props.writeData(block.data(), block.dataSize());
}

} // namespace zk
