#include "DataTypes/TYSortDescriptor.h"

#include "DataTypes/Summaries/TYDecimalAverage.h"
#include "DataTypes/TYPopulation.h"
#include "Platform/Foundation/VFObject.h"

#include <algorithm>
#include <cctype>

namespace zk {
namespace {

template <class T>
int sign(const T& x, const T& y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

// A number for values that stand for one: plain numbers, averages.
bool numberOf(const Value& v, long double& out)
{
    if (v.isNumber()) {
        out = v.doubleValue();
        return true;
    }
    if (auto* average = dynamic_cast<TYDecimalAverage*>(v.objectValue().get())) {
        out = average->average();
        return true;
    }
    return false;
}

} // namespace

int TYCompareValues(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return sign(!a.isNull(), !b.isNull());
    long double x = 0, y = 0;
    if (numberOf(a, x) && numberOf(b, y))
        return sign(x, y);
    if (a.isString() && b.isString())
        return sign(a.stringValue(), b.stringValue());
    if (a.isDate() && b.isDate())
        return sign(a.dateValue().timeIntervalSinceReferenceDate, b.dateValue().timeIntervalSinceReferenceDate);
    if (a.isObject() && b.isObject()) {
        auto* p = dynamic_cast<TYPopulation*>(a.objectValue().get());
        auto* q = dynamic_cast<TYPopulation*>(b.objectValue().get());
        if (p && q)
            return p->compareByFractionFull(q);
    }
    return sign(int(a.type()), int(b.type()));
}

int TYCompareWithSortDescriptors(const VFObject& a, const VFObject& b, const TYSortDescriptors& descriptors)
{
    for (const TYSortDescriptor& descriptor : descriptors) {
        const Value va = a.valueForKey(descriptor.key);
        const Value vb = b.valueForKey(descriptor.key);
        int c = descriptor.comparator ? descriptor.comparator(va, vb) : TYCompareValues(va, vb);
        if (!descriptor.ascending)
            c = -c;
        if (c)
            return c;
    }
    return 0;
}

} // namespace zk
