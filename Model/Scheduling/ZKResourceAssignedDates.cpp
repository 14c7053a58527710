#include "Model/Plan/ZKResource.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/AssignedDates.h"

namespace zk {

struct ZKResource::AssignedDatesState {
    Ref<AssignedDates> assignedDates = make<AssignedDates>();
    Ref<AssignedDates> leveling;
};

const Ref<AssignedDates>& ZKResource::assignedDates() const
{
    if (!assignedDatesState_)
        assignedDatesState_ = std::make_shared<AssignedDatesState>();
    return assignedDatesState_->assignedDates;
}

void ZKResource::topDownSetupAssignedDates()
{
    const Ref<AssignedDates>& index = assignedDates();
    for (const auto& assignment : assignments())
        index->addAssignment(assignment);
    if (const auto& items = children()) {
        for (const auto& item : *items) {
            if (auto* child = dynamic_cast<ZKResource*>(item.get()))
                child->topDownSetupAssignedDates();
        }
    }
}

void ZKResource::assignmentTaskWillChangeDates(const Ref<ZKAssignment>& assignment)
{
    assignedDates()->assignmentTaskDatesWillChange(assignment);
    if (hasLevelingAssignedDates())
        childResourceAssignmentTaskWillChangeDates(assignment);
}

void ZKResource::childResourceAssignmentTaskWillChangeDates(const Ref<ZKAssignment>& assignment)
{
    // Climbs to the root, passing ancestors that have no levelling copy.
    for (ZKResource* resource = this; resource;) {
        if (resource->hasLevelingAssignedDates())
            resource->assignedDatesState_->leveling->assignmentTaskDatesWillChange(assignment);
        Ref<ZKResource> parent = resource->parentResource();
        resource = parent.get();
    }
}

const Ref<AssignedDates>& ZKResource::levelingAssignedDates()
{
    assignedDates();
    if (!assignedDatesState_->leveling) {
        Ref<AssignedDates> copy = make<AssignedDates>(assignedDatesState_->assignedDates->allExternalAssignments());
        copy->skipDowntimeInSchedule(schedule());
        assignedDatesState_->leveling = std::move(copy);
    }
    return assignedDatesState_->leveling;
}

bool ZKResource::hasLevelingAssignedDates() const
{
    return assignedDatesState_ && assignedDatesState_->leveling;
}

void ZKResource::discardLevelingAssignedDates()
{
    if (assignedDatesState_)
        assignedDatesState_->leveling = nullptr;
}

} // namespace zk
