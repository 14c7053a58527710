#pragma once
// Units of a resource as shown and edited: the units (1.0 is 100 %), the
// capacity they are a part of (0: none) and whether they read as a
// percentage. Immutable, so a copy is the same object.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

namespace zk {

class ZKAssignedUnitsValue : public Object {
public:
    ZKAssignedUnitsValue(double units, double ofTotal, bool asPercentage)
        : units_(units), total_(ofTotal), asPercentage_(asPercentage)
    {
    }
    static Ref<ZKAssignedUnitsValue> valueWithUnits(double units, double ofTotal, bool asPercentage)
    {
        return make<ZKAssignedUnitsValue>(units, ofTotal, asPercentage);
    }

    // Number values holding the 64-bit floats.
    Value units() const { return Value(units_); }
    Value total() const { return Value(total_); }
    double unitsValue() const { return units_; }
    double totalValue() const { return total_; }
    bool hasTotal() const { return total_ != 0; }
    bool asPercentage() const { return asPercentage_; }

    Ref<ZKAssignedUnitsValue> copy() const
    {
        return Ref<ZKAssignedUnitsValue>(const_cast<ZKAssignedUnitsValue*>(this));
    }
    // By units only: -1 when this value holds fewer.
    int compare(const ZKAssignedUnitsValue& other) const;
    // Units, total and the percentage choice all equal.
    bool isEqual(const ZKAssignedUnitsValue& other) const;

private:
    double units_;
    double total_;
    bool asPercentage_;
};

} // namespace zk
