// Reads arbitrary bytes as predicate text. Whatever reads must write a text
// that reads back to an equal predicate, and must evaluate over a small
// object without fault.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Predicate.h"

#include <cstdlib>
#include <string_view>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    Error error;
    Ref<Predicate> predicate = Predicate::predicateWithFormat(text, {"title", 1.5}, &error);
    if (!predicate) {
        if (!error.isSet())
            std::abort();
        return 0;
    }
    std::string format = predicate->predicateFormat();
    Ref<Predicate> again = Predicate::predicateWithFormat(format, &error);
    if (!again || !(*again == *predicate) || again->predicateFormat() != format)
        std::abort();

    static const ValueDictionary object{
        {"title", "Design review"},
        {"effort", 36000},
        {"completed", 0.5},
        {"startDate", SystemDate(864000)},
        {"tags", ValueArray{"red", "blue"}},
        {"assignedResources", ValueArray{Value(ValueDictionary{{"name", "Åsa"}})}},
    };
    (void)predicate->evaluateWithObject(object);
    return 0;
}
