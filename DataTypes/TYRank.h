#pragma once
// An order key for siblings whose order the user chooses: an immutable
// string of signed bytes that sorts byte by byte (a byte past the end counts
// as 0). A rank can always be made before, after or between two others, so
// inserting or moving one object never renumbers its siblings.
//
// Invariant: the last significant byte is never 0. Every way of making a
// rank drops trailing zero bytes, so ranks that compare equal have equal
// bytes, and byte equality and the hash agree with compareToRank.
//
// Ranks are immutable and may be shared between threads.

#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

class TYRank : public RefCounted {
public:
    // The shared empty rank.
    static Ref<TYRank> zero();
    static Ref<TYRank> newRankWithBytes(const int8_t* bytes, uint32_t length);
    static Ref<TYRank> newRankWithBytes(std::initializer_list<int> bytes);
    // Four random bytes.
    static Ref<TYRank> newRandomRank();
    static Ref<TYRank> newRandomRankOfLength(unsigned count);
    // Strictly between `low` and `high` when low sorts before high; else only
    // after `low`.
    static Ref<TYRank> newRankBetweenRank(const TYRank& low, const TYRank& andRank);
    static Ref<TYRank> newRankBeforeRank(const TYRank& rank);
    static Ref<TYRank> newRankAfterRank(const TYRank& rank);
    // A rank whose order is the order of the integers.
    static Ref<TYRank> newRankWithInt32(int32_t value);

    // -1, 0 or 1; comparing with no rank gives -1.
    int compareToRank(const TYRank* other) const;
    bool isBeforeRank(const TYRank* other) const { return compareToRank(other) == -1; }
    bool isAfterRank(const TYRank* other) const { return compareToRank(other) == 1; }
    bool isEqualToRank(const TYRank* other) const;
    size_t hash() const;

    uint32_t length() const { return uint32_t(bytes_.size()); }
    const int8_t* bytes() const { return bytes_.data(); }
    // The byte at `index`, 0 past the end.
    int byteAt(size_t index) const { return index < bytes_.size() ? bytes_[index] : 0; }
    int32_t int32Value() const;
    // "<TYRank:0x... 5, -1>".
    std::string description() const;

private:
    explicit TYRank(std::vector<int8_t> bytes);
    static Ref<TYRank> trimmed(std::vector<int8_t> bytes);

    std::vector<int8_t> bytes_;
};

} // namespace zk
