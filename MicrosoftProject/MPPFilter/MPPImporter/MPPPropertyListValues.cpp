#include "MicrosoftProject/MPPFilter/MPPImporter/MPPPropertyListValues.h"

#include <deque>
#include <mutex>
#include <string>

namespace zk {

std::vector<int32_t> mppNumberRuns(std::initializer_list<std::pair<int32_t, int32_t>> runs)
{
    std::vector<int32_t> numbers;
    for (auto [first, last] : runs)
        for (int32_t n = first; n <= last; ++n)
            numbers.push_back(n);
    return numbers;
}

std::vector<int32_t> mppNumberSteps(int32_t first, int32_t step, int32_t count)
{
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < count; ++i)
        numbers.push_back(first + i * step);
    return numbers;
}

std::vector<MPPCustomFieldRecord> mppCustomFieldRecords(std::string_view prefix, const std::vector<int32_t>& properties)
{
    // The records point into this pool, whose elements never move; lists of
    // different versions may be built on different threads.
    static std::mutex lock;
    static std::deque<std::string> names;
    std::lock_guard guard(lock);
    std::vector<MPPCustomFieldRecord> records;
    for (size_t i = 0; i < properties.size(); ++i) {
        names.push_back(std::string(prefix) + std::to_string(i + 1));
        records.push_back({properties[i], names.back().c_str()});
    }
    return records;
}

void MPPPropertyListWithValues::taskFlagMask(uint8_t* mask) const
{
    std::copy(values_.taskFlagMask.begin(), values_.taskFlagMask.end(), mask);
}

} // namespace zk
