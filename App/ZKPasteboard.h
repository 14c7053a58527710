#pragma once
// Copy, paste, drag and drop of tasks and resources. A pasteboard holds the
// same items in several types, best first; the writers fill the types asked
// for, and the readers take the first type they know. The pasteboard itself
// is the outline layer's TYPasteboard (in memory for tests and the program
// without a window, the system clipboard behind it in the window layer);
// the operations below say which types each kind of item reads and writes
// and what they hold.

#include "DataTypes/TYPasteboard.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class AddressBookRecord;
class ZKResource;
class ZKScenario;

// Task XML: the paste document of the tasks.
extern const char* const ZKTaskXMLPasteboardType;
// A property list: the resource set archive plus "_documentPath".
extern const char* const ZKResourcePasteboardType;
// Property lists of arrays of address-book card identifiers: persons, and
// groups under either of the two names in use.
extern const char* const ZKABPeopleUIDsPasteboardType;
extern const char* const ZKABGroupUIDsPasteboardType;
extern const char* const ZKABGroupsUIDsPasteboardType;

namespace ZKTaskPasteboard {
std::vector<std::string> readablePasteboardTypes();
std::vector<std::string> writablePasteboardTypes();
std::vector<std::string> linkPasteboardTypes();
std::string nativePasteboardType();
// Puts the task XML (and, when asked, the URL naming the tasks); true when
// the task XML was written.
bool writeTasks(const std::vector<Ref<ZKTask>>& tasks, const ZKTask::TaskSet* includingSubtasks,
                TYPasteboard& pasteboard, const std::vector<std::string>& types);
// Puts the titles as linked rich text and the URL naming the tasks; true
// when either was asked for.
bool writeTasksAsLink(const std::vector<Ref<ZKTask>>& tasks, TYPasteboard& pasteboard,
                      const std::vector<std::string>& types);
// New tasks from the first type known: the pasted tasks of task XML (in the
// scenario, not yet placed), or one task per non-empty line of plain text
// (outside any scenario); none when no type is known.
std::optional<std::vector<Ref<ZKTask>>> readTasksFromPasteboard(const TYPasteboard& pasteboard,
                                                                ZKScenario& intoScenario);
// The scenario's own tasks that the task XML was copied from; empty for
// tasks copied elsewhere.
std::vector<Ref<ZKTask>> referencesToTasksOnPasteboard(const TYPasteboard& pasteboard, ZKScenario& inScenario);
} // namespace ZKTaskPasteboard

namespace ZKResourcePasteboard {
std::vector<std::string> readablePasteboardTypes();
std::vector<std::string> writablePasteboardTypes();
std::vector<std::string> linkPasteboardTypes();
std::string nativePasteboardType();
// Puts the resource set archive (with the document's path when it has one)
// and, when asked, linked names, the URL and the resources as contact
// cards; true when the archive or the rich text was written.
bool writeResources(const std::vector<Ref<ZKResource>>& resources, TYPasteboard& pasteboard,
                    const std::vector<std::string>& types);
// Resources from the first type known, in this order: the top resources of
// the archive, unarchived into the scenario (the mapping receives archived
// identifier to new resource); the resources of address-book groups, then
// of persons, named by identifier; the resources of contact cards; one new
// resource per non-empty line of plain text. Resources made from cards or
// lines are not yet in the scenario. None when no type is known or its
// contents cannot be read.
std::optional<std::vector<Ref<ZKResource>>> readResourcesFromPasteboard(
    const TYPasteboard& pasteboard, std::map<int64_t, Ref<ZKResource>>* withResourceMapping, ZKScenario& intoScenario);
// The resource linked to the address-book card: the one under the
// scenario's root already linked to it, else a new resource (not yet in the
// scenario) that takes its values from the card.
Ref<ZKResource> makeResourceFromAddressBookRecord(const Ref<AddressBookRecord>& record, ZKScenario& inScenario);
// The scenario's own resources the archive was copied from; none when it
// was copied elsewhere.
std::optional<std::vector<Ref<ZKResource>>> referencesToResourcesOnPasteboard(const TYPasteboard& pasteboard,
                                                                             ZKScenario& inScenario);
} // namespace ZKResourcePasteboard

} // namespace zk
