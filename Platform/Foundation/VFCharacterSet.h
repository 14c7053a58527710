#pragma once
// A set of Unicode code points: explicit characters and ranges, optionally
// joined with built-in classes, optionally inverted. Texts given to it are
// UTF-8.

#include "Platform/Foundation/Unicode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

class VFCharacterSet {
public:
    // The empty set.
    VFCharacterSet() = default;
    // The characters of a UTF-8 text.
    explicit VFCharacterSet(std::string_view characters);

    // Unicode space separators (general category Zs) and the tab; not the
    // line breaks.
    static VFCharacterSet whitespaceCharacterSet();
    // Whitespace and the line breaks (LF, VT, FF, CR, NEL, U+2028, U+2029).
    static VFCharacterSet whitespaceAndNewlineCharacterSet();
    // Unicode decimal digits (general category Nd).
    static VFCharacterSet decimalDigitCharacterSet();
    // Unicode letters (general categories L*, and the marks that join them).
    static VFCharacterSet letterCharacterSet();

    void addCharacter(char32_t c);
    void addCharactersInRange(char32_t first, char32_t last);
    void addCharactersInString(std::string_view characters);
    void addAllCharacters();
    void removeCharacter(char32_t c);
    void removeCharactersInString(std::string_view characters);
    void formUnionWithCharacterSet(const VFCharacterSet& other);
    void invert();
    VFCharacterSet invertedSet() const;

    bool characterIsMember(char32_t c) const;

private:
    enum Class : uint8_t { Whitespace = 1, Newline = 2, DecimalDigit = 4, Letter = 8, All = 16 };

    bool baseContains(char32_t c) const;
    static bool inRanges(const std::vector<std::pair<char32_t, char32_t>>& ranges, char32_t c);

    std::vector<std::pair<char32_t, char32_t>> ranges_;
    std::vector<std::pair<char32_t, char32_t>> removed_;
    std::vector<VFCharacterSet> unions_;
    uint8_t classes_ = 0;
    bool inverted_ = false;
};

} // namespace zk
