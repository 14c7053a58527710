#pragma once
// A task copied through its plan XML is read back detached: while a
// ZKTaskCopyReading is alive on the thread, the task readers resolve task
// references (children, prerequisites) only among the copies made under it,
// never among the plan's tasks, and take resources and the default schedule
// type from the scenario of the task copied, which the copies do not join.

#include "Model/Plan/ZKTask.h"

#include <cstdint>
#include <map>

namespace zk {

class ZKScenario;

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

private:
    ZKScenario* scenario_;
    std::map<int64_t, Ref<ZKTask>> tasks_;
    ZKTaskCopyReading* outer_;
};

} // namespace zk
