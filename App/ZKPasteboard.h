#pragma once
// Copy, paste, drag and drop of tasks and resources. A pasteboard holds the
// same items in several types, best first; the writers fill the types asked
// for, and the readers take the first type they know.
//
// ZKPasteboard is the program's own clipboard store (the window's clipboard
// copies in and out of it); the operations below say which types each kind
// of item reads and writes and what they hold.

#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKResource;
class ZKScenario;

// Task XML: the paste document of the tasks.
extern const char* const ZKTaskXMLPasteboardType;
// A property list: the resource set archive plus "_documentPath".
extern const char* const ZKResourcePasteboardType;
extern const char* const ZKStringPasteboardType;
extern const char* const ZKURLPasteboardType;
extern const char* const ZKRTFPasteboardType;
extern const char* const ZKVCardPasteboardType;

class ZKPasteboard {
public:
    // The types held, in the order they were put.
    const std::vector<std::string>& types() const { return types_; }
    bool hasType(const std::string& type) const { return contents_.count(type) != 0; }
    void clearContents();
    void setData(Data data, const std::string& forType);
    std::optional<Data> dataForType(const std::string& type) const;
    void setString(const std::string& string, const std::string& forType);
    std::optional<std::string> stringForType(const std::string& type) const;

private:
    std::vector<std::string> types_;
    std::map<std::string, Data> contents_;
};

namespace ZKTaskPasteboard {
std::vector<std::string> readablePasteboardTypes();
std::vector<std::string> writablePasteboardTypes();
std::vector<std::string> linkPasteboardTypes();
// Puts the task XML (and, when asked, the URL naming the tasks); true when
// the task XML was written.
bool writeTasks(const std::vector<Ref<ZKTask>>& tasks, const ZKTask::TaskSet* includingSubtasks,
                ZKPasteboard& pasteboard, const std::vector<std::string>& types);
// Puts the titles as linked rich text and the URL naming the tasks; true
// when either was asked for.
bool writeTasksAsLink(const std::vector<Ref<ZKTask>>& tasks, ZKPasteboard& pasteboard,
                      const std::vector<std::string>& types);
// New tasks from the first type known: the pasted tasks of task XML (in the
// scenario, not yet placed), or one task per non-empty line of plain text
// (outside any scenario); none when no type is known.
std::optional<std::vector<Ref<ZKTask>>> readTasksFromPasteboard(const ZKPasteboard& pasteboard,
                                                                ZKScenario& intoScenario);
// The scenario's own tasks that the task XML was copied from; empty for
// tasks copied elsewhere.
std::vector<Ref<ZKTask>> referencesToTasksOnPasteboard(const ZKPasteboard& pasteboard, ZKScenario& inScenario);
} // namespace ZKTaskPasteboard

namespace ZKResourcePasteboard {
std::vector<std::string> readablePasteboardTypes();
std::vector<std::string> writablePasteboardTypes();
// Puts the resource set archive (with the document's path when it has one)
// and, when asked, linked names and the URL; true when the archive or the
// rich text was written.
bool writeResources(const std::vector<Ref<ZKResource>>& resources, ZKPasteboard& pasteboard,
                    const std::vector<std::string>& types);
// The top resources of the archive, unarchived into the scenario (the
// mapping receives archived identifier to new resource), else one new
// resource per non-empty line of plain text; none when no type is known.
std::optional<std::vector<Ref<ZKResource>>> readResourcesFromPasteboard(
    const ZKPasteboard& pasteboard, std::map<int64_t, Ref<ZKResource>>* withResourceMapping, ZKScenario& intoScenario);
// The scenario's own resources the archive was copied from; none when it
// was copied elsewhere.
std::optional<std::vector<Ref<ZKResource>>> referencesToResourcesOnPasteboard(const ZKPasteboard& pasteboard,
                                                                             ZKScenario& inScenario);
} // namespace ZKResourcePasteboard

} // namespace zk
