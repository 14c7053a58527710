#pragma once
// A style's colour value as a drawing colour.

#include "Platform/Graphics/RGBAColor.h"

#include <optional>

namespace zk {

class VSColorStyleAttribute;
class VSStyle;

// The style's value for a colour attribute; nothing when it has none.
std::optional<RGBAColor> styleColor(const VSStyle* style, const VSColorStyleAttribute& attribute);

} // namespace zk
