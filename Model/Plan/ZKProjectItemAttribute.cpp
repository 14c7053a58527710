#include "Model/Plan/ZKProjectItemAttribute.h"

#include "Model/Formatting/ZKIdentityFormatter.h"
#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKUserDataProjectItemAttribute.h"
#include "Platform/Foundation/StringTable.h"

namespace zk {

ZKProjectItemAttribute::ZKProjectItemAttribute(std::string identifier, std::string forKeyPath)
    : identifier_(std::move(identifier)), keyPath_(std::move(forKeyPath))
{
}

ZKProjectItemAttribute::~ZKProjectItemAttribute() = default;

Ref<ZKProjectItemAttribute> ZKProjectItemAttribute::attributeWithIdentifier(std::string identifier,
                                                                            std::string forKeyPath)
{
    return make<ZKProjectItemAttribute>(std::move(identifier), std::move(forKeyPath));
}

Ref<ZKProjectItemAttribute> ZKProjectItemAttribute::userDataAttributeNamed(std::string key)
{
    return make<ZKUserDataProjectItemAttribute>(std::move(key));
}

std::string ZKProjectItemAttribute::localizedLabel() const
{
    return localizedString(identifier_, "ZarvikModel");
}

ZKProjectItemAttribute::FormatterForScenario ZKProjectItemAttribute::formatterForScenario() const
{
    if (formatterForScenario_)
        return formatterForScenario_;
    return [](ZKScenario*) -> Ref<Formatter> { return ZKIdentityFormatter::identity(); };
}

Ref<Formatter> ZKProjectItemAttribute::formatterForProjectItem(const ZKProjectItem& item) const
{
    if (!formatterForScenario_)
        return ZKIdentityFormatter::identity();
    return formatterForScenario_(item.scenario().get());
}

Value ZKProjectItemAttribute::valueForProjectItem(const ZKProjectItem& item) const
{
    return item.valueForKeyPath(keyPath_);
}

std::string ZKProjectItemAttribute::stringValueForProjectItem(const ZKProjectItem& item) const
{
    Ref<Formatter> formatter = formatterForProjectItem(item);
    if (!formatter)
        return {};
    return formatter->stringForObjectValue(valueForProjectItem(item));
}

bool ZKProjectItemAttribute::setStringValue(std::string_view string, ZKProjectItem& forProjectItem) const
{
    Ref<Formatter> formatter = formatterForProjectItem(forProjectItem);
    if (!formatter)
        return false;
    Value value;
    if (!formatter->getObjectValue(&value, string, nullptr))
        return false;
    forProjectItem.setValue(value, keyPath_);
    return true;
}

} // namespace zk
