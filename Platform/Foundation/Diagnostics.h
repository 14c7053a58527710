#pragma once
// Diagnostics: leveled log lines to stderr (or to a sink a test installs),
// "not reached" traces that log and let the caller carry on, and assertions
// that stop the program on a programming error.
//
// The sink is process-wide and guarded by a lock; log lines may come from any
// thread.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

enum class LogLevel { Debug, Info, Warning, Error, Fault };

const char* logLevelName(LogLevel level);

// Receives every line at or above the minimum level, under the log's lock
// (so a sink must not log itself). An empty sink means stderr.
using LogSink = std::function<void(LogLevel, const std::string& message)>;

// Installs a sink and answers the one it replaces.
LogSink setLogSink(LogSink sink);
void setMinimumLogLevel(LogLevel level);
LogLevel minimumLogLevel();

void logMessage(LogLevel level, std::string_view message);
inline void logDebug(std::string_view message) { logMessage(LogLevel::Debug, message); }
inline void logInfo(std::string_view message) { logMessage(LogLevel::Info, message); }
inline void logWarning(std::string_view message) { logMessage(LogLevel::Warning, message); }
inline void logError(std::string_view message) { logMessage(LogLevel::Error, message); }

// Collects the log lines made while it lives (for tests), then puts the
// previous sink back. Captures nest.
class ScopedLogCapture {
public:
    struct Line {
        LogLevel level;
        std::string message;
    };

    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<Line> lines() const;
    // True when some captured line contains `text`.
    bool contains(std::string_view text) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    LogSink previous_;
};

namespace detail {
void notReached(const char* file, int line, std::string_view message = {});
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line, std::string_view message = {});
} // namespace detail

} // namespace zk

// Logs "NOTREACHED file:line" (and the message, when given) and carries on;
// the caller then answers its neutral value.
#define ZK_NOT_REACHED(...) ::zk::detail::notReached(__FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// Stops the program with a message when the condition is false. Active in
// every build: a broken invariant is a programming error.
#define ZK_ASSERT(cond, ...)                                                                          \
    do {                                                                                              \
        if (!(cond)) [[unlikely]]                                                                     \
            ::zk::detail::assertionFailed(#cond, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__);      \
    } while (false)

// Stops the program unconditionally: a call that must never happen.
#define ZK_FATAL(message) ::zk::detail::assertionFailed("fatal", __FILE__, __LINE__, message)
