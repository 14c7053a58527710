#pragma once
// The task filter of a calendar sync action as stored with the plan:
// "filterID" names one of the plan's filters, or, with "predicate" and
// "customFilterID", a filter of the action's own.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

namespace zk {

class ZKFilter;
class ZKProject;

void writeTaskFilterSettings(ValueDictionary& list, const Ref<ZKFilter>& taskFilter, const Ref<ZKFilter>& customFilter);
// A predicate that does not parse leaves no filter (with a log line).
void readTaskFilterSettings(const ValueDictionary& list, ZKProject* project, Ref<ZKFilter>& taskFilter,
                            Ref<ZKFilter>& customFilter);

} // namespace zk
