#include "Platform/Foundation/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zk {

namespace {

// The sink and its lock; function-local so that logging works during static
// initialisation of other units.
struct LogState {
    std::mutex mutex;
    LogSink sink;
    std::atomic<LogLevel> minimum{LogLevel::Info};
};

LogState& state()
{
    static LogState s;
    return s;
}

} // namespace

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Fault: return "fault";
    }
    return "unknown";
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard lock(state().mutex);
    return std::exchange(state().sink, std::move(sink));
}

void setMinimumLogLevel(LogLevel level) { state().minimum.store(level, std::memory_order_relaxed); }

LogLevel minimumLogLevel() { return state().minimum.load(std::memory_order_relaxed); }

void logMessage(LogLevel level, std::string_view message)
{
    LogState& s = state();
    if (level < s.minimum.load(std::memory_order_relaxed))
        return;
    std::string text(message);
    std::lock_guard lock(s.mutex);
    if (s.sink) {
        s.sink(level, text);
        return;
    }
    std::fprintf(stderr, "zarvik %s: %s\n", logLevelName(level), text.c_str());
}

ScopedLogCapture::ScopedLogCapture()
{
    previous_ = setLogSink([this](LogLevel level, const std::string& message) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, message});
    });
}

ScopedLogCapture::~ScopedLogCapture() { setLogSink(std::move(previous_)); }

std::vector<ScopedLogCapture::Line> ScopedLogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

bool ScopedLogCapture::contains(std::string_view text) const
{
    std::lock_guard lock(mutex_);
    for (const Line& line : lines_)
        if (line.message.find(text) != std::string::npos)
            return true;
    return false;
}

void ScopedLogCapture::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

namespace detail {

void notReached(const char* file, int line, std::string_view message)
{
    std::string text = "NOTREACHED " + std::string(file) + ":" + std::to_string(line);
    if (!message.empty())
        text += ": " + std::string(message);
    logMessage(LogLevel::Error, text);
}

void assertionFailed(const char* condition, const char* file, int line, std::string_view message)
{
    std::string text = "assertion failed (" + std::string(condition) + ") at " + file + ":" + std::to_string(line);
    if (!message.empty())
        text += ": " + std::string(message);
    logMessage(LogLevel::Fault, text);
    // Also straight to stderr: a test sink may swallow the line, but the
    // reason a program stops must be seen.
    std::fprintf(stderr, "zarvik fault: %s\n", text.c_str());
    std::abort();
}

} // namespace detail

} // namespace zk
