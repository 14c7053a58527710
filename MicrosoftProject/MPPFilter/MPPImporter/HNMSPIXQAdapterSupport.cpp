#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

namespace zk {

std::string xqReaderClassName(const HNMSPIXQResponder* reader)
{
    if (!reader)
        return "(null)";
    const char* mangled = typeid(*reader).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (name.rfind("zk::", 0) == 0)
        name.erase(0, 4);
    return name;
}

void xqAssertNoPredicate(const MSPXQComponent& component)
{
    if (component.predicate)
        throw std::logic_error("Unexpected predicate in component \"" + component.name + "\": \"" +
                               *component.predicate + "\".");
}

void xqAssertSingleComponent(const std::vector<MSPXQComponent>& components, std::string_view xquery)
{
    if (components.size() > 1)
        throw std::logic_error("Do not expect more then 1 component in xquery \"" + std::string(xquery) + "\".");
}

std::string xqDecimal(int64_t value)
{
    return std::to_string(value);
}

std::string xqDateText(SystemDate date)
{
    return stringWithDateTime(date);
}

std::string xqDurationText(int64_t microseconds)
{
    return stringWithDurationTimeSpan(microseconds);
}

std::string xqMspdiDuration(double seconds)
{
    return HNMSPIDateTimeUtilities::mppToMspdiDuration(seconds);
}

bool xqPassError(bool ok, const std::optional<Error>& found, Error* error)
{
    if (!ok && error && found)
        *error = *found;
    return ok;
}

} // namespace zk
