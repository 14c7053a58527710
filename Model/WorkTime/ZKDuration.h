#pragma once
// The immutable duration object that model classes keep (a task's fixed
// duration, a dependency's lead) and that owns the duration's text and XML
// forms. Every operation that yields another duration makes a new object.
//
// Reading archive texts and XML is lenient where stored files need it and
// safe everywhere: a text the archive formatter cannot read, or a count that
// does not fit 64 bits, gives no duration, never a wrapped value.

#include "Model/WorkTime/Duration.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFTimeSpan.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

class VFTimeSpanFormatter;
class VFXMLDocument;
class VFXMLElement;
class ZKDateTime;
class WorkDivisionScheduling;

class ZKDuration : public Object {
public:
    explicit ZKDuration(Duration d) : d_(d) {}

    // Working time of the seconds truncated toward zero. Seconds that are
    // not finite or do not fit 64 bits are a programming error.
    static Ref<ZKDuration> withWork(double seconds);
    // Elapsed time of the span's seven counts, each truncated toward zero;
    // the span's elapsed flag is not consulted. A count that does not fit 64
    // bits is a programming error (readers check first).
    static Ref<ZKDuration> withElapsed(const VFTimeSpan& timeSpan);

    const Duration& d() const { return d_; }
    // The working seconds, absent for elapsed time with units of a day or
    // more.
    std::optional<int64_t> workSeconds() const { return d_.asWorkSeconds(); }
    bool usesElapsedTime() const { return d_.isElapsed(); }
    // The span a formatter shows: for elapsed time a span made for that
    // formatter with the seven counts and the elapsed flag; for working time
    // the formatter's span of the seconds.
    VFTimeSpan timeSpanObjectForFormatter(const VFTimeSpanFormatter& formatter) const;
    // The same length in the other direction.
    Ref<ZKDuration> reversed() const;
    // "Work(60)", "Elapsed(ElapsedDuration(years: 0, ...))"; for debugging.
    std::string description() const { return d_.description(); }

    // --- Archive text
    static const char* xmlElementName() { return "fixed-duration"; }
    // The one formatter of every archive text of durations (also lead times
    // read by the dependency and import code); made once, thread-safe.
    static const VFTimeSpanFormatter& archiveFormatter();
    // The duration an archive text describes, or null when the formatter
    // cannot read it or a count does not fit 64 bits. Working seconds pass
    // through single precision: "16777217s" reads as 16777216 seconds.
    static Ref<ZKDuration> fromArchiveString(std::string_view text);
    // Working time as "<seconds>s"; elapsed time as the archive formatter
    // writes the span made for the project's duration formatter (the
    // archive formatter itself when none is given).
    std::string archiveString(const VFTimeSpanFormatter* durationFormatter = nullptr) const;

    // --- XML ("fixed-duration")
    // Elapsed time when the element's "elapsed" attribute is a readable
    // archive text; otherwise working time of the element's number, where a
    // missing, empty or non-numeric text counts as 0. A number that is not
    // finite or does not fit 64 bits gives null and fills the error.
    static Ref<ZKDuration> fromXMLElement(const VFXMLElement& element, Error* error = nullptr);
    // Appends the element to the document's top element. Working time holds
    // its seconds; elapsed time holds the working seconds that the work
    // division counts between the task's start and end, so that a reader
    // that knows only working time still finds the task's working length,
    // and carries its archive text in the "elapsed" attribute.
    void writeToXMLDocument(VFXMLDocument& document, const ZKDateTime& start, const ZKDateTime& end,
                            const WorkDivisionScheduling& workDivision,
                            const VFTimeSpanFormatter* durationFormatter = nullptr) const;

private:
    Duration d_;
};

} // namespace zk
