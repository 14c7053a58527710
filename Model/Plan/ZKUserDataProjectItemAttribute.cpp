#include "Model/Plan/ZKUserDataProjectItemAttribute.h"

#include "Model/Plan/ZKProjectItem.h"

namespace zk {

ZKUserDataProjectItemAttribute::ZKUserDataProjectItemAttribute(std::string key)
    : ZKProjectItemAttribute(key, key)
{
}

Value ZKUserDataProjectItemAttribute::valueForProjectItem(const ZKProjectItem& item) const
{
    return item.valueForKey(keyPath());
}

} // namespace zk
