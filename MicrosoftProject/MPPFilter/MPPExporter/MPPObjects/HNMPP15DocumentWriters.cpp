#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15DocumentWriters.h"

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"

#include <cstdio>
#include <cstring>

namespace zk {

namespace {

uint32_t wordAt(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool reportFailure(const HNMPPWriterException& e)
{
    std::fprintf(stderr, "%s: %s\n", e.name().c_str(), e.what());
    return false;
}

} // namespace

HNMPP15SequentialPropsReader::HNMPP15SequentialPropsReader(std::vector<uint8_t> list) : list_(std::move(list))
{
    if (list_.size() < 16)
        return;
    magic_ = wordAt(list_.data() + 8);
    count_ = wordAt(list_.data() + 12);
}

uint32_t HNMPP15SequentialPropsReader::curPropertyType() const { return wordAt(header_ + 4); }

bool HNMPP15SequentialPropsReader::readNextProperty()
{
    if (read_ >= count_ || next_ + 12 > list_.size())
        return false;
    value_.clear();
    std::memcpy(header_, list_.data() + next_, 12);
    // After an item of type 0x3540000B the size stands in the third word.
    const uint64_t size = previousWasSizeTwice_ ? wordAt(header_ + 8) : wordAt(header_);
    previousWasSizeTwice_ = curPropertyType() == 0x3540000B;
    if (next_ + 12 + size > list_.size())
        return false;
    value_.assign(list_.begin() + long(next_ + 12), list_.begin() + long(next_ + 12 + size));
    next_ += 12 + size + (size % 2);
    ++read_;
    return true;
}

bool HNMPP15ProjectPropsWriter::writeDataForProject(HNMPPProject& project)
{
    if (!keepProject(project))
        return false;
    try {
        std::optional<std::vector<uint8_t>> list = reader_.getData();
        if (!list)
            throw HNMPPWriterException("ReadFromStreamException", "Attempt to read " + reader_.getName() + " stream failed");
        HNMPP15SequentialPropsReader items(std::move(*list));
        HNMPPProps props(items.magicHeaderInt());
        props.open();
        while (items.readNextProperty()) {
            const uint32_t h0 = wordAt(items.curPropertyHeader());
            const uint32_t h8 = wordAt(items.curPropertyHeader() + 8);
            std::unique_ptr<HNMPPData> value = constructValueForPropertyType(items.curPropertyType(), items.curPropertyData());
            props.setWriteSizeTwice(h0 == h8);
            props.startNewElementForType(items.curPropertyType(), h8);
            const std::vector<uint8_t>& bytes = value ? value->bytes() : items.curPropertyData();
            props.writeData(bytes.data(), bytes.size());
            props.closeCurrentElement();
            if (bytes.size() % 2)
                props.write1ByteInteger(0xFF);
        }
        props.close();
        if (!flushData(props, writer_))
            throw HNMPPWriterException("WriteToStreamException", "Attempt to write " + writer_.getName() + " failed");
    } catch (const HNMPPWriterException& e) {
        return reportFailure(e);
    }
    return true;
}

std::unique_ptr<HNMPPData> HNMPP15ProjectPropsWriter::constructValueForPropertyType(uint32_t type,
                                                                                    const std::vector<uint8_t>& templateValue)
{
    auto value = std::make_unique<HNMPPData>();
    HNMPPProject& p = *project_;
    switch (type) {
    case 0x00020017:
        value->writeData(templateValue.data(), templateValue.size());
        value->write2ByteIntegerAtOffset(49, 5584);
        return value;
    case 0x02400002: value->writeDate(p.startDate); return value;
    case 0x02400003: value->writeDate(p.endDate); return value;
    case 0x02400004: value->write2ByteInteger(p.scheduleFromStart ? 1 : 0); return value;
    case 0x02400008:
    case 0x35400008: value->writeString(p.title); return value;
    case 0x0240000C: value->writeString(p.summaryInfo.author ? p.summaryInfo.author : std::string(" ")); return value;
    case 0x0240000E: value->writeString(p.calendar ? p.calendar->name : std::nullopt); return value;
    case 0x02400010: value->writeString(p.currencySymbol); return value;
    case 0x02400011: value->write2ByteInteger(uint16_t(p.currencySymbolPosition)); return value;
    case 0x02400012: value->write2ByteInteger(uint16_t(p.currencyDigits)); return value;
    case 0x02400015: value->write2ByteInteger(uint16_t(p.durationFormat)); return value;
    case 0x02400016: value->write2ByteInteger(uint16_t(p.workFormat)); return value;
    case 0x0240001D: value->writeInteger(uint32_t(p.minutesPerDay)); return value;
    case 0x0240001E: value->writeInteger(uint32_t(p.minutesPerWeek)); return value;
    case 0x02400025: value->write2ByteInteger(uint16_t(p.weekStartDay)); return value;
    case 0x0240003A: value->write2ByteInteger(p.honorConstraints ? 0 : 1); return value;
    case 0x0240138F: value->write2ByteInteger(uint16_t(p.daysPerMonth)); return value;
    case 0x02401395: value->writeDate(p.baseline0SaveDate); return value;
    case 0x024013BB: value->writeString(p.currencyCode); return value;
    case 0x024013C2: value->writeGUID(p.calendar ? p.calendar->GUID.data() : nullptr); return value;
    default: break;
    }
    if (type >= 0x02401396 && type <= 0x0240139F) {
        const size_t n = type - 0x02401396;
        value->writeDate(n < p.baselineSaveDates.size() ? p.baselineSaveDates[n] : std::nullopt);
        return value;
    }
    return nullptr;
}

bool HNMPP15SummaryInformationWriter::writeDataForProject(HNMPPProject&) { return cloneStreamFromTemplate(); }

bool HNMPP15CViewWriter::writeDataForProject(HNMPPProject& project)
{
    if (!keepProject(project))
        return false;
    try {
        for (const char* name : {"Var2Data", "VarMeta", "FixedData", "FixedMeta"})
            cloneChildStreamFromTemplate(name);
    } catch (const HNMPPWriterException& e) {
        return reportFailure(e);
    }
    return true;
}

bool HNMPP15CEdlWriter::writeDataForProject(HNMPPProject& project)
{
    if (!keepProject(project))
        return false;
    try {
        std::vector<uint8_t> bytes = readChildStreamFromTemplate("Var2Data");
        HNMPPData block;
        block.writeData(bytes.data(), bytes.size());
        block.writeSpecialDate(project.startDate);
        writeChildStream("Var2Data", block);
        for (const char* name : {"VarMeta", "FixedData", "FixedMeta"})
            cloneChildStreamFromTemplate(name);
    } catch (const HNMPPWriterException& e) {
        return reportFailure(e);
    }
    return true;
}

} // namespace zk
