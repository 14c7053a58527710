#include "Platform/Unzip/VUZipNames.h"

namespace zk {

bool VUIsSafeEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    if (name.back() == '/')
        name.remove_suffix(1);
    while (true) {
        size_t slash = name.find('/');
        std::string_view component = name.substr(0, slash);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        name.remove_prefix(slash + 1);
    }
}

} // namespace zk
