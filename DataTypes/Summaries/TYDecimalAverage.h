#pragma once
// The value of an average summary: reads as its average, and keeps the total
// and the count of the leaves it was made from, so that a parent's average
// is the mean of all leaves below it rather than the mean of its children's
// means.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>

namespace zk {

class TYDecimalAverage : public Object {
public:
    TYDecimalAverage(long double average, long double total, uint64_t count)
        : average_(average), total_(total), count_(count) {}
    long double average() const { return average_; }
    double doubleValue() const { return double(average_); }
    void getTotal(long double& total, uint64_t& count) const { total = total_, count = count_; }

private:
    long double average_;
    long double total_;
    uint64_t count_;
};

// The total and count of a child value of an average: a plain number gives
// itself and 1, an average its own total and count. False for other values.
bool TYGetTotalAndCount(const Value& value, long double& total, uint64_t& count);

} // namespace zk
