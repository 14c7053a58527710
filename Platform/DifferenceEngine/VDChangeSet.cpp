#include "Platform/DifferenceEngine/VDChangeSet.h"

#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

#include <algorithm>

namespace zk {

namespace {

std::optional<std::string>& userName()
{
    static std::optional<std::string> name;
    return name;
}

} // namespace

bool VDChangeSet::containsDifferencesForId(int64_t objectId) const
{
    return std::any_of(differences_.begin(), differences_.end(),
                       [objectId](const Ref<VDDifference>& d) { return d->objectId() == objectId; });
}

void VDChangeSet::addDifference(Ref<VDDifference> difference)
{
    if (difference)
        differences_.push_back(std::move(difference));
}

void VDChangeSet::addDifferences(const std::vector<Ref<VDDifference>>& differences)
{
    for (const Ref<VDDifference>& d : differences)
        addDifference(d);
}

void VDChangeSet::setUser(std::optional<std::string> user, SystemDate andDate)
{
    user_ = std::move(user);
    date_ = andDate;
    timestamp_ = andDate;
}

void VDChangeSet::stampWithDate(SystemDate date)
{
    if (!date_)
        date_ = date;
    timestamp_ = date_;
}

int VDChangeSet::compareDate(const VDChangeSet& other) const
{
    if (date_ == other.date_)
        return 0;
    return date_ < other.date_ ? -1 : 1;
}

void VDChangeSet::rollbackWithEngine(VDDifferenceEngine& engine) const
{
    for (auto it = differences_.rbegin(); it != differences_.rend(); ++it)
        (*it)->prepareToRollbackWithEngine(engine);
    for (auto it = differences_.rbegin(); it != differences_.rend(); ++it)
        (*it)->rollbackWithEngine(engine);
}

const std::optional<std::string>& VDChangeSet::currentUserName()
{
    return userName();
}

void VDChangeSet::setCurrentUserName(std::optional<std::string> name)
{
    userName() = std::move(name);
}

} // namespace zk
