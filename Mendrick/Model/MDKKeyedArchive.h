#pragma once
// Keyed archives of a root dictionary, the form of the ARCHIVE_DATA columns:
// a binary property list with "$archiver", "$version", "$top" and the
// "$objects" table, objects referring to one another by index ({"CF$UID":
// n}). Dictionaries, arrays, texts, numbers, booleans and data are archived;
// a dictionary of exactly "NSKey" and "NSAscending" stands for a sort
// descriptor.
//
// Reading is bounded: at most MDKKeyedArchive::maximumBytes of input, at
// most maximumDepth nested objects, every reference inside the object
// table, no reference cycles. Anything else is an error, never a crash.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <optional>

namespace zk {

struct MDKKeyedArchive {
    static constexpr size_t maximumBytes = size_t(1) << 20;
    static constexpr int maximumDepth = 32;

    static Data archivedDataWithRootDictionary(const ValueDictionary& root);
    static std::optional<ValueDictionary> unarchiveRootDictionary(const Data& data, Error* error);
};

} // namespace zk
