// Plain text of RTF notes: our own reading, and the same documents read by
// unrtf, an independent converter, where it is installed.

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/RTFPlainText.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/tests/CompoundFileTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zk {
namespace {

TEST(RTFPlainText, BodyTextWithoutDestinationsAndFormatting)
{
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 Order \\b crates\\b0  early.\\par}",
         "Order crates early.\n"},
        {"{\\rtf1 one\\line two\\tab three\\par}", "one\ntwo\tthree\n"},
        {"{\\rtf1 Caf\\'e9 \\'80 \\u8364? \\uc2\\u8212xx!}", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x82\xAC \xE2\x80\x94!"},
        {"{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        {"{\\rtf1 {\\*\\generator Writer;}{\\info{\\author X}}kept {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}",
         "kept link"},
        {"{\\rtf1 \\u-4064?}", "\xEF\x80\xA0"},  // negative: the code unit + 65536
        {"{\\rtf1 before}after", "before"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainTextOfRTF(c.rtf), std::optional<std::string>(c.text)) << c.rtf;

    EXPECT_FALSE(plainTextOfRTF("plain text"));
    EXPECT_FALSE(plainTextOfRTF(""));
    // Nesting deeper than any note is refused rather than followed.
    EXPECT_FALSE(plainTextOfRTF("{\\rtf1 " + std::string(100000, '{')));
    // Cut short: what was read so far.
    EXPECT_EQ(plainTextOfRTF("{\\rtf1 abc\\"), std::optional<std::string>("abc"));
    EXPECT_EQ(plainTextOfRTF("{\\rtf1 x\\'4"), std::optional<std::string>("x"));
}

TEST(RTFPlainText, NotesInRTFReadAsTheirText)
{
    const std::string note = "{\\rtf1 Call the landlord.\\par}";
    std::vector<uint8_t> bytes(note.begin(), note.end());
    bytes.push_back(0);
    std::string text;
    EXPECT_EQ(memReadUnicode(&text, bytes, 0), 19);
    EXPECT_EQ(text, "Call the landlord.\n");
}

// unrtf writes Latin-1 and a banner above a line of dashes; whitespace is
// compared collapsed, since it lays out tabs and line ends its own way.
std::string collapsed(const std::string& text)
{
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string latin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == 0xC3 && i + 1 < utf8.size()) {
            out += char(static_cast<unsigned char>(utf8[++i]) + 0x40);
        } else {
            out += char(byte);
        }
    }
    return out;
}

TEST(RTFPlainText, AgreesWithUnrtf)
{
    std::string version;
    if (test::runProgram({"unrtf", "--version"}, &version) != 0 && version.empty())
        GTEST_SKIP() << "unrtf is not installed";
    const char* documents[] = {
        ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 Order the \\b crates\\b0 "
         " early.\\par Second line\\par Caf\\'e9 au lait\\par}"),
        "{\\rtf1\\ansi{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}}\\pard Pack {\\i desks} and {\\ul chairs}.\\par}",
        "{\\rtf1 Braces \\{ and \\} and a backslash \\\\ stay.\\par}",
    };
    test::ScratchFolder folder;
    for (const char* document : documents) {
        const std::string path = folder.file("note.rtf");
        std::ofstream(path) << document;
        std::string converted;
        ASSERT_EQ(test::runProgram({"unrtf", "--text", path}, &converted), 0);
        const size_t dashes = converted.find("-----------------\n");
        if (dashes != std::string::npos)
            converted = converted.substr(converted.find('\n', dashes) + 1);
        const std::optional<std::string> ours = plainTextOfRTF(document);
        ASSERT_TRUE(ours);
        EXPECT_EQ(collapsed(latin1(*ours)), collapsed(converted)) << document;
    }
}

} // namespace
} // namespace zk
