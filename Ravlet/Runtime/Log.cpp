#include "Ravlet/Runtime/Log.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zk::Ravlet {

Log::Log(std::string configurationKey, std::optional<std::string> header)
    : key_(std::move(configurationKey)), header_(std::move(header))
{
    reloadLevel();
    // Channels live until the process ends, so the observer never outlives its
    // channel and is never removed.
    NotificationCenter::defaultCenter().addObserver(zk::UserDefaultsDidChangeNotification, nullptr,
                                                    [this](const Notification&) { reloadLevel(); });
}

void Log::reloadLevel()
{
    double v = UserDefaults::standardUserDefaults().doubleForKey(key_);
    if (!std::isfinite(v))
        v = 0;
    level_.store(int64_t(std::clamp(std::trunc(v), 0.0, 11.0)), std::memory_order_relaxed);
}

void Log::write(const char* file, unsigned line, std::string_view message) const
{
    std::string_view path(file);
    if (auto slash = path.find_last_of('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    std::string text;
    if (header_)
        text += *header_ + " ";
    text += path;
    text += ":" + std::to_string(line) + " -- ";
    text += message;
    text += "\n";
    // One locked write, so lines of other threads never interleave with it.
    flockfile(stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

Log& Log::runtimeChannel()
{
    static Log channel("RVLRuntimeDebug", "RUNTIME");
    return channel;
}

Log& Log::configurationChannel()
{
    static Log channel("RVLConfigurationDebug", "CONFIG");
    return channel;
}

Log& Log::objectMapChannel()
{
    static Log channel("RVLObjectMapDebug", "OBJECT MAP");
    return channel;
}

Log& Log::exportBindingChannel()
{
    static Log channel("RVLExportBindingDebug", "EXPORT BINDING");
    return channel;
}

Log& Log::plugInQueryChannel()
{
    static Log channel("RVLPlugInQueryDebug", "QUERY");
    return channel;
}

} // namespace zk::Ravlet
