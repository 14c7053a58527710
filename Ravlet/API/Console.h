#pragma once
// The console of a runtime: the script object "console" that scripts write
// entries into (log, info, warn, error) and empty (clear), and that native
// code writes warnings into. It keeps every entry in order for the life of
// the runtime, remembers the most severe kind of entry nobody has seen yet,
// and tells one observer about each new entry; with no observer, each entry
// also goes to the system log as "RVL: [<marker>] <text>".

#include "Ravlet/Runtime/Runtime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk::Ravlet {

// The console window: told about each entry and about clearing.
class ConsoleObserver {
public:
    virtual ~ConsoleObserver() = default;
    // True when the entry was put in front of the user (it is then seen).
    virtual bool didAppend(RuntimeConsole::Marker marker, const std::string& text) = 0;
    virtual void didClear() = 0;
};

class Console : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Console)
public:
    using Marker = RuntimeConsole::Marker;
    struct Entry {
        Marker marker;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    using DirectObject::DirectObject;

    // Makes the runtime's console, sets it as the global "console" and as
    // the runtime's console for its own warnings.
    static Ref<Console> install(Runtime& runtime);

    // "CurrentInput", "EvaluatedInput", "Output", "Log", "Info", "Warning", "Error".
    static const char* rawText(Marker marker);
    static std::optional<Marker> markerFromRawText(std::string_view text);

    void log(Marker marker, const std::string& text);
    // The message and the additional values (absent ones print "null"),
    // each turned into text, joined by single spaces.
    void appendEntry(Marker marker, const NativeValue& message, const std::vector<std::optional<NativeValue>>& additional);
    void clear();
    void markAllLinesAsSeen() { unseenMarker_.reset(); }
    std::optional<Marker> markerFromUnseenLines() const { return unseenMarker_; }

    const std::vector<Entry>& entries() const { return entries_; }
    void setEntries(std::vector<Entry> entries) { entries_ = std::move(entries); }
    void setObserver(std::weak_ptr<ConsoleObserver> observer) { observer_ = std::move(observer); }

    // The text of one script value as console entries show it.
    static std::string text(Runtime& runtime, JSContextRef context, JSValueRef value);

private:
    void noteUnseen(Marker marker);

    std::vector<Entry> entries_;
    std::weak_ptr<ConsoleObserver> observer_;
    std::optional<Marker> unseenMarker_;
};

ClassMembers consoleMembers();

} // namespace zk::Ravlet
