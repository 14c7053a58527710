#pragma once
// Tasks travel between plans, and within one plan, as a paste document: an
// XML document "tasks" holding the source scenario's identity and start,
// the resources assigned to the tasks and the tasks themselves. Pasted into
// the scenario they came from, the tasks are duplicated: the copies get new
// identifiers and keep their links to the tasks and resources around them.
// Pasted elsewhere, they are new tasks: their resources are imported
// (merged with top-level resources of the same name), links to tasks that
// were not copied are dropped, and when one plan has real dates and the
// other generic ones the dates move from the one start to the other.

#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <string>
#include <vector>

namespace zk {

class VFXMLCursor;
class ZKResource;
class ZKScenario;

// The paste document of the tasks (with all their subtasks, or only those
// in the set given).
Data xmlDataForTasks(const std::vector<Ref<ZKTask>>& tasks, const ZKTask::TaskSet* includingSubtasks);

// The pasted top tasks, in the target scenario but not yet placed in its
// outline (the caller inserts them where the user pasted). A document that
// cannot be read, or that names tasks or resources it does not hold, gives
// fewer tasks or none (each omission logged); it never changes objects of
// the target other than by adding resources.
std::vector<Ref<ZKTask>> tasksFromXMLData(const Data& data, ZKScenario& intoScenario);

// The source scenario's identity and the top task identifiers the document
// names, without reading it into a scenario.
struct ZKPasteDocumentSummary {
    std::string documentPath;
    std::string scenarioUUID;
    std::vector<int32_t> topTaskIds;
};
std::optional<ZKPasteDocumentSummary> pasteDocumentSummary(const Data& data);

// Reads the task list of a paste document (its identifiers free in the
// scenario): every top task answered, assignments resolved through the
// mapping, prerequisites marked "external" linked to the scenario's tasks
// unless relating to new objects only.
std::vector<Ref<ZKTask>> pastedTasksFromXMLCursor(VFXMLCursor& cursor,
                                                  std::map<int64_t, Ref<ZKResource>>* resourceIDMapping,
                                                  bool relateToNewObjectsOnly, ZKScenario& intoScenario);

} // namespace zk
