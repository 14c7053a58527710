// ZKScenario: the issues of all its tasks.

#include "Model/Plan/ZKScenario.h"

namespace zk {

std::vector<Ref<ZKIssue>> ZKScenario::allIssues() const
{
    std::vector<Ref<ZKIssue>> issues;
    if (rootTask_)
        rootTask_->addIssuesToArray(issues);
    return issues;
}

} // namespace zk
