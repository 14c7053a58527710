#pragma once
// A self-contained copy of everything that schedules a scenario, taken on
// the thread that owns the scenario (the main thread) and read afterwards by
// any number of threads at once: the project's scheduling settings, the
// scenario's anchor and schedule, the resource tree with schedules, the task
// tree with every stored value the engine reads, the dependency links and
// the assignments. Nothing in it points back into the live plan.
//
// newCopy() builds a private project and scenario from it. Each copy
// belongs to the thread that made it and shares no mutable state with the
// live plan or with other copies: it has no document, no undo manager and
// no placeholder, and keeps the object identifiers of the plan it came
// from, so results of a copy can be matched to the live plan's tasks.
//
// Plain records rather than the plan's XML form: a copy needs no parsing.

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"

#include <cstddef>
#include <memory>

namespace zk {

// A private copy made from a snapshot: the scenario holds its project only
// weakly, so the copy keeps both.
struct ZKScenarioCopy {
    Ref<ZKProject> project;
    Ref<ZKScenario> scenario;
};

class ZKScenarioSnapshot : public RefCounted {
public:
    // Reads the scenario as it stands; the scenario must belong to a
    // project. Main thread (or the scenario's one thread).
    explicit ZKScenarioSnapshot(const ZKScenario& scenario);
    ~ZKScenarioSnapshot() override;

    // A new project and scenario built from the snapshot, not yet
    // rescheduled (its tasks are queued for the scenario's pass). Any
    // thread; the copy is that thread's alone.
    ZKScenarioCopy newCopy() const;

    // The number of tasks taken, the root task left out.
    size_t taskCount() const;

    struct Contents;
    struct TaskRecord;

private:
    // The stored fields of a task are read and written directly (the
    // snapshot is the task's friend), so a copy gets them without the side
    // effects of the setters.
    static TaskRecord taskRecord(const ZKTask& task, ptrdiff_t parent);
    static void recordTask(const ZKTask& task, ptrdiff_t parent, Contents& contents);
    static Ref<ZKTask> taskFromRecord(const TaskRecord& record);
    // A split task orders its chunks by date on every insertion; the flag
    // goes on once all chunks are in, in their stored order.
    static void markSplitTask(ZKTask& task);

    std::unique_ptr<const Contents> contents_;
};

} // namespace zk
