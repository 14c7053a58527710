#pragma once
// Copying a task through its plan XML. The copy is read back detached:
// while a ZKTaskCopyReading is alive on the thread, the task readers resolve
// task references (children, prerequisites) only among the copies made under
// it, never among the plan's tasks, and take resources and the default
// schedule type from the scenario of the task copied, which the copies do
// not join.

#include "Model/Plan/ZKTask.h"

#include <cstdint>
#include <map>

namespace zk {

class ZKScenario;

// Writes the task, with its subtree when asked, to its plan XML and reads it
// back into `into`, a new task the caller made: a prototype is marked as one
// before, so that the assignments it reads stay off the resources' lists.
// Answers `into`, detached.
Ref<ZKTask> ZKReadTaskCopy(const ZKTask& original, bool includingSubtasks, const Ref<ZKTask>& into);

class ZKTaskCopyReading {
public:
    explicit ZKTaskCopyReading(ZKScenario* resolvingIn);
    ~ZKTaskCopyReading();
    ZKTaskCopyReading(const ZKTaskCopyReading&) = delete;
    ZKTaskCopyReading& operator=(const ZKTaskCopyReading&) = delete;

    // The copy being read on this thread; none outside a copy.
    static ZKTaskCopyReading* current();

    // The scenario of the task copied; may be none.
    ZKScenario* scenario() const { return scenario_; }
    // The copy standing for the archived identifier; none before it is met.
    Ref<ZKTask> taskForId(int64_t id) const;
    // The same, made (detached, identifier 0) when not met yet.
    Ref<ZKTask> makeTaskForId(int64_t id);
    // Makes the task the copy of the archived identifier.
    void adopt(int64_t id, const Ref<ZKTask>& task);

private:
    ZKScenario* scenario_;
    std::map<int64_t, Ref<ZKTask>> tasks_;
    ZKTaskCopyReading* outer_;
};

} // namespace zk
