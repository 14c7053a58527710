#pragma once
// Reads a UTF-8 text from left to right. Positions are byte offsets into the
// text. Rewind marks nest: setRewindMark pushes the position, rewindToMark
// returns to the innermost mark and drops it, discardRewindMark drops it
// without moving.

#include "Platform/Foundation/VFCharacterSet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VFStringScanner {
public:
    // The character answered at the end of the text.
    static constexpr char32_t endOfData = 0xFFFFFFFF;

    explicit VFStringScanner(std::string string) : string_(std::move(string)) {}

    const std::string& string() const { return string_; }
    size_t scanLocation() const { return location_; }
    // Clamped to the text's length.
    void setScanLocation(size_t location);
    bool isAtEnd() const { return location_ >= string_.size(); }

    void setRewindMark();
    void rewindToMark();
    void discardRewindMark();

    // The next character without moving; endOfData at the end.
    char32_t peekCharacter() const;
    // The next character, moving past it; endOfData at the end.
    char32_t scanCharacter();

    // When the text continues with `text`, moves past it (unless peek) and
    // answers true.
    bool scanString(std::string_view text, bool peek = false);
    // The characters up to (not including) `text`, or to the end.
    std::string scanUpToString(std::string_view text);
    std::string scanUpToCharacter(char32_t c);
    std::string scanUpToCharacterFromSet(const VFCharacterSet& set);
    // The longest run of characters of the set; nullopt (no move) when the
    // next character is not in it.
    std::optional<std::string> scanCharactersFromSet(const VFCharacterSet& set);
    // Skips characters of the set; answers how many bytes were skipped.
    size_t skipCharactersFromSet(const VFCharacterSet& set);
    // Skips whitespace and line breaks.
    void skipWhitespace();

    // An optional sign and ASCII digits. nullopt, without moving, when there
    // are no digits or the number does not fit 64 bits.
    std::optional<int64_t> scanInteger();
    // An optional sign, ASCII digits with an optional fraction and an
    // optional exponent. nullopt, without moving, when there is no number.
    std::optional<double> scanDouble();

private:
    std::string string_;
    size_t location_ = 0;
    std::vector<size_t> marks_;
};

} // namespace zk
