#include "Ravlet/API/LineCap.h"

#include "Ravlet/API/Binding.h"

namespace zk::Ravlet {

RVL_DEFINE_ENUMERATION(LineCap_GeneratedWrapper, "LineCap")

const EnumCases& LineCap_GeneratedWrapper::cases()
{
    static const EnumCases cases{{{0, "Butt"}, {1, "Round"}, {2, "Square"}}};
    return cases;
}

ClassMembers lineCapConstructorMembers()
{
    return enumerationConstructorMembers("_LineCap_GeneratedWrapperConstructor",
                                         LineCap_GeneratedWrapperConstructor::classInfo(),
                                         LineCap_GeneratedWrapper::classInfo(), LineCap_GeneratedWrapper::cases());
}

ClassMembers lineCapMembers()
{
    return binding::Table("_LineCap_GeneratedWrapper", LineCap_GeneratedWrapper::classInfo()).build();
}

} // namespace zk::Ravlet
