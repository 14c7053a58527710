#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQProjectAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

namespace {


// The readers of a collection answering the second component's predicate:
// a UID predicate takes the one reader directly; another recognised
// predicate filters light readers and rebuilds the kept ones in full; an
// unrecognised one answers the whole collection.
template <class Single, class Collection>
std::optional<std::vector<Ref<Single>>> collectionReaders(Collection* collection,
                                                          const std::optional<std::string>& predicate)
{
    std::vector<Ref<Single>> readers;
    if (!collection)
        return readers;
    int32_t uid = 0;
    if (HNMSPISingleObjectReaderBase::uidPredicateWithString(predicate, &uid)) {
        if (!collection->isValidUID(uid))
            return std::nullopt;
        readers.push_back(make<Single>(uid, collection));
        return readers;
    }
    std::optional<HNMSPISimpleObjectReaderBase::Predicate> filter = Single::predicateWithString(predicate);
    for (int32_t each : collection->uniqueIDs().value_or(std::vector<int32_t>{})) {
        if (!collection->isValidUID(each))
            continue;
        if (!filter) {
            readers.push_back(make<Single>(each, collection));
            continue;
        }
        Ref<Single> light = Single::forFilter(each, collection);
        if ((*filter)(*light))
            readers.push_back(make<Single>(each, collection));
    }
    return readers;
}

} // namespace

HNMSPIXQProjectAdapter::HNMSPIXQProjectAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPIMPPProjectReader>(reader, "MSPIXQProjectAdapter"))
{
}

HNMSPIMPPProjectReader* HNMSPIXQProjectAdapter::typedReader() const
{
    return static_cast<HNMSPIMPPProjectReader*>(reader());
}

ValueArray HNMSPIXQProjectAdapter::objectsForXQuery(std::string_view xquery, Error* error)
{
    std::vector<MSPXQComponent> components;
    parseXQuery(xquery, components);
    HNMSPIMPPProjectReader* project = typedReader();
    if (!components.empty()) {
        const std::string& first = components[0].name;
        if (first == "Assignments" || first == "Calendars" || first == "Resources" || first == "Tasks") {
            xqAssertNoPredicate(components[0]);
            const std::string member = first.substr(0, first.size() - 1);
            if (components.size() >= 2 && components[1].name == member) {
                const std::optional<std::string>& predicate = components[1].predicate;
                if (first == "Calendars") {
                    if (auto readers = collectionReaders<HNMSPISingleCalendarReader>(project->calendarReader(),
                                                                                     predicate))
                        return xqObjectValues(*readers);
                } else if (first == "Resources") {
                    if (auto readers = collectionReaders<HNMSPISingleResourceReader>(project->resourceReader(),
                                                                                     predicate))
                        return xqObjectValues(*readers);
                } else if (first == "Tasks") {
                    if (auto readers = collectionReaders<HNMSPISingleTaskReader>(project->taskReader(), predicate))
                        return xqObjectValues(*readers);
                } else {
                    // A missing assignment UID is an empty answer, not an
                    // unsupported path. The assignments of one task or
                    // resource come from the collection's index.
                    std::vector<Ref<HNMSPISingleAssignmentReader>> readers;
                    if (auto uids = HNMSPISingleAssignmentReader::uidsForPredicate(predicate,
                                                                                  project->assignmentReader())) {
                        for (int32_t uid : *uids)
                            readers.push_back(make<HNMSPISingleAssignmentReader>(uid, project->assignmentReader()));
                    } else {
                        readers = collectionReaders<HNMSPISingleAssignmentReader>(project->assignmentReader(),
                                                                                  predicate)
                                      .value_or(std::vector<Ref<HNMSPISingleAssignmentReader>>{});
                    }
                    if (components.size() < 3 || readers.empty())
                        return xqObjectValues(readers);
                    xqAssertNoPredicate(components[2]);
                    if (components[2].name == "Units") {
                        ValueArray units;
                        for (const Ref<HNMSPISingleAssignmentReader>& assignment : readers) {
                            if (error)
                                *error = Error();
                            double value = 0;
                            if (assignment->assignmentUnits(&value, error))
                                units.push_back(Value(value));
                        }
                        return units;
                    }
                }
            }
        }
    }
    HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    return {};
}

std::optional<std::string> HNMSPIXQProjectAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPIMPPProjectReader* project = typedReader();
    using TextGetter = bool (HNMSPIMPPProjectReader::*)(std::string*, Error*);
    TextGetter text = xquery == "CurrencyCode"          ? &HNMSPIMPPProjectReader::propCurrencyCode
                      : xquery == "CurrencySymbol"      ? &HNMSPIMPPProjectReader::propCurrencySymbol
                      : xquery == "DefaultCalendarName" ? &HNMSPIMPPProjectReader::propDefaultCalendarName
                                                        : nullptr;
    if (text) {
        std::string value;
        if (!(project->*text)(&value, error))
            return std::nullopt;
        return value;
    }
    if (xquery == "FinishDate" || xquery == "StartDate") {
        std::optional<SystemDate> date;
        bool found = xquery == "FinishDate" ? project->propFinishDate(&date, error)
                                            : project->propStartDate(&date, error);
        if (!found || !date)
            return std::nullopt;
        return xqDateText(*date);
    }
    if (xquery == "Name")
        return std::nullopt;
    if (xquery == "Title") {
        HNMSPIPropsReader* summary = project->summaryInfoReader();
        std::string title;
        int16_t codepage = project->parentReader() ? int16_t(project->parentReader()->codepage()) : 0;
        if (!summary || !summary->readPropertyLPSTR(&title, 2, false, codepage))
            return std::nullopt;
        return title;
    }
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

int64_t HNMSPIXQProjectAdapter::intValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPIMPPProjectReader* project = typedReader();
    if (xquery == "SaveVersion")
        return project->version();
    using ShortGetter = bool (HNMSPIMPPProjectReader::*)(int16_t*, Error*);
    ShortGetter shortGetter = xquery == "CurrencyDigits"           ? &HNMSPIMPPProjectReader::propCurrencyDigits
                              : xquery == "CurrencySymbolPosition" ? &HNMSPIMPPProjectReader::propCurrencySymbolPosition
                              : xquery == "DaysPerMonth"           ? &HNMSPIMPPProjectReader::propDaysPerMonth
                              : xquery == "DurationUnits"          ? &HNMSPIMPPProjectReader::propDurationUnits
                              : xquery == "WeekStartDay"           ? &HNMSPIMPPProjectReader::propWeekStartDay
                              : xquery == "WorkUnits"              ? &HNMSPIMPPProjectReader::propWorkUnits
                                                                   : nullptr;
    if (shortGetter) {
        int16_t value = 0;
        return (project->*shortGetter)(&value, error) ? value : 0;
    }
    if (xquery == "MinutesPerDay" || xquery == "MinutesPerWeek") {
        int32_t value = 0;
        bool found = xquery == "MinutesPerDay" ? project->propMinutesPerDay(&value, error)
                                               : project->propMinutesPerWeek(&value, error);
        return found ? value : 0;
    }
    return HNMSPIXQAdapter::intValueForXQuery(xquery, error);
}

bool HNMSPIXQProjectAdapter::boolValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "ScheduleFromStart") {
        bool value = false;
        return typedReader()->propScheduleFromStart(&value, error) && value;
    }
    return HNMSPIXQAdapter::boolValueForXQuery(xquery, error);
}

} // namespace zk
