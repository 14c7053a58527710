#include "Platform/Foundation/VFCharacterSet.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace zk {

VFCharacterSet::VFCharacterSet(std::string_view characters) { addCharactersInString(characters); }

VFCharacterSet VFCharacterSet::whitespaceCharacterSet()
{
    VFCharacterSet s;
    s.classes_ = Whitespace;
    return s;
}

VFCharacterSet VFCharacterSet::whitespaceAndNewlineCharacterSet()
{
    VFCharacterSet s;
    s.classes_ = Whitespace | Newline;
    return s;
}

VFCharacterSet VFCharacterSet::decimalDigitCharacterSet()
{
    VFCharacterSet s;
    s.classes_ = DecimalDigit;
    return s;
}

VFCharacterSet VFCharacterSet::letterCharacterSet()
{
    VFCharacterSet s;
    s.classes_ = Letter;
    return s;
}

void VFCharacterSet::addCharacter(char32_t c) { addCharactersInRange(c, c); }

void VFCharacterSet::addCharactersInRange(char32_t first, char32_t last)
{
    if (first > last)
        return;
    ranges_.emplace_back(first, last);
    // A removed character that is added again is a member.
    std::vector<std::pair<char32_t, char32_t>> kept;
    for (auto [lo, hi] : removed_) {
        if (hi < first || lo > last) {
            kept.emplace_back(lo, hi);
            continue;
        }
        if (lo < first)
            kept.emplace_back(lo, first - 1);
        if (hi > last)
            kept.emplace_back(last + 1, hi);
    }
    removed_ = std::move(kept);
}

void VFCharacterSet::addCharactersInString(std::string_view characters)
{
    size_t i = 0;
    while (i < characters.size())
        addCharacter(decodeUTF8(characters, i));
}

void VFCharacterSet::addAllCharacters()
{
    classes_ |= All;
    removed_.clear();
}

void VFCharacterSet::removeCharacter(char32_t c)
{
    removed_.emplace_back(c, c);
}

void VFCharacterSet::removeCharactersInString(std::string_view characters)
{
    size_t i = 0;
    while (i < characters.size())
        removeCharacter(decodeUTF8(characters, i));
}

void VFCharacterSet::formUnionWithCharacterSet(const VFCharacterSet& other)
{
    unions_.push_back(other);
}

void VFCharacterSet::invert() { inverted_ = !inverted_; }

VFCharacterSet VFCharacterSet::invertedSet() const
{
    VFCharacterSet s = *this;
    s.invert();
    return s;
}

bool VFCharacterSet::inRanges(const std::vector<std::pair<char32_t, char32_t>>& ranges, char32_t c)
{
    return std::any_of(ranges.begin(), ranges.end(), [c](auto r) { return r.first <= c && c <= r.second; });
}

bool VFCharacterSet::baseContains(char32_t c) const
{
    if (inRanges(ranges_, c))
        return true;
    if (classes_ & All)
        return true;
    if ((classes_ & Whitespace) && (c == '\t' || (c <= 0x10FFFF && u_charType(UChar32(c)) == U_SPACE_SEPARATOR)))
        return true;
    if ((classes_ & Newline) &&
        (c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029))
        return true;
    if ((classes_ & DecimalDigit) && c <= 0x10FFFF && u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER)
        return true;
    if ((classes_ & Letter) && c <= 0x10FFFF && (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_MN_MASK | U_GC_MC_MASK)))
        return true;
    return false;
}

bool VFCharacterSet::characterIsMember(char32_t c) const
{
    bool member = !inRanges(removed_, c) && baseContains(c);
    if (!member && !inRanges(removed_, c))
        member = std::any_of(unions_.begin(), unions_.end(), [c](const VFCharacterSet& s) { return s.characterIsMember(c); });
    return member != inverted_;
}

} // namespace zk
