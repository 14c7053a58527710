#include "Platform/Foundation/SystemDate.h"

#include <chrono>

namespace zk {

SystemDate SystemDate::now()
{
    using namespace std::chrono;
    auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return fromUnixTime(double(us) / 1e6);
}

} // namespace zk
