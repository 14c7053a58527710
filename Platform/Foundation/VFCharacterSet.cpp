#include "Platform/Foundation/VFCharacterSet.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace zk {

char32_t decodeUTF8(std::string_view s, size_t& i)
{
    unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else { ++i; return 0xFFFD; }
    if (i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

void appendUTF8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isValidUTF8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0))
            return false;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((n & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (n & 0x3F);
        }
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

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
