#pragma once
// An ordered set of differences that belong together: the changes recorded
// by a difference engine between two marks, with who made them and when.
// `date` is when the changes were made (moved forward when local changes are
// exchanged); `timestamp` is when they entered the shared history.

#include "Platform/DifferenceEngine/VDDifference.h"
#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

class VDChangeSet : public Object {
public:
    VDChangeSet() = default;
    explicit VDChangeSet(std::vector<Ref<VDDifference>> differences) : differences_(std::move(differences)) {}

    const std::vector<Ref<VDDifference>>& differences() const { return differences_; }
    bool isEmpty() const { return differences_.empty(); }
    // Whether any difference names that object.
    bool containsDifferencesForId(int64_t objectId) const;
    void addDifference(Ref<VDDifference> difference);
    void addDifferences(const std::vector<Ref<VDDifference>>& differences);

    const std::optional<std::string>& user() const { return user_; }
    const std::optional<SystemDate>& date() const { return date_; }
    const std::optional<SystemDate>& timestamp() const { return timestamp_; }
    void setUser(std::optional<std::string> user) { user_ = std::move(user); }
    void setDate(std::optional<SystemDate> date) { date_ = date; }
    void setTimestamp(std::optional<SystemDate> timestamp) { timestamp_ = timestamp; }
    // Sets user and date; the timestamp follows the date.
    void setUser(std::optional<std::string> user, SystemDate andDate);
    // Gives a set without a date the date; the timestamp becomes the date.
    void stampWithDate(SystemDate date);

    // Orders by date (a set without one first): negative, 0 or positive.
    int compareDate(const VDChangeSet& other) const;

    // Undoes the differences on the engine's objects, last first.
    void rollbackWithEngine(VDDifferenceEngine& engine) const;

    // The name given to change sets recorded from now on (none at start).
    static const std::optional<std::string>& currentUserName();
    static void setCurrentUserName(std::optional<std::string> name);

private:
    std::vector<Ref<VDDifference>> differences_;
    std::optional<std::string> user_;
    std::optional<SystemDate> date_;
    std::optional<SystemDate> timestamp_;
};

} // namespace zk
