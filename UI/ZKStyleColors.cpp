#include "UI/ZKStyleColors.h"

#include "Platform/Style/Color.h"
#include "Platform/Style/VSColorStyleAttribute.h"
#include "Platform/Style/VSStyle.h"

namespace zk {

std::optional<RGBAColor> styleColor(const VSStyle* style, const VSColorStyleAttribute& attribute)
{
    if (!style)
        return std::nullopt;
    Ref<Color> c = Color::fromValue(style->valueForAttribute(attribute));
    if (!c)
        return std::nullopt;
    auto rgb = c->rgbComponents();
    return RGBAColor{rgb[0], rgb[1], rgb[2], c->alpha()};
}

} // namespace zk
