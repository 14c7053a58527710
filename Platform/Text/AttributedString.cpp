#include "Platform/Text/AttributedString.h"

#include "Platform/Foundation/Unicode.h"

#include <algorithm>

namespace zk {

AttributedString::AttributedString(std::string_view utf8, const TextAttributes& attributes)
{
    append(utf8, attributes);
}

void AttributedString::append(std::string_view utf8, const TextAttributes& attributes)
{
    std::u16string units = utf16FromUTF8(utf8);
    if (units.empty())
        return;
    runs_.push_back({{text_.size(), units.size()}, attributes});
    text_ += units;
    mergeRuns();
}

void AttributedString::setAttributes(AttributedRange range, const TextAttributes& attributes)
{
    size_t start = std::min(range.location, text_.size());
    size_t end = std::min(range.end(), text_.size());
    if (start >= end)
        return;
    std::vector<Run> result;
    for (const Run& run : runs_) {
        size_t s = run.range.location, e = run.range.end();
        if (s < start)
            result.push_back({{s, std::min(e, start) - s}, run.attributes});
        if (e > end)
            result.push_back({{std::max(s, end), e - std::max(s, end)}, run.attributes});
    }
    result.push_back({{start, end - start}, attributes});
    std::sort(result.begin(), result.end(), [](const Run& a, const Run& b) { return a.range.location < b.range.location; });
    runs_ = std::move(result);
    mergeRuns();
}

void AttributedString::replaceCharacters(AttributedRange range, std::string_view utf8)
{
    size_t start = std::min(range.location, text_.size());
    size_t end = std::min(range.end(), text_.size());
    TextAttributes attributes = attributesAt(start > 0 ? start - 1 : 0);
    std::u16string units = utf16FromUTF8(utf8);
    std::vector<Run> result;
    long delta = static_cast<long>(units.size()) - static_cast<long>(end - start);
    for (const Run& run : runs_) {
        size_t s = run.range.location, e = run.range.end();
        if (s < start)
            result.push_back({{s, std::min(e, start) - s}, run.attributes});
        if (e > end) {
            size_t from = std::max(s, end);
            result.push_back({{static_cast<size_t>(static_cast<long>(from) + delta), e - from}, run.attributes});
        }
    }
    if (!units.empty())
        result.push_back({{start, units.size()}, attributes});
    text_.replace(start, end - start, units);
    std::sort(result.begin(), result.end(), [](const Run& a, const Run& b) { return a.range.location < b.range.location; });
    runs_ = std::move(result);
    mergeRuns();
}

std::string AttributedString::utf8() const { return utf8FromUTF16(text_); }

TextAttributes AttributedString::attributesAt(size_t index, AttributedRange* effectiveRange) const
{
    if (runs_.empty()) {
        if (effectiveRange)
            *effectiveRange = {};
        return {};
    }
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](size_t i, const Run& run) { return i < run.range.location; });
    const Run& run = it == runs_.begin() ? runs_.front() : *std::prev(it);
    if (effectiveRange)
        *effectiveRange = run.range;
    return run.attributes;
}

void AttributedString::mergeRuns()
{
    std::vector<Run> merged;
    for (Run& run : runs_) {
        if (run.range.length == 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes &&
            merged.back().range.end() == run.range.location) {
            merged.back().range.length += run.range.length;
            continue;
        }
        merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
}

} // namespace zk
