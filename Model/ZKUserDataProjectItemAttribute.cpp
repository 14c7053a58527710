#include "Model/ZKUserDataProjectItemAttribute.h"

#include "Model/ZKProjectItem.h"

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
