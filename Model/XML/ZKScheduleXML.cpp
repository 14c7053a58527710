// The "schedule" element: the own days of the week, the custom bounds and
// the calendars of a schedule.

#include "Model/WorkTime/ZKSchedule.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/WorkTime/SystemDateExtensions.h"
#include "Model/WorkTime/ZKScheduleWorkSpans.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

constexpr double secondsPerDay = 86400;

bool writesExtendedXML(ZKScheduleDelegate* delegate)
{
    auto* resource = dynamic_cast<ZKResource*>(delegate);
    if (!resource)
        return false;
    Ref<ZKScenario> scenario = resource->scenario();
    ZKProject* project = scenario ? scenario->project() : nullptr;
    return project && project->writeExtendedXML();
}

} // namespace

const std::vector<std::string>& ZKSchedule::weekdays()
{
    static const std::vector<std::string> names{"sunday",   "monday", "tuesday", "wednesday",
                                                "thursday", "friday", "saturday"};
    return names;
}

void ZKSchedule::writeTimeSpans(const std::vector<double>& spans, VFXMLDocument& toXML)
{
    for (size_t i = 0; i + 1 < spans.size(); i += 2) {
        toXML.pushElement(spanElementName());
        toXML.setAttribute("start-time", float(spans[i]));
        toXML.setAttribute("end-time", float(spans[i + 1]));
        toXML.popElement();
    }
}

bool ZKSchedule::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                  Error* error)
{
    for (int day = 0; day < 7; ++day) {
        if (!hasCustomScheduleForDayOfTheWeek(day))
            continue;
        document.pushElement(dayElementName());
        document.setAttribute("day-of-week", std::string_view(weekdays()[size_t(day)]));
        writeTimeSpans(timeSpansForDayOfWeek(day), document);
        document.popElement();
    }
    writeDate(customStartOfSchedule(), document, "schedule-start");
    writeDate(customEndOfSchedule(), document, "schedule-end");
    for (const Ref<ZKCalendar>& calendar : calendars()) {
        document.pushElement(calendar->xmlElementName());
        calendar->writeContentsXML(document, attachmentArchiveContext, error);
        document.popElement();
    }
    if (!writesExtendedXML(delegate()))
        return true;

    document.appendString("\n");
    document.topElement()->appendChild(
        VFXMLComment("Flattened schedule, net of all inheritance. This will be ignored when reading the file"));
    for (int day = 0; day < 7; ++day) {
        document.pushElement("flattened-schedule-day");
        document.setAttribute("day-of-week", std::string_view(weekdays()[size_t(day)]));
        writeTimeSpans(timeSpansForDayOfWeek(day), document);
        document.popElement();
    }
    for (int64_t dayNumber : exceptionalDayNumbers(*this)) {
        document.pushElement("flattened-schedule-day");
        document.setAttribute("date", std::string_view(xmlString(dateWithDayNumber(dayNumber))));
        writeTimeSpans(timeSpansForDayNumber(dayNumber), document);
        document.popElement();
    }
    return true;
}

namespace {

struct Span {
    double start, end;
};

// The spans of one "schedule-day" (the cursor stands in it). A span outside
// the day or ending before it starts is left out with a warning that names
// its line.
void readSpans(VFXMLCursor& cursor, const std::string& dayName, std::vector<Span>& spans)
{
    while (cursor.openNextChildElementNamed(ZKSchedule::spanElementName())) {
        const int line = cursor.currentElement()->line();
        double start = readFloatFromCursor(cursor, "start-time");
        double end = readFloatFromCursor(cursor, "end-time");
        cursor.closeElement();
        if (!(start >= 0 && end <= secondsPerDay && start <= end)) {
            logWarning("line " + std::to_string(line) + ": skipped <" + ZKSchedule::spanElementName() + "> of " +
                       dayName + ": it runs from " + VFXMLStringFromDouble(start) + " to " + VFXMLStringFromDouble(end) +
                       " seconds, outside the day");
            continue;
        }
        spans.push_back(Span{start, end});
    }
}

} // namespace

bool ZKSchedule::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                 Error*)
{
    // The whole week is read before the schedule changes. A day of an
    // unknown name, or a span outside its day, is left out with a warning;
    // the rest of the schedule still loads.
    std::vector<std::pair<int, std::vector<Span>>> days;
    while (cursor.openNextChildElementNamed(dayElementName())) {
        const int line = cursor.currentElement()->line();
        std::string name = cursor.attributeNamed("day-of-week").value_or(std::string());
        auto it = std::find(weekdays().begin(), weekdays().end(), name);
        if (it == weekdays().end()) {
            cursor.closeElement();
            logWarning("line " + std::to_string(line) + ": skipped <" + dayElementName() +
                       "> of the unknown day of the week \"" + name + "\"");
            continue;
        }
        std::vector<Span> spans;
        readSpans(cursor, name, spans);
        cursor.closeElement();
        days.emplace_back(int(it - weekdays().begin()), std::move(spans));
    }

    beginScheduleChanges();
    for (const auto& [day, spans] : days) {
        // Removing the whole day gives it its own, empty hours.
        removeHoursBetweenStart(0, secondsPerDay, day);
        for (const Span& span : spans)
            addHoursBetweenStart(span.start, span.end, day);
    }
    finishedScheduleChanges();

    if (Ref<ZKDateTime> start = readDateStoringWithKey(nullptr, {}, cursor, "schedule-start"))
        setCustomStartOfSchedule(start);
    if (Ref<ZKDateTime> end = readDateStoringWithKey(nullptr, {}, cursor, "schedule-end"))
        setCustomEndOfSchedule(end);

    std::vector<Ref<ZKCalendar>> old = calendars();
    for (const Ref<ZKCalendar>& calendar : old)
        removeCalendar(calendar);
    beginScheduleChanges();
    while (cursor.openNextChildElementNamed("calendar")) {
        Ref<ZKCalendar> calendar = make<ZKCalendar>(this);
        calendar->readContentsXML(cursor, attachmentArchiveContext, nullptr);
        addCalendar(calendar);
        cursor.closeElement();
    }
    finishedScheduleChanges();
    return true;
}

} // namespace zk
