#pragma once
// Debug log channels of the script framework.
//
// Each channel has a level (0 to 11) read from a user-defaults key and a
// header. A message is written to standard output, as one line per message,
// only when the channel's level is at least the message's level:
//     "<header> <file>:<line> -- <message>"
// The level is re-read from the defaults whenever
// `UserDefaultsDidChangeNotification` is posted on the default notification
// centre, so a changed key applies to the next log call. Channels are made on
// first use and live until the process ends.
//
// Use RVL_LOG: below the channel's level it costs one integer comparison and
// builds no text.

#include "Platform/Foundation/UserDefaults.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::Ravlet {

class Log {
public:
    Log(std::string configurationKey, std::optional<std::string> header);
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    static Log& runtimeChannel();        // "RVLRuntimeDebug", "RUNTIME"
    static Log& configurationChannel();  // "RVLConfigurationDebug", "CONFIG"
    static Log& objectMapChannel();      // "RVLObjectMapDebug", "OBJECT MAP"
    static Log& exportBindingChannel();  // "RVLExportBindingDebug", "EXPORT BINDING"
    static Log& plugInQueryChannel();    // "RVLPlugInQueryDebug", "QUERY"

    int64_t level() const { return level_.load(std::memory_order_relaxed); }
    const std::string& configurationKey() const { return key_; }

    // Writes one message when the level allows it. `message` is called only
    // then (a callable returning std::string).
    template <class MessageFn>
    void log(int64_t messageLevel, const char* file, unsigned line, MessageFn&& message)
    {
        if (level() < messageLevel)
            return;
        write(file, line, message());
    }

    // Re-reads the level from the standard user defaults, kept within 0...11.
    void reloadLevel();

private:
    void write(const char* file, unsigned line, std::string_view message) const;

    std::string key_;
    std::optional<std::string> header_;
    std::atomic<int64_t> level_{0};
};

// The name posted after defaults change; every channel re-reads its level.
using zk::UserDefaultsDidChangeNotification;

} // namespace zk::Ravlet

#define RVL_LOG(channel, messageLevel, ...) \
    (channel).log((messageLevel), __FILE__, __LINE__, [&]() -> std::string { return (__VA_ARGS__); })
