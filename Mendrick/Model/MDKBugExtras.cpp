#include "Mendrick/Model/MDKBugExtras.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKDateExtensions.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKServer.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UserDefaults.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace zk::MDKBugExtras {

namespace {

constexpr const char* kStringsTable = "Mendrick-iOS";
// The library's own identifier, as a link scheme in lower case.
constexpr std::string_view kLibraryScheme = "com.varoworks.mendrick";
constexpr int64_t kSmallestBugNumber = 101, kLargestBugNumber = 999999;

MDKPerson* me() { return MDKServer::sharedServerIfAny() ? MDKServer::sharedServerIfAny()->loggedInPerson() : nullptr; }
MDKPerson* nobody() { return MDKPerson::unassignedPerson().get(); }

Ref<MDKStatus> named(Ref<MDKStatus> (MDKServer::*status)() const)
{
    return MDKServer::sharedServerIfAny() ? (MDKServer::sharedServerIfAny()->*status)() : nullptr;
}

bool isStatus(const Ref<MDKStatus>& a, const Ref<MDKStatus>& b) { return a.get() == b.get(); }

// Identity, or both absent, or the same record by identifier.
bool equalStatus(const Ref<MDKStatus>& a, const Ref<MDKStatus>& b)
{
    if (a.get() == b.get())
        return true;
    return a && b && a->oid() == b->oid();
}

std::string text(const char* key) { return localizedString(key, kStringsTable); }

Error bugNumberError(long code, const char* description, std::string reason)
{
    Error error(MDKErrorDomain, code, text(description));
    error.userInfo["NSLocalizedFailureReason"] = std::move(reason);
    return error;
}

std::string replacedPlaces(std::string format, std::initializer_list<std::string> values)
{
    std::string out;
    auto value = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == 'd')) {
            if (value != values.end())
                out += *value++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

bool isSeparator(unsigned char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One UTF-8 character starting at the index (for naming a bad character).
std::string characterAt(std::string_view text, size_t index)
{
    size_t end = index + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return std::string(text.substr(index, end - index));
}

std::string mediumDate(std::optional<SystemDate> date)
{
    if (!date)
        return {};
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    if (!format)
        return {};
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zk::Calendar::cachedCalendar().timeZoneName())));
    icu::UnicodeString out;
    format->format(date->unixTime() * 1000.0, out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int localizedCompare(const std::string& a, const std::string& b)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !collator)
        return sign(a.compare(b));
    const UCollationResult result = collator->compareUTF8(a, b, status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

template <class Record>
int baseCompare(const Ref<Record>& a, const Ref<Record>& b)
{
    if (a.get() == b.get())
        return 0;
    if (!a || !b)
        return a ? 1 : -1;
    return a->compare(*b);
}

} // namespace

std::optional<std::vector<int64_t>> bugNumbersFromNumbersString(std::string_view input, Error* error)
{
    for (size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        if (!std::isdigit(c) && !isSeparator(c)) {
            if (error)
                *error = bugNumberError(MDKBadBugNumberError, "Bad Bug Number",
                                        replacedPlaces(text("Invalid character found: '%@'. Expected a list of bug numbers separated by commas."),
                                                       {characterAt(input, i)}));
            return std::nullopt;
        }
    }
    std::vector<int64_t> numbers;
    size_t i = 0;
    while (i < input.size()) {
        while (i < input.size() && isSeparator(static_cast<unsigned char>(input[i])))
            ++i;
        const size_t start = i;
        while (i < input.size() && !isSeparator(static_cast<unsigned char>(input[i])))
            ++i;
        if (start == i)
            continue;
        const std::string_view piece = input.substr(start, i - start);
        // Only digits are left; a very long piece is out of range without
        // being converted.
        int64_t value = 0;
        bool tooLong = piece.size() > 9;
        for (char c : piece.substr(0, tooLong ? 0 : piece.size()))
            value = value * 10 + (c - '0');
        if (!tooLong && value >= kSmallestBugNumber && value <= kLargestBugNumber) {
            numbers.push_back(value);
        } else if (error) {
            *error = bugNumberError(MDKBugNumberOutOfRangeError, "Bug Number Out of Range",
                                    replacedPlaces(text("'%@' is an invalid bug number. Bug numbers must be between %d and %d."),
                                                   {std::string(piece), "100", "1000000"}));
        }
    }
    if (numbers.empty()) {
        if (error)
            *error = bugNumberError(MDKNoBugsFoundError, "No Bugs Found", text("MDK recognized 0 bug numbers from input."));
        return std::nullopt;
    }
    return numbers;
}

bool isBugURL(std::string_view url)
{
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "bug" || scheme == "mendrick" || scheme == kLibraryScheme;
}

std::string bugNumbersStringFromURL(std::string_view url)
{
    const size_t colon = url.find(':');
    const std::string_view specifier = colon == std::string_view::npos ? url : url.substr(colon + 1);
    std::string_view rest = specifier;
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    const size_t question = rest.find('?');
    if (question != std::string_view::npos && question + 1 < rest.size())
        return std::string(rest.substr(question + 1));
    if (question != std::string_view::npos)
        rest = rest.substr(0, question);
    std::string_view host, path = rest;
    if (rest.substr(0, 2) == "//") {
        const size_t slash = rest.find('/', 2);
        host = rest.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
        path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    while (!path.empty() && path.back() == '/' && path.size() > 1)
        path.remove_suffix(1);
    if (!path.empty() && path != "/") {
        const size_t last = path.rfind('/');
        return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
    }
    if (!host.empty())
        return std::string(host);
    return std::string(specifier);
}

std::optional<std::vector<int64_t>> bugNumbersFromURL(std::string_view url, Error* error)
{
    return bugNumbersFromNumbersString(bugNumbersStringFromURL(url), error);
}

std::string bugFlowState(const MDKBug& bug)
{
    const Ref<MDKProject> project = bug.project();
    if (!project || !project->shouldBugsBeEditable())
        return BugFlowReadOnly;
    switch (bug.originalStatusType()) {
    case 1: return BugFlowVerify;
    case 2: return BugFlowResolved;
    case 3: return BugFlowClosed;
    default: break;
    }
    const Ref<MDKStatus> loaded = bug.originalStatus();
    if (isStatus(loaded, named(&MDKServer::openStatus)))
        return BugFlowOpen;
    if (isStatus(loaded, named(&MDKServer::acknowledgedStatus)))
        return BugFlowAcknowledged;
    // The triage and reopened statuses, and any other status of type 0 that
    // a newer database may have: the bug waits for someone to take it.
    return BugFlowPending;
}

Ref<MDKStatus> smartStatus(const MDKBug& bug) { return bug.status(); }

void setSmartStatus(MDKBug& bug, const Ref<MDKStatus>& status)
{
    const Ref<MDKPerson> assignee = bug.assignedPerson();
    const bool unassigned = !assignee || assignee.get() == nobody();
    if (equalStatus(status, named(&MDKServer::verifyStatus)) || equalStatus(status, named(&MDKServer::fixedStatus))) {
        bug.setAssignedPerson(MDKPerson::unassignedPerson());
        bug.setRemainingEstimate(0.0);
    } else if (isStatus(status, named(&MDKServer::openStatus)) || isStatus(status, named(&MDKServer::acknowledgedStatus))) {
        if (unassigned && me())
            bug.setAssignedPerson(Ref<MDKPerson>(me()));
    } else if (isStatus(status, named(&MDKServer::reopenedStatus))) {
        bug.setAssignedPerson(MDKPerson::unassignedPerson());
        bug.setCurrentEstimate(std::nullopt);
    } else if (status && isStatus(status, named(&MDKServer::returnedStatus))) {
        if (unassigned || assignee.get() == me()) {
            const Ref<MDKPerson> reporter = bug.openedByPerson();
            bug.setAssignedPerson(reporter && reporter->isActive() ? reporter : MDKPerson::unassignedPerson());
        }
    }
    bug.setStatus(status);
}

Ref<MDKPerson> smartAssignedPerson(const MDKBug& bug) { return bug.assignedPerson(); }

void setSmartAssignedPerson(MDKBug& bug, const Ref<MDKPerson>& person)
{
    const Ref<MDKStatus> status = bug.status();
    if (person && person.get() == me()) {
        if (status && isStatus(status, named(&MDKServer::triageStatus)))
            bug.setStatus(named(&MDKServer::acknowledgedStatus));
    } else if (me() && bug.assignedPerson().get() == me()) {
        if (status && (isStatus(status, named(&MDKServer::acknowledgedStatus)) || isStatus(status, named(&MDKServer::openStatus))))
            bug.setStatus(named(&MDKServer::triageStatus));
    }
    bug.setAssignedPerson(person);
}

namespace {

void restoreLoadedStatus(MDKBug& bug) { bug.setStatus(bug.originalStatus()); }

bool isNewly(const MDKBug& bug, Ref<MDKStatus> (MDKServer::*status)() const)
{
    const Ref<MDKStatus> wanted = named(status);
    return wanted && isStatus(bug.status(), wanted) && !isStatus(bug.status(), bug.originalStatus());
}

} // namespace

bool acknowledgingBug(const MDKBug& bug) { return isNewly(bug, &MDKServer::acknowledgedStatus); }

void setAcknowledgingBug(MDKBug& bug, bool on)
{
    if (on)
        setSmartStatus(bug, named(&MDKServer::acknowledgedStatus));
    else
        restoreLoadedStatus(bug);
}

bool openingBug(const MDKBug& bug) { return isNewly(bug, &MDKServer::openStatus); }

void setOpeningBug(MDKBug& bug, bool on)
{
    if (!on)
        return restoreLoadedStatus(bug);
    bug.setAssignedPerson(MDKPerson::unassignedPerson());
    setSmartStatus(bug, named(&MDKServer::openStatus));
}

bool verifyingBug(const MDKBug& bug) { return bug.originalStatusType() != 1 && bug.statusType() == 1; }

void setVerifyingBug(MDKBug& bug, bool on)
{
    if (on)
        setSmartStatus(bug, named(&MDKServer::verifyStatus));
    else
        restoreLoadedStatus(bug);
}

bool verifiedAsFixed(const MDKBug& bug)
{
    const Ref<MDKStatus> fixed = named(&MDKServer::fixedStatus);
    return bug.originalStatusType() == 1 && fixed && isStatus(bug.status(), fixed);
}

void setVerifiedAsFixed(MDKBug& bug, bool on)
{
    if (on)
        setSmartStatus(bug, named(&MDKServer::fixedStatus));
    else
        restoreLoadedStatus(bug);
}

bool reopening(const MDKBug& bug) { return bug.originalStatusType() != 0 && bug.statusType() == 0; }

void setReopening(MDKBug& bug, bool on)
{
    if (on) {
        bug.setIsClosed(false);
        setSmartStatus(bug, named(&MDKServer::reopenedStatus));
    } else {
        bug.setIsClosed(bug.originalStatusType() == 3);
        restoreLoadedStatus(bug);
    }
}

bool closing(const MDKBug& bug) { return bug.originalStatusType() != 3 && bug.statusType() == 3; }

void setClosing(MDKBug& bug, bool on) { bug.setIsClosed(on); }

bool carryingOutAction(const MDKBug& bug) { return bug.originalStatusType() != bug.statusType(); }

bool isFullyClosed(const MDKBug& bug) { return bug.isClosed() && bug.originalStatusType() == 3; }

std::string fullyClosedLabel(const MDKBug& bug)
{
    if (!isFullyClosed(bug))
        return {};
    const Ref<MDKStatus> status = bug.status();
    return replacedPlaces(text("CLOSED: %@"), {status ? status->name() : std::string()});
}

bool isBugEditable(const MDKBug& bug) { return bug.areBugFieldsEditable(); }

bool isUrgent(const MDKBug& bug, const UserDefaults& defaults, std::optional<SystemDate> now)
{
    if (!isBugEditable(bug))
        return false;
    const Ref<MDKStatus> status = bug.status();
    if (status && status->name() == "Fixed")
        return false;
    const Ref<MDKPriority> priority = bug.priority();
    if (priority && priority->ordinal() == 1)
        return true;
    const std::optional<SystemDate> due = bug.effectiveDueDate();
    if (!due)
        return false;
    const SystemDate dueMoment = MDKDate::dateWithDefaultDueTime(*due, defaults);
    return dueMoment < now.value_or(SystemDate::now());
}

bool isUrgent(const MDKBug& bug)
{
    return isUrgent(bug, MDKServer::sharedServerIfAny() ? MDKServer::sharedServerIfAny()->defaults() : UserDefaults::standardUserDefaults());
}

bool alreadyAssignedToMe(const MDKBug& bug) { return me() && bug.assignedPerson().get() == me(); }

int browserSeverityCompare(const MDKBug& bug, const MDKBug& other) { return baseCompare(bug.severity(), other.severity()); }

int browserStatusCompare(const MDKBug& bug, const MDKBug& other)
{
    if (alreadyAssignedToMe(bug) && alreadyAssignedToMe(other)) {
        const Ref<MDKStatus> open = named(&MDKServer::openStatus);
        const bool thisOpen = open && isStatus(bug.status(), open);
        const bool otherOpen = open && isStatus(other.status(), open);
        if (thisOpen && otherOpen)
            return 0;
        if (thisOpen != otherOpen)
            return thisOpen ? -1 : 1;
    }
    return baseCompare(bug.status(), other.status());
}

int browserOwnerCompare(const MDKBug& bug, const MDKBug& other)
{
    const Ref<MDKPerson> a = bug.assignedPerson(), b = other.assignedPerson();
    if (a.get() == b.get())
        return 0;
    MDKPerson* const mine = me();
    const auto isNobody = [](const Ref<MDKPerson>& p) { return !p || p.get() == nobody(); };
    if ((mine && a.get() == mine) || isNobody(b))
        return -1;
    if ((mine && b.get() == mine) || isNobody(a))
        return 1;
    return localizedCompare(a->name(), b->name());
}

int browserUnviewedCompare(const MDKBug& bug, const MDKBug& other) { return browserStatusCompare(bug, other); }

int unviewedSortingOrdinal(const MDKBug& bug)
{
    if (bug.isFetching())
        return 2;
    if (bug.hasConflictingSavedEdits())
        return -1;
    if (bug.isEdited())
        return 0;
    if (bug.isUnviewed())
        return 1;
    return 2;
}

std::string dateOpenedString(const MDKBug& bug) { return mediumDate(bug.dateOpened()); }

std::string dateUpdatedString(const MDKBug& bug) { return mediumDate(bug.dateUpdated()); }

} // namespace zk::MDKBugExtras
