#include "Mendrick/Model/MDKBug.h"

#include "Mendrick/Model/MDKChangeLogEntry.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <regex>

namespace zk {

int MDKBug::dateBeganStatusIndex, MDKBug::dateOpenedIndex, MDKBug::reporterEmailIndex, MDKBug::isApprovedIndex,
    MDKBug::isClosedIndex, MDKBug::bugReleaseOidIndex, MDKBug::milestoneOidIndex, MDKBug::areaOidIndex,
    MDKBug::assignedPersonOidIndex, MDKBug::priorityOidIndex, MDKBug::projectOidIndex, MDKBug::openedByPersonOidIndex,
    MDKBug::severityOidIndex, MDKBug::statusOidIndex, MDKBug::caseIntegerIndex, MDKBug::currentEstimateIndex,
    MDKBug::titleIndex, MDKBug::votesIndex, MDKBug::workDoneIndex, MDKBug::dueDateIndex;

const VSRecordClass& MDKBug::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("BUG", VSRecordClass::Kind::Dated);
        dateBeganStatusIndex = c.registerKey("dateBeganStatus", "DATE_BEGAN_STATUS", "TIMESTAMP");
        dateOpenedIndex = c.registerKey("dateOpened", "DATE_REPORTED", "TIMESTAMP");
        reporterEmailIndex = c.registerKey("reporterEmail", "EXTERNAL_REPORTER_EMAIL", "CHARACTER(100)");
        isApprovedIndex = c.registerKey("isApproved", "IS_APPROVED", "BOOL");
        isClosedIndex = c.registerKey("isClosed", "IS_CLOSED", "BOOL");
        bugReleaseOidIndex = c.registerKey("bugReleaseOid", "OID_BUG_RELEASE", "OID", "bugRelease");
        milestoneOidIndex = c.registerKey("milestoneOid", "OID_FIX_RELEASE", "OID", "milestone");
        areaOidIndex = c.registerKey("areaOid", "OID_MODULE", "OID", "area");
        assignedPersonOidIndex = c.registerKey("assignedPersonOid", "OID_OWNER", "OID", "assignedPerson");
        priorityOidIndex = c.registerKey("priorityOid", "OID_PRIORITY", "OID", "priority");
        projectOidIndex = c.registerKey("projectOid", "OID_PROJECT", "OID", "project");
        openedByPersonOidIndex = c.registerKey("openedByPersonOid", "OID_REPORTER", "OID", "openedByPerson");
        severityOidIndex = c.registerKey("severityOid", "OID_SEVERITY", "OID", "severity");
        statusOidIndex = c.registerKey("statusOid", "OID_STATUS", "OID", "status");
        caseIntegerIndex = c.registerKey("caseInteger", "REFERENCE_ID", "INT");
        currentEstimateIndex = c.registerKey("currentEstimate", "TIME_ESTIMATE", "NUMERIC");
        titleIndex = c.registerKey("title", "TITLE", "CHARACTER(255)");
        votesIndex = c.registerKey("votes", "VOTES", "INT");
        workDoneIndex = c.registerKey("workDone", "TIME_SPENT", "NUMERIC", "remainingEstimate");
        dueDateIndex = c.registerKey("dueDate", "DATE_DUE", "TIMESTAMP");
        return c;
    }();
    return recordClass;
}

static MDKServer* server() { return MDKServer::sharedServerIfAny(); }

MDKBug::MDKBug(std::optional<int64_t> caseNumber) : VSDatabaseObject(sqlClass())
{
    setServerValueAt(isClosedIndex, Value(false));
    setServerValueAt(isApprovedIndex, Value(false));
    setServerValueAt(votesIndex, Value(0));
    auto* s = server();
    if (caseNumber) {
        caseNumber_ = caseNumber;
        if (s)
            if (auto triage = s->triageStatus())
                setServerValueAt(statusOidIndex, triage->oid());
        cacheOriginalStatus();
        return;
    }
    auto added = VSServerNowDate::date();
    setServerValueAt(VSRecordClass::dateRecordAddedIndex, Value(added));
    setServerValueAt(dateOpenedIndex, Value(added));
    setServerValueAt(dateBeganStatusIndex, Value(added));
    if (s) {
        if (auto p = s->defaultPriority())
            setServerValueAt(priorityOidIndex, p->oid());
        if (auto sv = s->defaultSeverity())
            setServerValueAt(severityOidIndex, sv->oid());
        if (auto me = s->loggedInPerson())
            setServerValueAt(openedByPersonOidIndex, me->oid());
        if (auto project = s->defaultProject())
            setProject(project);
        if (auto triage = s->triageStatus())
            setServerValueAt(statusOidIndex, triage->oid());
    }
    cacheOriginalStatus();
}

MDKBug::~MDKBug() = default;

int64_t MDKBug::caseInteger() const
{
    int64_t stored = valueAt(caseIntegerIndex).integerValue();
    return stored ? stored : caseNumber_.value_or(0);
}

static std::optional<double> numberOf(const Value& v)
{
    return v.isNumber() ? std::optional<double>(v.doubleValue()) : std::nullopt;
}

std::optional<double> MDKBug::currentEstimate() const { return numberOf(valueAt(currentEstimateIndex)); }
void MDKBug::setCurrentEstimate(std::optional<double> h) { setValueAt(currentEstimateIndex, h ? Value(*h) : Value()); }
std::optional<double> MDKBug::workDone() const { return numberOf(valueAt(workDoneIndex)); }
void MDKBug::setWorkDone(std::optional<double> h) { setValueAt(workDoneIndex, h ? Value(*h) : Value()); }

Ref<MDKProject> MDKBug::project() const
{
    return server() && !VSIsEmptyOid(valueAt(projectOidIndex)) ? server()->projectForOid(valueAt(projectOidIndex)) : nullptr;
}

void MDKBug::setProject(const Ref<MDKProject>& project)
{
    Value newOid = project ? project->oid() : Value();
    if (VSOidsEqual(newOid, valueAt(projectOidIndex)))
        return;
    setValueAt(projectOidIndex, newOid);
    if (firstSave() && !isLoading() && project && server())
        server()->defaults().setObject(Value(project->name()), "DefaultProjectName");
    if (!project)
        return;
    // Area, milestone and release follow the project.
    auto currentArea = area();
    auto newArea = currentArea ? project->areaNamed(currentArea->name()) : nullptr;
    if (!newArea)
        newArea = project->areaNamed("General");
    setArea(newArea);
    auto m = milestone();
    const auto& milestones = project->milestones();
    if (std::find(milestones.begin(), milestones.end(), m) == milestones.end())
        setMilestone(MDKMilestone::unassignedMilestone());
    auto r = bugRelease();
    const auto& releases = project->bugReleases();
    if (std::find(releases.begin(), releases.end(), r) == releases.end())
        setBugRelease(project->defaultBugRelease());
}

Ref<MDKArea> MDKBug::area() const
{
    return server() && !VSIsEmptyOid(valueAt(areaOidIndex)) ? server()->areaForOid(valueAt(areaOidIndex)) : nullptr;
}
void MDKBug::setArea(const Ref<MDKArea>& area) { setValueAt(areaOidIndex, area ? area->oid() : Value()); }

Ref<MDKMilestone> MDKBug::bugRelease() const
{
    return server() ? server()->releaseForOid(valueAt(bugReleaseOidIndex)) : MDKMilestone::unassignedMilestone();
}
void MDKBug::setBugRelease(const Ref<MDKMilestone>& r) { setValueAt(bugReleaseOidIndex, r ? r->oid() : Value()); }

Ref<MDKMilestone> MDKBug::milestone() const
{
    return server() ? server()->releaseForOid(valueAt(milestoneOidIndex)) : MDKMilestone::unassignedMilestone();
}
void MDKBug::setMilestone(const Ref<MDKMilestone>& m) { setValueAt(milestoneOidIndex, m ? m->oid() : Value()); }

Ref<MDKPerson> MDKBug::assignedPerson() const
{
    return server() ? server()->personForOid(valueAt(assignedPersonOidIndex)) : MDKPerson::unassignedPerson();
}
void MDKBug::setAssignedPerson(const Ref<MDKPerson>& p) { setValueAt(assignedPersonOidIndex, p ? p->oid() : Value()); }

Ref<MDKPerson> MDKBug::openedByPerson() const
{
    const Value& oid = valueAt(openedByPersonOidIndex);
    return server() && !VSIsEmptyOid(oid) ? server()->personForOid(oid) : nullptr;
}

Ref<MDKStatus> MDKBug::status() const { return server() ? server()->statusForOid(valueAt(statusOidIndex)) : nullptr; }
void MDKBug::setStatus(const Ref<MDKStatus>& s) { setValueAt(statusOidIndex, s ? s->oid() : Value()); }
Ref<MDKPriority> MDKBug::priority() const { return server() ? server()->priorityForOid(valueAt(priorityOidIndex)) : nullptr; }
void MDKBug::setPriority(const Ref<MDKPriority>& p) { setValueAt(priorityOidIndex, p ? p->oid() : Value()); }
Ref<MDKSeverity> MDKBug::severity() const { return server() ? server()->severityForOid(valueAt(severityOidIndex)) : nullptr; }
void MDKBug::setSeverity(const Ref<MDKSeverity>& s) { setValueAt(severityOidIndex, s ? s->oid() : Value()); }

std::string MDKBug::statusString() const
{
    auto s = status();
    std::string name = s ? s->name() : std::string();
    auto paren = name.find('(');
    if (isClosed() && paren != std::string::npos)
        return "Closed " + name.substr(paren);
    return name;
}

int MDKBug::statusType() const
{
    if (isClosed())
        return 3;
    auto s = status();
    return s ? s->statusType() : 0;
}

int MDKBug::originalStatusType() const
{
    if (originalStatusIsClosed_)
        return 3;
    return originalStatus_ ? originalStatus_->statusType() : 0;
}

void MDKBug::cacheOriginalStatus()
{
    originalStatusIsClosed_ = isClosed();
    originalStatus_ = status();
}

std::optional<double> MDKBug::remainingEstimate() const
{
    auto estimate = currentEstimate();
    if (!estimate)
        return std::nullopt;
    double r = *estimate - workDone().value_or(0);
    return r > 0 ? r : 0;
}

void MDKBug::setRemainingEstimate(std::optional<double> hours)
{
    double e = currentEstimate().value_or(0);
    double r = hours && *hours >= 0 ? *hours : e;
    double w = e - r;
    if (w > 0) {
        setWorkDone(w);
        return;
    }
    setCurrentEstimate(e - w);
    setWorkDone(std::nullopt);
}

std::optional<SystemDate> MDKBug::effectiveDueDate() const
{
    if (auto d = dueDate())
        return d;
    auto m = milestone();
    return m ? m->dueDate() : std::nullopt;
}

void MDKBug::setEffectiveDueDate(std::optional<SystemDate> date) { setDueDate(date); }

int MDKBug::recentVotes() const
{
    int v = votes();
    auto* s = server();
    auto reference = s ? s->historicalReferenceDate() : std::nullopt;
    auto added = dateRecordAdded();
    if (!reference || (added && !(*added < *reference)))
        return v;
    auto historical = s->historicalVotesForBug(*this);
    return v - int(historical.value_or(v));
}

std::string MDKBug::bugURLString() const
{
    return caseNumber_ ? "bug:///" + std::to_string(*caseNumber_) : std::string();
}

std::string MDKBug::shortCitation() const { return caseNumber_ ? "#" + std::to_string(*caseNumber_) : std::string(); }

std::string MDKBug::longCitation() const
{
    std::string u = bugURLString();
    if (u.empty())
        u = "Unsaved Bug";
    std::string t = title();
    auto p = project();
    auto s = severity();
    std::string pn = p ? p->name() : std::string(), sn = s ? s->name() : std::string();
    std::string q = sn.empty() ? pn : pn.empty() ? sn : pn + " " + sn;
    if (q.empty())
        return "<" + u + "> (" + t + ")";
    return "<" + u + "> (" + q + ": " + t + ")";
}

void MDKBug::addReferencedCrashIdentifiers(std::set<unsigned long long>& identifiers) const
{
    static const std::regex link("<varocrashsorter:///ticket/([0-9]+)>", std::regex::ECMAScript | std::regex::multiline);
    if (!savedEvents_)
        return;
    for (const auto& event : *savedEvents_) {
        auto* note = dynamic_cast<MDKNote*>(event.get());
        if (!note)
            continue;
        std::string text = note->text();
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            std::string digits = (*it)[1].str();
            if (digits.size() <= 19)
                identifiers.insert(std::stoull(digits));
        }
    }
}

std::vector<unsigned long long> MDKBug::crashIdentifiersForBugs(const std::vector<Ref<MDKBug>>& bugs)
{
    std::set<unsigned long long> ids;
    for (const auto& bug : bugs)
        bug->addReferencedCrashIdentifiers(ids);
    return {ids.begin(), ids.end()};
}

std::string MDKBug::URLForCrashesInBugs(const std::vector<Ref<MDKBug>>& bugs)
{
    auto ids = crashIdentifiersForBugs(bugs);
    if (ids.empty())
        return {};
    std::string list;
    for (auto id : ids) {
        if (!list.empty())
            list += ',';
        list += std::to_string(id);
    }
    return std::string("varocrashsorter:///ticket/").append(list);
}

bool MDKBug::refresh(Error* error)
{
    if (!caseNumber_ || !server())
        return false;
    MDKSQLQuery query;
    query.sql = "REFERENCE_ID = $1";
    query.parameters = {Value((long long)*caseNumber_)};
    return server()->findBugsMatchingSQLQuery(query, nullptr, error);
}

void MDKBug::serverFinishedLoading()
{
    cacheOriginalStatus();
    if (savedEvents_ && !isFetching_)
        startLoadingSavedEvents();
}

} // namespace zk
