#include "Platform/Foundation/Formatter.h"

namespace zk {

std::string Formatter::editingStringForObjectValue(const Value& value) const
{
    return stringForObjectValue(value);
}

} // namespace zk
