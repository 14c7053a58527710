#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15CalendarWriter.h"

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace zk {

namespace {

// Work weeks are numbered across every export of the process, from 21.
std::atomic<uint32_t> gWorkWeekCounter{21};

void writeWorkingDay(HNMPPData& data, const std::optional<HNMPPTimeRanges>& day)
{
    data.write2ByteInteger(day ? 0 : 1);
    HNMPP15CalendarWriter::writeRanges(data, day ? &*day : nullptr);
}

void writeWeek(HNMPPData& data, const HNMPPCalendarWorkWeek& week)
{
    for (const auto& day : week.days)
        writeWorkingDay(data, day);
}

void writeAlignedName(HNMPPData& data, const std::optional<std::string>& name)
{
    const uint64_t at = data.dataSize();
    data.writeInteger(0);
    if (!name)
        return;
    data.writeString(name);
    const auto length = uint32_t(data.dataSize() - at - 4);
    data.writeIntegerAtOffset(length, at);
    if (length % 4)
        data.writeZeroesBlockOfSize(length % 4);
}

uint32_t baseID(const HNMPPCalendar* calendar)
{
    return calendar && calendar->baseCalendar ? uint32_t(calendar->baseCalendar->ID) : 0;
}

} // namespace

void HNMPP15CalendarWriter::preprocessProject(HNMPPProject& project)
{
    project.standardCalendar->name = "Standard";
    project.standardCalendar->ID = 1;
    project.defaultResource->calendar->ID = 2;
    if (!project.calendar)
        project.calendar = project.standardCalendar;
    auto& bases = project.baseCalendars;
    bases.erase(std::remove(bases.begin(), bases.end(), project.standardCalendar), bases.end());
    uint64_t next = 3;
    for (const auto& calendar : bases)
        if (calendar->isBaseCalendar)
            calendar->ID = next++;
    for (const auto& resource : project.resources) {
        if (!resource->calendar) {
            resource->calendar = std::make_shared<HNMPPCalendar>();
            resource->calendar->baseCalendar = project.calendar;
        }
        resource->calendar->ID = next++;
        resource->calendar->name.reset();
    }
}

bool HNMPP15CalendarWriter::calendarDataShouldBeWritten(const HNMPPCalendar& calendar)
{
    if (!calendar.baseCalendar)
        return true;
    const auto& days = calendar.defaultWorkWeek.days;
    return std::any_of(std::begin(days), std::end(days), [](const auto& day) { return day.has_value(); })
        || !calendar.exceptions.empty() || !calendar.workWeeks.empty();
}

void HNMPP15CalendarWriter::writeRanges(HNMPPData& data, const HNMPPTimeRanges* ranges)
{
    if (!ranges || ranges->empty()) {
        data.writeZeroesBlockOfSize(58);
        return;
    }
    if (ranges->size() > 5)
        throw HNMPPWriterException("TooManyRangesException", "Not more than 5 time ranges can be written to a calendar");
    std::vector<uint32_t> lengths;
    for (const HNMPPCalendarTimeRange& range : *ranges) {
        const int32_t start = range.start.hours * 60 + range.start.minutes;
        const int32_t end = range.end.hours * 60 + range.end.minutes;
        if (end > start)
            lengths.push_back(uint32_t(end - start));
        else if (end == 0)
            lengths.push_back(uint32_t(1440 - start));
        else
            lengths.push_back(0);
    }
    uint32_t total = 0;
    for (uint32_t length : lengths)
        total += length;
    data.write2ByteInteger(uint16_t(ranges->size()));
    data.writeInteger(total * 10);
    for (size_t k = 0; k < 5; ++k)
        data.write2ByteInteger(k < ranges->size() ? uint16_t(((*ranges)[k].start.hours * 60 + (*ranges)[k].start.minutes) * 10) : 0);
    data.write2ByteInteger(0);
    for (size_t k = 0; k < 5; ++k)
        data.writeInteger(k < lengths.size() ? lengths[k] * 10 : 0);
    uint32_t running = 0;
    for (size_t k = 0; k < 5; ++k) {
        if (k < lengths.size())
            running += lengths[k];
        data.writeInteger(k < lengths.size() ? running * 10 : 0);
    }
}

std::vector<HNMPPCalendar*> HNMPP15CalendarWriter::calendarsInOrder() const
{
    std::vector<HNMPPCalendar*> calendars{project_->standardCalendar.get()};
    for (const auto& calendar : project_->baseCalendars)
        if (calendar->isBaseCalendar)
            calendars.push_back(calendar.get());
    for (const auto& resource : project_->resources)
        calendars.push_back(resource->calendar.get());
    return calendars;
}

void HNMPP15CalendarWriter::writeCalendarException(HNMPPData& data, const HNMPPCalendarException& exception)
{
    data.writeDaysFromDate(exception.startDate);
    data.writeDaysFromDate(exception.endDate);
    data.write2ByteInteger(1);
    data.writeZeroesBlockOfSize(2);
    data.write2ByteInteger(1);
    data.writeZeroesBlockOfSize(4);
    writeRanges(data, &exception.workRanges);
    data.writeInteger(1);
    data.writeInteger(0);
    data.writeInteger(exceptionCounter_++);
    data.writeInteger(0);
    writeAlignedName(data, exception.name);
}

void HNMPP15CalendarWriter::writeCalendarVar2Data(HNMPPVar2Data& data, const HNMPPCalendar& calendar)
{
    if (calendar.name && !calendar.name->empty()) {
        data.startNewElementWithType(1, calendar.ID);
        data.writeString(calendar.name);
        data.closeCurrentElement();
    }
    if (!calendarDataShouldBeWritten(calendar))
        return;
    data.startNewElementWithType(8, calendar.ID);
    writeWeek(data, calendar.defaultWorkWeek);
    data.writeInteger(uint32_t(calendar.exceptions.size()));
    for (const HNMPPCalendarException& exception : calendar.exceptions)
        writeCalendarException(data, exception);
    data.writeInteger(uint32_t(calendar.workWeeks.size()));
    for (const HNMPPCalendarWorkWeek& week : calendar.workWeeks) {
        writeWeek(data, week);
        data.writeDaysFromDate(week.startDate);
        data.writeDaysFromDate(week.endDate);
        data.writeInteger(gWorkWeekCounter++);
        data.writeInteger(0);
        writeAlignedName(data, week.name);
    }
    data.closeCurrentElement();
}

void HNMPP15CalendarWriter::writeFixedBlocks()
{
    HNMPPProject& p = *project_;
    const HNMPPCalendar& standard = *p.standardCalendar;
    const HNMPPCalendar& defaultCalendar = *p.defaultResource->calendar;
    std::vector<const HNMPPCalendar*> bases;
    for (const auto& calendar : p.baseCalendars)
        if (calendar->isBaseCalendar)
            bases.push_back(calendar.get());

    HNMPPFixedData fixedData;
    auto record = [&fixedData](uint32_t a, uint32_t b, uint32_t c) {
        fixedData.startNewElement();
        fixedData.writeInteger(a);
        fixedData.writeInteger(b);
        fixedData.writeInteger(c);
        fixedData.closeCurrentElement();
    };
    for (uint16_t k = 0; k < 4; ++k) {
        fixedData.startNewElement();
        fixedData.write2ByteInteger(k);
        fixedData.write2ByteInteger(0xFFFF);
        fixedData.writeZeroesBlockOfSize(12);
        fixedData.closeCurrentElement();
    }
    record(0, 0, uint32_t(standard.ID));
    record(baseID(&defaultCalendar), 0, uint32_t(defaultCalendar.ID));
    for (const HNMPPCalendar* calendar : bases)
        record(baseID(calendar), 0, uint32_t(calendar->ID));
    for (const auto& resource : p.resources)
        record(baseID(resource->calendar.get()), uint32_t(resource->ID), uint32_t(resource->calendar->ID));
    writeChildStream("FixedData", fixedData);

    HNMPPFixedMeta fixedMeta(fixedData);
    fixedMeta.writeMetaHeader();
    auto metaItem = [&fixedMeta](uint32_t value, uint16_t tail) {
        fixedMeta.writeNextElementStartWithInt(value);
        fixedMeta.write2ByteInteger(tail);
    };
    for (int k = 0; k < 4; ++k)
        metaItem(4, 16);
    metaItem(uint32_t(standard.ID) * 65536, calendarDataShouldBeWritten(standard) ? 207 : 143);
    metaItem(0, 14);
    for (const HNMPPCalendar* calendar : bases)
        metaItem(uint32_t(calendar->ID - 1) * 65536, 78);
    for (size_t i = 0; i < p.resources.size(); ++i)
        metaItem(0x100000, 78);
    writeChildStream("FixedMeta", fixedMeta);

    HNMPPFixedData fixed2Data;
    auto guids = [&fixed2Data](const uint8_t* a, const uint8_t* b, const uint8_t* c) {
        fixed2Data.startNewElement();
        fixed2Data.writeGUID(a);
        fixed2Data.writeGUID(b);
        fixed2Data.writeGUID(c);
        fixed2Data.closeCurrentElement();
    };
    for (int k = 0; k < 4; ++k)
        guids(nullptr, nullptr, nullptr);
    guids(standard.GUID.data(), nullptr, nullptr);
    guids(p.defaultResource->GUID.data(), p.defaultResource->GUID.data(), defaultCalendar.GUID.data());
    for (const HNMPPCalendar* calendar : bases)
        guids(calendar->GUID.data(), nullptr, nullptr);
    for (const auto& resource : p.resources)
        guids(resource->GUID.data(), resource->GUID.data(), resource->calendar->GUID.data());
    writeChildStream("Fixed2Data", fixed2Data);

    HNMPPFixedMeta fixed2Meta(fixed2Data);
    fixed2Meta.writeMetaHeader();
    const size_t count = 6 + bases.size() + p.resources.size();
    for (size_t k = 0; k < count; ++k) {
        fixed2Meta.writeNextElementStartWithInt(0);
        fixed2Meta.write1ByteInteger(k < 4 ? 0 : k == 4 ? 30 : 14);
    }
    writeChildStream("Fixed2Meta", fixed2Meta);
}

bool HNMPP15CalendarWriter::writeDataForProject(HNMPPProject& project)
{
    exceptionCounter_ = 1;
    if (!keepProject(project))
        return false;
    try {
        HNMPPVar2Data var2Data;
        std::vector<std::pair<uint64_t, uint16_t>> entries;
        for (const HNMPPCalendar* calendar : calendarsInOrder()) {
            const uint64_t before = var2Data.elementsCount();
            writeCalendarVar2Data(var2Data, *calendar);
            const uint64_t added = var2Data.elementsCount() - before;
            const bool named = calendar->name && !calendar->name->empty();
            if (named)
                entries.emplace_back(calendar->ID, 1);
            if (added > (named ? 1u : 0u))
                entries.emplace_back(calendar->ID, 8);
        }
        writeChildStream("Var2Data", var2Data);
        HNMPP15VarMeta varMeta(var2Data, 0x0D40);
        varMeta.writeMetaHeader();
        for (const auto& [id, type] : entries)
            varMeta.writeNextElementMetaWithID(id, type);
        writeChildStream("VarMeta", varMeta);
        writeFixedBlocks();
    } catch (const HNMPPWriterException& e) {
        std::fprintf(stderr, "%s: %s\n", e.name().c_str(), e.what());
        return false;
    }
    return true;
}

} // namespace zk
