#include "Model/Plan/ZKFilter.h"

#include "Platform/Foundation/XMLIdentifier.h"

namespace zk {

const PropertyTable& ZKFilter::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKFilter>("ZKFilter", &VFObject::classPropertyTable())
            .property("filterId", &ZKFilter::filterId, &ZKFilter::setFilterId)
            .property("name", &ZKFilter::name, &ZKFilter::setName)
            .property("displayFlatLeaves", &ZKFilter::displayFlatLeaves, &ZKFilter::setDisplayFlatLeaves)
            .build();
    return table;
}

ZKFilter::ZKFilter() : filterId_(VFXMLCreateID()), name_(filterId_) {}

Ref<ZKFilter> ZKFilter::filterWithPredicate(Ref<Predicate> predicate)
{
    Ref<ZKFilter> filter = make<ZKFilter>();
    filter->setPredicate(std::move(predicate));
    return filter;
}

void ZKFilter::setFilterId(std::string filterId)
{
    if (filterId == filterId_)
        return;
    willChangeValueForKey("filterId");
    filterId_ = std::move(filterId);
    didChangeValueForKey("filterId");
}

void ZKFilter::setName(std::string name)
{
    if (name == name_)
        return;
    willChangeValueForKey("name");
    name_ = std::move(name);
    didChangeValueForKey("name");
}

void ZKFilter::setPredicate(Ref<Predicate> predicate)
{
    if (predicate == predicate_)
        return;
    willChangeValueForKey("predicate");
    predicate_ = std::move(predicate);
    didChangeValueForKey("predicate");
}

void ZKFilter::setDisplayFlatLeaves(bool displayFlatLeaves)
{
    if (displayFlatLeaves == displayFlatLeaves_)
        return;
    willChangeValueForKey("displayFlatLeaves");
    displayFlatLeaves_ = displayFlatLeaves;
    didChangeValueForKey("displayFlatLeaves");
}

int ZKFilter::compareName(const ZKFilter& other) const
{
    int order = name_.compare(other.name_);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

ValueDictionary ZKFilter::debugDictionary() const
{
    ValueDictionary dictionary = VFObject::debugDictionary();
    dictionary["filterId"] = filterId_;
    dictionary["name"] = name_;
    if (predicate_)
        dictionary["predicate"] = predicate_->predicateFormat();
    setDebugValue(dictionary, "displayFlatLeaves", displayFlatLeaves_, false);
    return dictionary;
}

} // namespace zk
