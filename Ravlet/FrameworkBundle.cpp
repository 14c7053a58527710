#include "Ravlet/FrameworkBundle.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

namespace zk::Ravlet {

const Ref<Bundle>& frameworkBundle()
{
    static const Ref<Bundle> bundle = [] {
        if (!Bundle::bundleWithIdentifier(frameworkBundleIdentifier))
            Bundle::registerFramework(make<Bundle>(frameworkBundleIdentifier, ValueDictionary{}));
        Ref<Bundle> found = Bundle::bundleWithIdentifier(frameworkBundleIdentifier);
        ZK_ASSERT(found, "the script framework's bundle is missing");
        return found;
    }();
    return bundle;
}

std::string frameworkLocalizedString(std::string_view key)
{
    // The framework's texts are registered as the process-wide table of
    // its name; the bundle's own table, when it has one, comes first.
    std::string text = frameworkBundle()->localizedString(key, "", "Ravlet");
    return text != key ? text : localizedString(key, "Ravlet");
}

} // namespace zk::Ravlet
