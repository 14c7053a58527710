#include "Platform/Foundation/Unicode.h"
#include "StrovaneShapes/RTF/VUIRTFReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace zk;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

// The plain text that unrtf reads from the file (Latin-1 bytes made UTF-8).
std::string unrtfText(const std::string& path)
{
    std::string command = "unrtf --text '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "(unrtf did not run)";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    size_t rule = out.find("-----------------\n");
    if (rule == std::string::npos)
        return "(no text from unrtf)";
    std::string text;
    for (unsigned char c : out.substr(rule + 18))
        appendUTF8(text, char32_t(c));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string plainText(std::string_view rtf)
{
    return VUIRTFReader::parseRTFString(rtf).utf8();
}

} // namespace

TEST(RTFReader, PlainTextAgreesWithUnrtf)
{
    for (const char* name : {"RTFPlainText.rtf", "RTFGroupedFonts.rtf"}) {
        std::string path = std::string(ZK_TEST_DATA_DIR) + "/" + name;
        EXPECT_EQ(plainText(readFile(path)), unrtfText(path)) << name;
    }
}

TEST(RTFReader, FontTables)
{
    using Entry = VUIRTFReaderFontTableEntry;
    EXPECT_EQ(VUIRTFReader::parseRTFontTable("{\\rtf1{\\fonttbl\\f0\\fcharset0 Helvetica;\\f1\\fcharset128 Osaka;}}"),
              (std::vector<Entry>{{"Helvetica", 0x0500}, {"Osaka", 0x0A01}}));
    EXPECT_EQ(VUIRTFReader::parseRTFontTable("{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}}"),
              (std::vector<Entry>{{"Times", 0x0500}, {"Arial", 0x0500}}));
    auto placeholders = VUIRTFReader::parseRTFontTable("{\\rtf1{\\fonttbl\\f2\\fcharset204 Courier;}}");
    ASSERT_EQ(placeholders.size(), 3u);
    EXPECT_TRUE(placeholders[0].isPlaceholder());
    EXPECT_TRUE(placeholders[1].isPlaceholder());
    EXPECT_EQ(placeholders[2], (Entry{"Courier", 0x0502}));
    EXPECT_TRUE(VUIRTFReader::parseRTFontTable("{\\fonttbl\\f-1 Nothing;}").empty());
    // A font number far out of range adds nothing instead of allocating
    // placeholders up to it.
    EXPECT_TRUE(VUIRTFReader::parseRTFontTable("{\\fonttbl\\f2000000000 Huge;}").empty());
}

TEST(RTFReader, EscapesAndDiscardedText)
{
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\'e9}", "\xC3\xA9"},
        {"{\\fonttbl\\f0\\fcharset128 Osaka;}\\f0 \\'82\\'a0", "\xE3\x81\x82"},
        {"\\u8364?x", "\xE2\x82\xAC" "x"},
        {"\\uc0\\u8364?", "\xE2\x82\xAC?"},
        {"\\u-4064 ?", "\xEF\x80\xA0"},
        {"{a\\par b{c}}{d}", "ad"},
        {"{\\*\\gen x}y", "y"},
        {"\\rtf1 \\ansi text", "text"},
        {"a\\{b\\}c\\\\", "a{b}c\\"},
        {"\\uc5\\u65 ab", "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainText(c.rtf), c.text) << c.rtf;
}

TEST(RTFReader, CharacterAttributes)
{
    AttributedString s = VUIRTFReader::parseRTFString(
        "{\\rtf1{\\fonttbl\\f0 Times;}\\f0\\fs24 a{\\b b{\\b0 c}}{\\i\\fs30 d}{\\f7 e}}\\b\\fs40 g}h");
    auto fontAt = [&](size_t i) { return s.attributesAt(i).font; };
    ASSERT_EQ(s.utf8(), "abcdegh");
    EXPECT_EQ(fontAt(0), Font("Times", 12));
    EXPECT_EQ(fontAt(1), Font("Times", 12, true));
    EXPECT_EQ(fontAt(2), Font("Times", 12, false));
    EXPECT_EQ(fontAt(3), Font("Times", 15, false, true));
    EXPECT_EQ(fontAt(4), Font("Helvetica", 12)); // font 7 is not in the table
    EXPECT_EQ(fontAt(5), Font("Times", 20, true));
    EXPECT_EQ(fontAt(6), Font("Times", 12)); // a surplus brace resets the state
    EXPECT_EQ(VUIRTFReader::parseRTFString("\\b x").attributesAt(0).font.isBold(), true);
    EXPECT_EQ(VUIRTFReader::parseRTFString("\\fs x").attributesAt(0).font.pointSize(), 0.5);
}

// Hostile input: deep nesting, long parameters, escapes at the end.
TEST(RTFReader, HostileInputStaysBounded)
{
    std::string deep(200000, '{');
    deep += "x";
    EXPECT_EQ(plainText(deep), "");
    std::string fonts;
    for (int i = 0; i < 5000; ++i)
        fonts += "{\\fonttbl";
    EXPECT_TRUE(VUIRTFReader::parseRTFontTable(fonts + "\\f1 A;").size() <= 2);
    EXPECT_EQ(plainText("\\u99999999999999999999 a\\uc2147483647\\u65 bcd"), plainText("\\u2147483647 a") + "A");
    for (const char* tail : {"\\", "\\'", "\\'4", "\\u", "{\\fonttbl", "\\'e9\\'"})
        EXPECT_NO_FATAL_FAILURE(plainText(tail)) << tail;
}
