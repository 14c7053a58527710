#pragma once
// Base of the single-object readers that stand for one UID-keyed object of
// an MPP plan (a task, a calendar, an assignment, a resource), with the UID
// predicate that the path queries use to pick one of them: "UID=12" matched
// from the first character ("UID=12 and Name=\"x\"" reads as UID 12).
//
// Predicate texts are matched with POSIX extended regular expressions from
// their first character; a match that is empty, or whose groups are empty,
// is not recognised. A pattern that cannot be compiled, and a filter given a
// reader of another kind, throw std::logic_error: both are programming
// errors.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISimpleObjectReaderBase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class HNMSPISingleObjectReaderBase : public HNMSPISimpleObjectReaderBase {
public:
    HNMSPISingleObjectReaderBase(int32_t uid, Object* reader) : HNMSPISimpleObjectReaderBase(reader), uid_(uid) {}
    // A reader that has no UID of its own (it stays 0).
    explicit HNMSPISingleObjectReaderBase(Object* reader) : HNMSPISimpleObjectReaderBase(reader) {}

    int32_t uid() const { return uid_; }

    // The UID filter of "UID=<digits>", or none; *uid (when given) receives
    // the number, which saturates at 2147483647.
    static std::optional<Predicate> predicateWithString(std::optional<std::string_view> text, int32_t* uid);
    static std::optional<Predicate> predicateWithString(std::optional<std::string_view> text);
    static std::optional<Predicate> uidPredicateWithString(std::optional<std::string_view> text, int32_t* uid);

    // Matches `pattern` against the start of `text`; on a non-empty match
    // whose groups are all non-empty, fills `groups` (one per group) and
    // answers true.
    static bool matchPredicate(const char* pattern, std::string_view text, std::vector<std::string>& groups);
    // Decimal digits as a signed 32-bit number, saturating at the largest.
    static int32_t predicateNumber(std::string_view digits);
    // Throws std::logic_error("Unexpected object in predicate block.").
    [[noreturn]] static void unexpectedObjectInPredicate();

private:
    int32_t uid_ = 0;
};

} // namespace zk
