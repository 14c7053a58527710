#pragma once
// Why a task is scheduled where it is: every limit that bears on its
// position in the direction it is scheduled (project date, parent group,
// lock, constraint date, dependencies, tasks keeping its resources busy),
// each with its date, the task or resource responsible and a short HTML
// description. Computed on demand from the task's current values; nothing
// is stored. Main thread only.

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

class ZKDateTime;
class ZKResource;
class ZKTask;

class ZKTaskConstraint : public Object {
public:
    enum ConstraintType : int32_t {
        ProjectDateConstraint = 0,
        ParentGroupConstraint = 1,
        LockedDateConstraint = 2,
        ConstraintDateConstraint = 3,
        DependencyConstraint = 4,
        ResourceConstraint = 5,
    };

    ZKTaskConstraint(int32_t type, const Ref<ZKTask>& onTask, const Ref<ZKDateTime>& date);
    ~ZKTaskConstraint() override;
    static Ref<ZKTaskConstraint> constraintWithType(int32_t type, const Ref<ZKTask>& onTask,
                                                    const Ref<ZKDateTime>& date);

    // The constraints on an as-soon-as-possible task, latest date (most
    // binding) first; on an as-late-as-possible task, earliest first. An
    // entry whose cause has no date counts as the earliest.
    static std::vector<Ref<ZKTaskConstraint>> constraintsActingOnTask(const Ref<ZKTask>& task);

    int32_t type() const { return type_; }
    const Ref<ZKTask>& task() const { return task_; }
    const Ref<ZKDateTime>& constraint() const { return constraint_; }
    const Ref<ZKResource>& involvedResource() const { return involvedResource_; }
    void setInvolvedResource(Ref<ZKResource> resource);
    const Ref<ZKTask>& involvedTask() const { return involvedTask_; }
    void setInvolvedTask(Ref<ZKTask> task);

    // The order of the two dates: negative, zero or positive.
    int compare(const ZKTaskConstraint& other) const;
    // A short HTML fragment ("Locked start date: <span ...>date</span>");
    // titles and names in it are escaped.
    std::string description() const;

private:
    static std::vector<Ref<ZKTaskConstraint>> constraintsActingOnASAPTask(const Ref<ZKTask>& task);
    static std::vector<Ref<ZKTaskConstraint>> constraintsActingOnALAPTask(const Ref<ZKTask>& task);
    std::string describe(bool asLateAsPossible) const;

    int32_t type_;
    Ref<ZKTask> task_;
    Ref<ZKDateTime> constraint_;
    Ref<ZKResource> involvedResource_;
    Ref<ZKTask> involvedTask_;
};

} // namespace zk
