#pragma once
// A saved filter of the task or resource outline: a predicate with a name.
// The project keeps its filters in a dictionary under their identifiers and
// writes them with the plan; a window holds the filter in force.
//
// Main thread only.

#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/VFObject.h"

#include <string>

namespace zk {

class ZKFilter : public VFObject {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    // A filter with a new unique XML identifier, named with that identifier,
    // without predicate, not flat.
    ZKFilter();
    // A new filter holding the predicate (null for no condition).
    static Ref<ZKFilter> filterWithPredicate(Ref<Predicate> predicate);

    const std::string& filterId() const { return filterId_; }
    void setFilterId(std::string filterId);
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const Ref<Predicate>& predicate() const { return predicate_; }
    void setPredicate(Ref<Predicate> predicate);
    // When set, the filtered outline lists the matching leaves flat, without
    // their groups.
    bool displayFlatLeaves() const { return displayFlatLeaves_; }
    void setDisplayFlatLeaves(bool displayFlatLeaves);

    // -1, 0 or 1: the names in byte order (case-sensitive, no locale).
    int compareName(const ZKFilter& other) const;

    ValueDictionary debugDictionary() const override;

private:
    std::string filterId_;
    std::string name_;
    Ref<Predicate> predicate_;
    bool displayFlatLeaves_ = false;
};

} // namespace zk
