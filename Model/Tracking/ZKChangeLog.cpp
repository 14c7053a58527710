// The scenario's change log: the history of its three difference engines
// as the "__changelog.xml" document, and the exchange of that history with
// other copies of the plan.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Tracking/ZKChangeSet.h"
#include "Model/XML/ZKChangeSetXML.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <algorithm>
#include <charconv>

namespace zk {

namespace {

constexpr const char* kVersion = "2.1";
constexpr double kVersionNumber = 2.1;
// Earlier than any change.
constexpr SystemDate kDistantPast(-63113904000.0);

struct Run {
    VDDifferenceEngine* engine;
    const char* elementName;
    const char* prefix;
    int32_t priority;
};

std::string elementText(VFXMLCursor& cursor)
{
    Ref<VFXMLElement> e = cursor.currentElement();
    return e ? e->characterData() : std::string();
}

// The leading number of a text; 0 when there is none.
double changeLogLeadingDouble(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
        text.remove_prefix(1);
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

bool readIndex(VFXMLCursor& cursor, std::string_view name, int32_t& out, Error* error)
{
    const std::optional<std::string> text = cursor.attributeNamed(name);
    out = 0;
    if (!text)
        return true;
    std::optional<int32_t> v = ZKChangeSetXML::objectIdFromString(*text, "");
    if (!v)
        return fail(error, VFXMLErrorDomain, 1,
                    "Change log: a conflict has an invalid \"" + std::string(name) + "\" value \"" + *text + "\"");
    out = *v;
    return true;
}

struct ConflictRecord {
    int32_t objectId;
    VDHistoryKey attributeKey;
    int32_t first, last, local;
};

void writeRun(const Run& run, std::optional<SystemDate> truncationDate, SystemDate stampDate, VFXMLDocument& xml)
{
    const std::string prefix(run.prefix);
    for (const Ref<VDChangeSet>& set : run.engine->historicChangeSets()) {
        if (truncationDate && set->date() && *set->date() < *truncationDate)
            continue;
        xml.pushElement(run.elementName);
        ZKChangeSetXML::writeContentsXML(*set, xml, prefix);
        xml.popElement();
    }
    Ref<VDChangeSet> current = run.engine->changeSetForCurrentDifferences();
    if (!current->isEmpty()) {
        current->setUser(VDChangeSet::currentUserName().value_or(std::string()), stampDate);
        xml.pushElement(run.elementName);
        ZKChangeSetXML::writeContentsXML(*current, xml, prefix);
        xml.popElement();
    }
    for (const Ref<VDSavedConflict>& conflict : run.engine->historicalConflicts()) {
        Ref<VDObjectHistory> history = conflict->history();
        if (!history)
            continue;
        xml.pushElement("conflict");
        xml.setAttribute("idref", prefix + std::to_string(history->objectId()));
        if (conflict->attributeKey())
            xml.setAttribute("attribute", *conflict->attributeKey());
        xml.setAttribute("from-change", std::to_string(conflict->firstIndex()));
        xml.setAttribute("to-change", std::to_string(conflict->lastIndex()));
        xml.setAttribute("local-change", std::to_string(conflict->localIndex()));
        xml.popElement();
    }
}

} // namespace

int64_t ZKScenario::changeLogLimitCount()
{
    const int64_t limit = UserDefaults::standardUserDefaults().integerForKey("ChangeLogLimitCount");
    return limit > 0 ? limit : 100;
}

// Local change sets made after `after` go after everything exchanged so
// far: they get the current time, 0.1 s apart where their dates differed.
static void updateChangesForSynchingAfterDate(const std::vector<VDDifferenceEngine*>& engines, SystemDate after)
{
    std::vector<Ref<VDChangeSet>> sets;
    for (VDDifferenceEngine* engine : engines)
        sets.insert(sets.end(), engine->historicChangeSets().begin(), engine->historicChangeSets().end());
    std::stable_sort(sets.begin(), sets.end(),
                     [](const Ref<VDChangeSet>& a, const Ref<VDChangeSet>& b) { return a->compareDate(*b) < 0; });
    SystemDate t = SystemDate::now();
    std::optional<std::optional<SystemDate>> previous;
    for (const Ref<VDChangeSet>& set : sets) {
        if (!(set->date() && *set->date() > after))
            continue;
        const std::optional<SystemDate> original = set->date();
        if (previous && *previous != original)
            t = t.dateByAddingTimeInterval(0.1);
        set->setUser(set->user(), t);
        previous = original;
    }
}

Ref<VFXMLDocument> ZKScenario::generateChangeLogDataIfModifiedSince(std::optional<SystemDate> since, bool truncated,
                                                                    bool autosave)
{
    const std::vector<Run> runs = {{taskDifferenceEngine_.get(), "task-change-set", "t", 2},
                                   {resourceDifferenceEngine_.get(), "resource-change-set", "r", 1},
                                   {metadataDifferenceEngine_.get(), "metadata-change-set", "m", 0}};
    metadataDifferenceEngine_->objectDidChange(*this);
    if (since && std::none_of(runs.begin(), runs.end(),
                              [&](const Run& run) { return run.engine->hasDifferencesAfterDate(*since); }))
        return nullptr;
    if (!autosave)
        changeTrackingMark();
    std::optional<SystemDate> truncationDate;
    if (truncated) {
        truncationDate = changeTruncationDate_;
        updateChangesForSynchingAfterDate({runs[0].engine, runs[1].engine, runs[2].engine},
                                          since.value_or(kDistantPast));
    }
    auto xml = make<VFXMLDocument>("changelog", ZKPlanXMLNamespace);
    xml->appendElement("version", std::string_view(kVersion));
    if (truncationDate)
        xml->appendElementContainingDate("change-truncation-date", *truncationDate);
    const SystemDate stampDate = SystemDate::now();
    for (const Run& run : runs)
        writeRun(run, truncationDate, stampDate, *xml);
    return xml;
}

bool ZKScenario::loadChangeLogData(const Ref<VFXMLDocument>& document, Error* error)
{
    if (!document)
        return fail(error, VFXMLErrorDomain, 1, "Change log: no document");
    VFXMLCursor cursor(document);
    return loadChangeLogData(cursor, error);
}

bool ZKScenario::loadChangeLogData(VFXMLCursor& cursor, Error* error)
{
    const std::vector<Run> runs = {{taskDifferenceEngine_.get(), "task-change-set", "t", 2},
                                   {resourceDifferenceEngine_.get(), "resource-change-set", "r", 1},
                                   {metadataDifferenceEngine_.get(), "metadata-change-set", "m", 0}};
    // Everything is read before history is replaced, so that a log that
    // cannot be read leaves the history as it was.
    std::vector<std::vector<Ref<ZKChangeSet>>> sets(runs.size());
    std::vector<std::vector<ConflictRecord>> conflicts(runs.size());
    while (Ref<VFXMLElement> next = cursor.peekNextChildElement()) {
        const std::string name = next->name();
        cursor.openNextChildElement();
        bool ok = true;
        for (size_t r = 0; r < runs.size(); ++r) {
            if (name != runs[r].elementName)
                continue;
            auto set = make<ZKChangeSet>();
            ok = ZKChangeSetXML::readContentsXML(*set, cursor, runs[r].prefix, error);
            sets[r].push_back(std::move(set));
        }
        if (name == "conflict") {
            // The identifier's letter names the engine.
            const std::string idref = cursor.attributeNamed("idref").value_or("");
            std::optional<int32_t> id = ZKChangeSetXML::objectIdFromString(idref, "x");
            ConflictRecord record{id.value_or(0), cursor.attributeNamed("attribute"), 0, 0, 0};
            ok = id && readIndex(cursor, "from-change", record.first, error) &&
                 readIndex(cursor, "to-change", record.last, error) &&
                 readIndex(cursor, "local-change", record.local, error);
            if (!id)
                fail(error, VFXMLErrorDomain, 1, "Change log: a conflict has an invalid \"idref\" \"" + idref + "\"");
            for (size_t r = 0; ok && r < runs.size(); ++r)
                if (idref.compare(0, 1, runs[r].prefix) == 0)
                    conflicts[r].push_back(record);
        }
        cursor.closeElement();
        if (!ok)
            return false;
    }

    for (size_t r = 0; r < runs.size(); ++r) {
        VDDifferenceEngine& engine = *runs[r].engine;
        engine.forgetAllHistory();
        std::stable_sort(sets[r].begin(), sets[r].end(), ZKChangeSet::lessByTimestampAndPriority);
        for (Ref<ZKChangeSet>& set : sets[r])
            engine.addChangeSet(std::move(set));
        for (const ConflictRecord& c : conflicts[r])
            if (c.first != -1 && c.last != -1 && c.local != -1)
                engine.historyForId(c.objectId)
                    ->createSavedConflictForAttributeKey(c.attributeKey, c.first, c.last, c.local);
    }
    metadataDifferenceEngine_->objectDidChange(*this);
    metadataDifferenceEngine_->discardChanges();
    return true;
}

bool ZKScenario::mergeChangeLogData(const Ref<VFXMLDocument>& document, std::optional<SystemDate>* lastDate,
                                    Error* error)
{
    if (!document)
        return fail(error, VFXMLErrorDomain, 1, "Change log: no document");
    const std::vector<Run> runs = {{taskDifferenceEngine_.get(), "task-change-set", "t", 2},
                                   {resourceDifferenceEngine_.get(), "resource-change-set", "r", 1},
                                   {metadataDifferenceEngine_.get(), "metadata-change-set", "m", 0}};
    const std::optional<SystemDate> last = lastDate ? *lastDate : std::nullopt;
    changeTrackingMark();
    updateChangesForSynchingAfterDate({runs[0].engine, runs[1].engine, runs[2].engine}, last.value_or(kDistantPast));

    VFXMLCursor cursor(document);
    if (cursor.openNextChildElementNamed("version")) {
        const std::string version = elementText(cursor);
        cursor.closeElement();
        if (changeLogLeadingDouble(version) > kVersionNumber)
            return fail(error, ZKChangeloggingErrorDomain, 1, "Server version " + version + " newer than client can read");
    }
    if (cursor.openNextChildElementNamed("change-truncation-date")) {
        const std::string text = elementText(cursor);
        cursor.closeElement();
        const std::optional<SystemDate> serverDate = systemDateFromXMLString(text);
        if (!serverDate)
            return fail(error, VFXMLErrorDomain, 1, "Change log: invalid truncation date \"" + text + "\"");
        if (last && *last < *serverDate) {
            logInfo("CAN'T APPLY - changelog truncated on: " + xmlString(*serverDate) +
                    ", last changes known locally on: " + xmlString(*last));
            if (error)
                *error = Error();
            return false;
        }
        if (changeTruncationDate_ && *changeTruncationDate_ < *serverDate) {
            logInfo("Truncating local log based on server truncation date: " + xmlString(*serverDate));
            truncateChangeLogs(*serverDate);
        }
    }

    std::vector<Ref<ZKChangeSet>> incoming;
    while (Ref<VFXMLElement> next = cursor.peekNextChildElement()) {
        const std::string name = next->name();
        cursor.openNextChildElement();
        bool ok = true;
        for (const Run& run : runs)
            if (name == run.elementName) {
                auto set = make<ZKChangeSet>(run.engine, run.priority);
                ok = ZKChangeSetXML::readContentsXML(*set, cursor, run.prefix, error);
                incoming.push_back(std::move(set));
            }
        cursor.closeElement();
        if (!ok)
            return false;
    }

    const SystemDate now = SystemDate::now();
    for (const Ref<ZKChangeSet>& set : incoming)
        if (set->date() && !(*set->date() < now)) {
            logWarning("Unsynchronized clocks. Current date: " + xmlString(now) +
                       ", Server change date: " + xmlString(*set->date()));
            return fail(error, ZKChangeloggingErrorDomain, 2,
                        "Server contains changes dated later than this client's current date. Since unsynchronized "
                        "clocks could lead to data corruption, the update has been aborted.");
        }

    for (const Run& run : runs)
        run.engine->beginChangeSetInsertions();
    std::stable_sort(incoming.begin(), incoming.end(), ZKChangeSet::lessByTimestampAndPriority);
    std::optional<SystemDate> latest;
    for (const Ref<ZKChangeSet>& set : incoming) {
        if (changeTruncationDate_ && !(set->timestamp() > changeTruncationDate_))
            continue;
        if (Ref<VDDifferenceEngine> engine = set->engine())
            engine->insertChangeSetIntoHistory(set);
        if (set->timestamp() && (!latest || *latest < *set->timestamp()))
            latest = set->timestamp();
    }
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        it->engine->endChangeSetInsertions();

    if (lastDate && *lastDate && latest && **lastDate < *latest)
        *lastDate = latest;
    metadataDifferenceEngine_->objectDidChange(*this);
    metadataDifferenceEngine_->discardChanges();
    return true;
}

void ZKScenario::truncateChangeLogs(SystemDate date)
{
    changeTruncationDate_ = date;
    for (VDDifferenceEngine* engine :
         {(VDDifferenceEngine*)taskDifferenceEngine_.get(), (VDDifferenceEngine*)resourceDifferenceEngine_.get(),
          (VDDifferenceEngine*)metadataDifferenceEngine_.get()})
        engine->forgetResolvedHistoryBeforeDate(date);
}

std::optional<SystemDate> ZKScenario::latestChangesDate() const
{
    std::optional<SystemDate> latest;
    for (VDDifferenceEngine* engine :
         {(VDDifferenceEngine*)taskDifferenceEngine_.get(), (VDDifferenceEngine*)resourceDifferenceEngine_.get(),
          (VDDifferenceEngine*)metadataDifferenceEngine_.get()}) {
        if (!engine || engine->historicChangeSets().empty())
            continue;
        const std::optional<SystemDate>& date = engine->historicChangeSets().back()->date();
        if (date && (!latest || *latest < *date))
            latest = date;
    }
    return latest;
}

bool ZKScenario::hasConflicts() const
{
    return (taskDifferenceEngine_ && taskDifferenceEngine_->hasConflicts()) ||
           (resourceDifferenceEngine_ && resourceDifferenceEngine_->hasConflicts());
}

int64_t ZKScenario::totalChangeSetsAfterDate(SystemDate date) const
{
    int64_t total = 0;
    for (VDDifferenceEngine* engine :
         {(VDDifferenceEngine*)taskDifferenceEngine_.get(), (VDDifferenceEngine*)resourceDifferenceEngine_.get(),
          (VDDifferenceEngine*)metadataDifferenceEngine_.get()}) {
        for (const Ref<VDChangeSet>& set : engine->historicChangeSets())
            total += set->date() && *set->date() > date;
        total += !engine->insertedObjectIds().empty() || !engine->changedObjectIds().empty();
    }
    return total;
}

int64_t ZKScenario::totalChangesAfterDate(SystemDate date) const
{
    int64_t total = 0;
    for (VDDifferenceEngine* engine :
         {(VDDifferenceEngine*)taskDifferenceEngine_.get(), (VDDifferenceEngine*)resourceDifferenceEngine_.get(),
          (VDDifferenceEngine*)metadataDifferenceEngine_.get()}) {
        for (const Ref<VDChangeSet>& set : engine->historicChangeSets())
            if (set->date() && *set->date() > date)
                total += int64_t(set->differences().size());
        total += int64_t(engine->currentChangeSet()->differences().size());
    }
    return total;
}

int64_t ZKScenario::totalNontruncatedChangeSets() const
{
    if (changeTruncationDate_)
        return totalChangeSetsAfterDate(*changeTruncationDate_);
    int64_t total = 0;
    for (VDDifferenceEngine* engine :
         {(VDDifferenceEngine*)taskDifferenceEngine_.get(), (VDDifferenceEngine*)resourceDifferenceEngine_.get(),
          (VDDifferenceEngine*)metadataDifferenceEngine_.get()})
        total += int64_t(engine->historicChangeSets().size());
    return total;
}

int64_t ZKScenario::totalNontruncatedDifferences() const
{
    if (changeTruncationDate_)
        return totalChangesAfterDate(*changeTruncationDate_);
    int64_t total = 0;
    for (VDDifferenceEngine* engine :
         {(VDDifferenceEngine*)taskDifferenceEngine_.get(), (VDDifferenceEngine*)resourceDifferenceEngine_.get(),
          (VDDifferenceEngine*)metadataDifferenceEngine_.get()})
        for (const Ref<VDChangeSet>& set : engine->historicChangeSets())
            total += int64_t(set->differences().size());
    return total;
}

void ZKScenario::rollbackToDate(SystemDate date, ZKScenario& inScenario)
{
    const std::vector<std::pair<VDDifferenceEngine*, VDDifferenceEngine*>> pairs = {
        {taskDifferenceEngine_.get(), inScenario.taskDifferenceEngine()},
        {resourceDifferenceEngine_.get(), inScenario.resourceDifferenceEngine()},
        {metadataDifferenceEngine_.get(), inScenario.metadataDifferenceEngine()}};
    std::vector<Ref<ZKChangeSet>> copies;
    int32_t priority = 2;
    for (const auto& [mine, theirs] : pairs) {
        for (const Ref<VDChangeSet>& set : mine->historicChangeSets()) {
            if (!(set->date() && *set->date() > date))
                continue;
            auto copy = make<ZKChangeSet>(theirs, priority);
            copy->addDifferences(set->differences());
            copy->setUser(set->user(), *set->date());
            copies.push_back(std::move(copy));
        }
        --priority;
    }
    std::stable_sort(copies.begin(), copies.end(), ZKChangeSet::lessByTimestampAndPriority);
    for (auto it = copies.rbegin(); it != copies.rend(); ++it)
        if (Ref<VDDifferenceEngine> engine = (*it)->engine())
            (*it)->rollbackWithEngine(*engine);
}

void ZKScenario::differenceEngine(VDDifferenceEngine& engine, int64_t changedObjectId, int64_t toObjectId)
{
    if (&engine != resourceDifferenceEngine_.get() || !taskDifferenceEngine_)
        return;
    const VDValueTranslations translations = {
        {"internalAssignments", [](const Value& value, int64_t from, int64_t to) {
             return value.isString() ? Value(ZKAssignment::translateResourceIdFrom(from, to, value.stringValue()))
                                     : value;
         }}};
    for (const Ref<VDChangeSet>& set : taskDifferenceEngine_->historicChangeSets())
        for (const Ref<VDDifference>& d : set->differences())
            d->applyValueTranslationsFromObjectId(changedObjectId, toObjectId, translations);
}

} // namespace zk
