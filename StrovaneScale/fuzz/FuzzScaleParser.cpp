// libFuzzer target: reads arbitrary text as a scale statement (into a scale
// and without one), as a distance with and without default units, as an
// expression and as a number with a unit word, then formats the scale that
// resulted.

#include "StrovaneScale/DTScale.h"
#include "StrovaneScale/ScaleParser.h"

#include "Platform/Foundation/Diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        setLogSink([](LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Ref<DTScale> scale = make<DTScale>();
    if (scale->setScaleString(text, false, nullptr)) {
        (void)scale->nonLocalizedScaleString();
        (void)scale->enabledScaleString();
        (void)scale->unitStringForValue(123.456, true);
        (void)scale->paperUnitStringForValue(-7.5, false);
    }
    (void)DTScale::validateScaleString(text);
    double value = 0;
    uint64_t units = DistanceUnitFeet;
    (void)DTDistanceParse(&value, &units, text);
    (void)DTDistanceParse(&value, nullptr, text);
    (void)DTExpressionParse(&value, text);
    size_t location = 0;
    DTScale::getUnitsAndNumberFromScanner(text, location, &units, &value);
    return 0;
}
