#pragma once
// A small reader of the Rich Text Format: the font table (names and the
// encodings of their character sets), plain text with bold, italic, size
// and font, Unicode and hexadecimal escapes. Text areas use it to find the
// fonts a graphic's text names.
//
// A control-word table binds each known word to an action; each brace group
// works on its own copy of the character state. Formatting and destination
// words that the reader does not interpret drop the rest of their group's
// text. Input is read as UTF-8.
//
// Limits that keep hostile input cheap: groups nest at most
// rtfMaximumGroupDepth deep (deeper groups are read as discarded text), a
// font table inside a font table is not read again, numeric parameters
// saturate at the 32-bit range, and font numbers above
// rtfMaximumFontNumber add no font table entry.

#include "Platform/Text/AttributedString.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr size_t rtfMaximumGroupDepth = 1000;
inline constexpr int32_t rtfMaximumFontNumber = 32767;

struct VUIRTFReaderFontTableEntry {
    // None for a placeholder: a font number that the table does not define.
    std::optional<std::string> name;
    uint32_t encoding = 0x0500;
    bool isPlaceholder() const { return !name; }
    friend bool operator==(const VUIRTFReaderFontTableEntry&, const VUIRTFReaderFontTableEntry&) = default;
};

struct VUIRTFReaderParagraph {
    uint64_t alignment = 0;
    int32_t firstLineIndent = 0;
    int32_t leftIndent = 0;
    int32_t rightIndent = -999999; // not set
};

// The character state of one open group.
struct VUIRTFReaderState {
    std::shared_ptr<std::string> alternateDestination; // shared with nested groups
    uint32_t stringEncoding = 0x0500;
    double fontSize = 12;
    int32_t fontNumber = 0;
    int32_t fontCharacterSet = 0;
    uint32_t underline = 0;
    int32_t superscriptCount = 0;
    int32_t unicodeSkipCount = 1;
    bool discardText = false;
    bool bold = false;
    bool italic = false;
    VUIRTFReaderParagraph paragraph;
    // Built on first use; dropped whenever a field that feeds it changes.
    std::optional<TextAttributes> cachedStringAttributes;
};

class VUIRTFReader {
public:
    static AttributedString parseRTFString(std::string_view rtf);
    static std::vector<VUIRTFReaderFontTableEntry> parseRTFontTable(std::string_view rtf);

    explicit VUIRTFReader(std::string_view rtf);

    const AttributedString& attributedString() const { return attributedString_; }
    void setAttributedString(AttributedString string) { attributedString_ = std::move(string); }
    const std::vector<VUIRTFReaderFontTableEntry>& fontTable() const { return fontTable_; }

    // The actions that control words are bound to.
    void actionSetUnicodeSkipCount(int32_t value);
    void actionAppendUnicodeCharacter(int32_t value);
    void actionSetBold(int32_t value);
    void actionSetItalic(int32_t value);
    void actionSetFontSize(int32_t value);
    void actionSetFontNumber(int32_t value);
    void actionReadFontTable(int32_t value);
    void actionSetFontCharacterSet(int32_t value);
    void actionSkipDestination(int32_t value);

private:
    using SemicolonAction = void (VUIRTFReader::*)();

    void parseGroup(SemicolonAction semicolonAction);
    void openGroup();
    void closeGroup();
    void parseKeyword();
    void parseControlSymbol();
    void parseHexByte();
    void appendString(std::string_view text);
    void addFontTableEntry();
    const TextAttributes& stringAttributes();

    bool atEnd() const { return position_ >= input_.size(); }
    char peek() const { return input_[position_]; }
    // Reads up to the next delimiter (with the semicolon when asked).
    std::string_view scanUpToDelimiter(bool withSemicolon);
    // Skips one input character (a whole UTF-8 sequence).
    void skipCharacter();

    std::string_view input_;
    size_t position_ = 0;
    AttributedString attributedString_;
    VUIRTFReaderState currentState_;
    std::vector<VUIRTFReaderState> pushedStates_;
    std::vector<VUIRTFReaderFontTableEntry> fontTable_;
    // Groups opened beyond the depth limit, read as discarded text.
    size_t overflowDepth_ = 0;
    bool readingFontTable_ = false;
};

} // namespace zk
