#pragma once
// A one-dimensional extent: a location and a length (the end is location +
// length). Every horizontal and vertical span of a Gantt row is one.

#include <algorithm>

namespace zk {

struct VFExtent {
    double location = 0;
    double length = 0;

    double end() const { return location + length; }
    double mid() const { return location + length / 2; }
    bool contains(double x) const { return x >= location && x <= end(); }

    // The extent between two positions, whichever comes first.
    static VFExtent between(double a, double b) { return {std::min(a, b), a > b ? a - b : b - a}; }
    // From the smaller start to the larger end.
    VFExtent unionWith(const VFExtent& o) const { return between(std::min(location, o.location), std::max(end(), o.end())); }
    // The common part; (0, 0) when the two do not overlap.
    VFExtent intersection(const VFExtent& o) const
    {
        double a = std::max(location, o.location), b = std::min(end(), o.end());
        return b < a ? VFExtent{} : VFExtent{a, b - a};
    }
    // Shrunk by d at both ends; an extent shorter than 2d becomes length 0
    // at its middle. A negative d widens.
    VFExtent insetBy(double d) const
    {
        if (length < 2 * d)
            return {mid(), 0};
        return {location + d, length - 2 * d};
    }

    friend bool operator==(const VFExtent&, const VFExtent&) = default;
};

} // namespace zk
