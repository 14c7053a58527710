#include "Ravlet/Runtime/ClassMembers.h"

namespace zk::Ravlet {

void ClassMembers::merge(const ClassMembers& other)
{
    properties.insert(properties.end(), other.properties.begin(), other.properties.end());
    derivedProperties.insert(derivedProperties.end(), other.derivedProperties.begin(), other.derivedProperties.end());
    functions.insert(functions.end(), other.functions.begin(), other.functions.end());
}

} // namespace zk::Ravlet
