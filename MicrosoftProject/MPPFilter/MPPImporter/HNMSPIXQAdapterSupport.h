#pragma once
// Helpers of the path-query adapters of the MPP readers: the reader-kind
// check, the assertions on path shapes, the text forms of MSPDI values, and
// the passing on of a collection reader's error.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQResponder.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MSPXQParser.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The class name of a reader, for assertion texts.
std::string xqReaderClassName(const HNMSPIXQResponder* reader);

// The reader as R; throws std::logic_error("<adapterName>: Incorrect reader
// <class>.") for a reader of another kind.
template <class R>
R* xqCheckedReader(HNMSPIXQResponder* reader, const char* adapterName)
{
    auto* typed = dynamic_cast<R*>(reader);
    if (!typed)
        throw std::logic_error(std::string(adapterName) + ": Incorrect reader " + xqReaderClassName(reader) + ".");
    return typed;
}

// Throws std::logic_error("Unexpected predicate in component ...") when the
// component has a predicate.
void xqAssertNoPredicate(const MSPXQComponent& component);
// Throws std::logic_error("Do not expect more then 1 component in xquery
// ...") for a path of more than one component.
void xqAssertSingleComponent(const std::vector<MSPXQComponent>& components, std::string_view xquery);

// "%d" of the value.
std::string xqDecimal(int64_t value);
// "yyyy-MM-dd'T'HH:mm:ss" in UTC. MPP dates hold the wall-clock reading as
// if it were UTC, so this is the wall-clock text MSPDI writes.
std::string xqDateText(SystemDate date);
// Microseconds as "PT<h>H<mm>M<ss>S".
std::string xqDurationText(int64_t microseconds);
// Seconds as "PT<h>H<m>M<s>S", not zero-padded, truncated to whole seconds
// of a 32-bit count (saturating).
std::string xqMspdiDuration(double seconds);

// Copies a collection reader's error into the caller's place when there is
// both; answers `ok`.
bool xqPassError(bool ok, const std::optional<Error>& found, Error* error);

// The readers as object values, in order.
template <class T>
ValueArray xqObjectValues(const std::vector<Ref<T>>& readers)
{
    ValueArray values;
    values.reserve(readers.size());
    for (const Ref<T>& reader : readers)
        values.push_back(Value(Ref<Object>(reader)));
    return values;
}

} // namespace zk
