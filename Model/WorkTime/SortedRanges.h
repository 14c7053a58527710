#pragma once
// Sorted search and sorted ranges of value sets.
//
// sortedInsertionIndex: the lower bound of a key in an ascending array.
//
// SortedRanges divides an ordered domain minimum...maximum into consecutive
// half-open ranges, each holding the set of values active over the whole of
// it; the scheduling engine keeps one per resource (which assignments occupy
// it when). Invariants: the ranges cover the domain in order with no gap and
// no empty range; each value occupies one unbroken run of ranges; the first
// and the last range never hold a value. Removal merges neighbours whose
// contents became equal; insertion does not merge.
//
// SortedRanges is a value; copies (and enumerators, which take a copy) share
// the range storage until one of them changes.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace zk {

// The first index in [0, count) whose element is not less than the key
// (lessThan(element, key) false); the count when every element is less.
template <class Array, class Key, class Less>
int64_t sortedInsertionIndex(const Array& array, const Key& key, Less lessThan)
{
    int64_t low = 0;
    int64_t length = static_cast<int64_t>(std::size(array));
    while (length > 0) {
        const int64_t probe = low + length / 2;
        if (lessThan(array[static_cast<size_t>(probe)], key)) {
            length = low + length - (probe + 1);
            low = probe + 1;
        } else {
            length = probe - low;
        }
    }
    return low;
}

template <class Array, class Key>
int64_t sortedInsertionIndex(const Array& array, const Key& key)
{
    return sortedInsertionIndex(array, key, [](const auto& element, const Key& k) { return element < k; });
}

namespace detail {
template <class T>
std::string debugText(const T& value)
{
    if constexpr (requires { value.debugDescription(); }) {
        return value.debugDescription();
    } else if constexpr (requires(std::ostream& os) { os << value; }) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else {
        return "?";
    }
}
} // namespace detail

template <class Bound, class Value, class Hash = std::hash<Value>>
struct NonOverlappingRange {
    using Contents = std::unordered_set<Value, Hash>;

    Bound start;
    Bound end;  // first point no longer covered
    Contents contents;

    // Ordered by start alone; equal when start and end are; contents take no
    // part in either.
    friend bool operator<(const NonOverlappingRange& a, const NonOverlappingRange& b) { return a.start < b.start; }
    friend bool operator==(const NonOverlappingRange& a, const NonOverlappingRange& b)
    {
        return a.start == b.start && a.end == b.end;
    }

    // "[start-end: [a, b]]", the values sorted by their text.
    std::string debugDescription() const
    {
        std::vector<std::string> texts;
        for (const Value& v : contents)
            texts.push_back(detail::debugText(v));
        std::sort(texts.begin(), texts.end());
        std::string s = "[";
        s += detail::debugText(start);
        s += '-';
        s += detail::debugText(end);
        s += ": [";
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i)
                s += ", ";
            s += texts[i];
        }
        s += "]]";
        return s;
    }
};

template <class Bound, class Value, class Hash>
class SortedRangesEnumerator;

template <class Bound, class Value, class Hash = std::hash<Value>>
class SortedRanges {
public:
    using Range = NonOverlappingRange<Bound, Value, Hash>;
    using Ranges = std::vector<Range>;

    // A run of consecutive ranges that keeps their indices in `ranges`.
    class Slice {
    public:
        Slice() = default;
        Slice(std::shared_ptr<const Ranges> storage, int64_t startIndex, int64_t endIndex)
            : storage_(std::move(storage)), startIndex_(startIndex), endIndex_(endIndex) {}
        int64_t startIndex() const { return startIndex_; }
        int64_t endIndex() const { return endIndex_; }  // one past the last
        bool empty() const { return startIndex_ >= endIndex_; }
        int64_t size() const { return endIndex_ - startIndex_; }
        // By index into the whole `ranges`.
        const Range& operator[](int64_t index) const { return (*storage_)[static_cast<size_t>(index)]; }
        const Range* begin() const { return storage_ ? storage_->data() + startIndex_ : nullptr; }
        const Range* end() const { return storage_ ? storage_->data() + endIndex_ : nullptr; }

    private:
        std::shared_ptr<const Ranges> storage_;
        int64_t startIndex_ = 0;
        int64_t endIndex_ = 0;
    };

    SortedRanges(Bound minimum, Bound maximum)
        : minimum_(minimum), maximum_(maximum),
          storage_(std::make_shared<Ranges>(Ranges{Range{minimum, maximum, {}}}))
    {
    }

    const Bound& minimum() const { return minimum_; }
    const Bound& maximum() const { return maximum_; }
    const Ranges& ranges() const { return *storage_; }
    int64_t count() const { return static_cast<int64_t>(storage_->size()); }

    // The index of the range with start <= b < end; 0 at or below minimum,
    // the last one at or beyond maximum.
    int64_t startIndex(const Bound& b) const
    {
        const Ranges& r = *storage_;
        if (!(minimum_ < b))
            return 0;
        if (!(b < maximum_))
            return count() - 1;
        const int64_t c = lowerBound(b);
        return r[static_cast<size_t>(c - 1)].end == b ? c : c - 1;
    }

    SortedRangesEnumerator<Bound, Value, Hash> enumerator(const Bound& at) const
    {
        return SortedRangesEnumerator<Bound, Value, Hash>(*this, startIndex(at));
    }

    // The ranges that overlap from <= x < to.
    Slice indexRange(const Bound& from, const Bound& to) const
    {
        if (!(from < to))
            return Slice(storage_, 0, 0);
        const int64_t first = startIndex(from);
        const int64_t k = startIndex(to);
        const int64_t last = (*storage_)[static_cast<size_t>(k)].start == to ? k - 1 : k;
        return Slice(storage_, first, last + 1);
    }

    // Records v over s...e. Callers keep minimum < s < e <= maximum. With
    // e == maximum the last range receives nothing, keeping it empty.
    void insert(const Value& v, const Bound& s, const Bound& e)
    {
        Ranges& r = mutableRanges();
        const int64_t c = lowerBound(s);
        int64_t i = c - 1;
        if (i < 0 || r[static_cast<size_t>(i)].end == s)
            i = c;
        if (i >= static_cast<int64_t>(r.size()))
            return;
        if (r[static_cast<size_t>(i)].start < s) {
            Range tail{s, r[static_cast<size_t>(i)].end, r[static_cast<size_t>(i)].contents};
            r[static_cast<size_t>(i)].end = s;
            r.insert(r.begin() + i + 1, std::move(tail));
            ++i;
        }
        const int64_t n = static_cast<int64_t>(r.size());
        while (i < n && (r[static_cast<size_t>(i)].end < e || (r[static_cast<size_t>(i)].end == e && e < maximum_))) {
            r[static_cast<size_t>(i)].contents.insert(v);
            ++i;
        }
        if (i < n && r[static_cast<size_t>(i)].start < e && e < r[static_cast<size_t>(i)].end) {
            Range tail{e, r[static_cast<size_t>(i)].end, r[static_cast<size_t>(i)].contents};
            r[static_cast<size_t>(i)].end = e;
            r[static_cast<size_t>(i)].contents.insert(v);
            r.insert(r.begin() + i + 1, std::move(tail));
        }
    }

    // Takes v out of the run that starts at s, then merges neighbours whose
    // contents became equal.
    void remove(const Value& v, const Bound& s)
    {
        if (!(minimum_ < s))
            return;
        int64_t first;
        if (s < maximum_) {
            const int64_t c = lowerBound(s);
            first = (c >= 1 && (*storage_)[static_cast<size_t>(c - 1)].end == s) ? c : c - 1;
            if (first <= 0)
                return;
        } else {
            if (count() < 2)
                return;
            first = count() - 1;
        }
        Ranges& r = mutableRanges();
        int64_t k = first;
        while (k < static_cast<int64_t>(r.size()) && r[static_cast<size_t>(k)].contents.erase(v) > 0)
            ++k;
        mergeEqualNeighbours(first, std::min<int64_t>(k, static_cast<int64_t>(r.size()) - 1));
    }

    // From hi down to lo: a range whose contents equal its left neighbour's
    // is joined into that neighbour.
    void mergeEqualNeighbours(int64_t from, int64_t through)
    {
        if (through < from)
            return;
        Ranges& r = mutableRanges();
        for (int64_t k = through; k >= from; --k) {
            if (k < 1 || k >= static_cast<int64_t>(r.size()))
                continue;
            if (r[static_cast<size_t>(k - 1)].contents == r[static_cast<size_t>(k)].contents) {
                r[static_cast<size_t>(k - 1)].end = r[static_cast<size_t>(k)].end;
                r.erase(r.begin() + k);
            }
        }
    }

    std::string debugDescription() const
    {
        std::string s = "[";
        for (size_t i = 0; i < storage_->size(); ++i) {
            if (i)
                s += ", ";
            s += (*storage_)[i].debugDescription();
        }
        s += ']';
        return s;
    }

private:
    // Lower bound of b among the range starts.
    int64_t lowerBound(const Bound& b) const
    {
        return sortedInsertionIndex(*storage_, b, [](const Range& range, const Bound& key) { return range.start < key; });
    }

    Ranges& mutableRanges()
    {
        if (storage_.use_count() > 1)
            storage_ = std::make_shared<Ranges>(*storage_);
        return *storage_;
    }

    Bound minimum_;
    Bound maximum_;
    std::shared_ptr<Ranges> storage_;
};

// A position in its own copy of a SortedRanges, taken when it is made; the
// consumer moves the index and reads the range there.
template <class Bound, class Value, class Hash = std::hash<Value>>
class SortedRangesEnumerator {
public:
    using Ranges = SortedRanges<Bound, Value, Hash>;

    SortedRangesEnumerator(Ranges r, int64_t index) : r_(std::move(r)), index_(index) {}

    const Ranges& r() const { return r_; }
    int64_t index() const { return index_; }
    void setIndex(int64_t index) { index_ = index; }
    const typename Ranges::Range& current() const { return r_.ranges()[static_cast<size_t>(index_)]; }

private:
    Ranges r_;
    int64_t index_;
};

} // namespace zk
