#include "Platform/Style/VSNamedStyle.h"

namespace zk {

VSNamedStyle::VSNamedStyle(VSStyleContext* context, std::string name, std::string identifier)
    : VSStyle(context), name_(std::move(name)), identifier_(std::move(identifier))
{
}

} // namespace zk
