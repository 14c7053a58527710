#pragma once
// What a bug browser needs beyond a bug's stored fields: lists of bug
// numbers typed by the user or carried in bug links, the bug's place in the
// workflow, the workflow actions that change status and assignee together,
// urgency, the closed state, sort comparisons and dates as text. All of it
// works on the bug's own properties and the shared server's statuses and
// people; nothing here is stored. Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class MDKBug;
class MDKPerson;
class MDKStatus;
class UserDefaults;

// Codes of MDKErrorDomain for bug-number lists.
enum MDKBugNumberErrorCode : long {
    MDKBadBugNumberError = 100,
    MDKBugNumberOutOfRangeError = 101,
    MDKNoBugsFoundError = 102,
};

// The workflow place of a bug as it was loaded.
inline constexpr const char* BugFlowReadOnly = "BugFlowReadOnly";
inline constexpr const char* BugFlowPending = "BugFlowPending";
inline constexpr const char* BugFlowOpen = "BugFlowOpen";
inline constexpr const char* BugFlowAcknowledged = "BugFlowAcknowledged";
inline constexpr const char* BugFlowVerify = "BugFlowVerify";
inline constexpr const char* BugFlowResolved = "BugFlowResolved";
inline constexpr const char* BugFlowClosed = "BugFlowClosed";

namespace MDKBugExtras {

// Bug numbers (101 ... 999,999) from text of digits separated by commas,
// blanks and line breaks. A piece out of range is skipped with error 101 left
// in *error; nothing found fails with error 102, a foreign character with 100.
std::optional<std::vector<int64_t>> bugNumbersFromNumbersString(std::string_view text, Error* error);
// Links of the schemes "bug", "mendrick" or the library's identifier.
bool isBugURL(std::string_view url);
// The part of a link that holds the numbers: the query, else the last path
// component, else the host, else everything after the scheme's colon.
std::string bugNumbersStringFromURL(std::string_view url);
std::optional<std::vector<int64_t>> bugNumbersFromURL(std::string_view url, Error* error);

std::string bugFlowState(const MDKBug& bug);

Ref<MDKStatus> smartStatus(const MDKBug& bug);
// Sets the status after moving the assignee and estimates to suit it.
void setSmartStatus(MDKBug& bug, const Ref<MDKStatus>& status);
Ref<MDKPerson> smartAssignedPerson(const MDKBug& bug);
// Assigns the person after moving the status to suit the change of hands.
void setSmartAssignedPerson(MDKBug& bug, const Ref<MDKPerson>& person);

// Pending workflow actions: true while the action waits for the save;
// setting one performs it, clearing it returns to the loaded status.
bool acknowledgingBug(const MDKBug& bug);
void setAcknowledgingBug(MDKBug& bug, bool on);
bool openingBug(const MDKBug& bug);
void setOpeningBug(MDKBug& bug, bool on);
bool verifyingBug(const MDKBug& bug);
void setVerifyingBug(MDKBug& bug, bool on);
bool verifiedAsFixed(const MDKBug& bug);
void setVerifiedAsFixed(MDKBug& bug, bool on);
bool reopening(const MDKBug& bug);
void setReopening(MDKBug& bug, bool on);
bool closing(const MDKBug& bug);
void setClosing(MDKBug& bug, bool on);
bool carryingOutAction(const MDKBug& bug);

bool isFullyClosed(const MDKBug& bug);
std::string fullyClosedLabel(const MDKBug& bug);
bool isBugEditable(const MDKBug& bug);
// Editable, not fixed, and of the first priority or past its due time.
bool isUrgent(const MDKBug& bug, const UserDefaults& defaults, std::optional<SystemDate> now = std::nullopt);
bool isUrgent(const MDKBug& bug);
bool alreadyAssignedToMe(const MDKBug& bug);

// Comparisons for bug lists: -1, 0 or 1.
int browserSeverityCompare(const MDKBug& bug, const MDKBug& other);
int browserStatusCompare(const MDKBug& bug, const MDKBug& other);
int browserOwnerCompare(const MDKBug& bug, const MDKBug& other);
int browserUnviewedCompare(const MDKBug& bug, const MDKBug& other);
// -1 conflicting saved edits, 0 edited here, 1 unviewed, 2 fetching or seen.
int unviewedSortingOrdinal(const MDKBug& bug);

// Medium-style dates without a time; "" when the bug has no such date.
std::string dateOpenedString(const MDKBug& bug);
std::string dateUpdatedString(const MDKBug& bug);

} // namespace MDKBugExtras
} // namespace zk
