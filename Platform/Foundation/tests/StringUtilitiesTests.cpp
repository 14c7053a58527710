#include "Platform/Foundation/StringUtilities.h"
#include "Platform/Foundation/VFCharacterSet.h"
#include "Platform/Foundation/VFStringScanner.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zk;

TEST(StringUtilities, EmptyStringMeansNoneOrEmpty)
{
    EXPECT_TRUE(isEmptyString(std::optional<std::string>()));
    EXPECT_TRUE(isEmptyString(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(isEmptyString(std::string()));
    EXPECT_FALSE(isEmptyString(" "));
}

TEST(StringUtilities, JoinsWithBareCommas)
{
    EXPECT_EQ(componentsJoinedByComma({"21FS", "12SS", "21SF+3600"}), "21FS,12SS,21SF+3600");
    EXPECT_EQ(componentsJoinedByComma({}), "");
}

TEST(StringUtilities, IdenticalMeansSameObjectsInSameOrder)
{
    Ref<Object> a = make<Object>(), b = make<Object>(), otherA = make<Object>();
    std::vector<Ref<Object>> ab{a, b};
    EXPECT_TRUE(isIdenticalToArray(ab, std::vector<Ref<Object>>{a, b}));
    EXPECT_FALSE(isIdenticalToArray(ab, std::vector<Ref<Object>>{b, a}));
    EXPECT_FALSE(isIdenticalToArray(ab, std::vector<Ref<Object>>{otherA, b}));
    EXPECT_FALSE(isIdenticalToArray(ab, std::vector<Ref<Object>>{a}));
}

TEST(StringUtilities, RelativePaths)
{
    const struct {
        const char* base;
        const char* file;
        std::optional<std::string> expected;
    } cases[] = {
        {"/Users/a/Docs", "/Users/a/Docs/img/x.png", "img/x.png"},
        {"/Users/a/Docs", "/Users/a/Pictures/x.png", "../Pictures/x.png"},
        {"/Users/a/Docs/", "/Users/a//Pictures/./x.png", "../Pictures/x.png"},
        {"/Users/a", "/Volumes/B/x", "/Volumes/B/x"},
        {"/Users/a", "/Users/a", ""},
        {"../../b", "../c", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativePathToFilename(c.base, c.file), c.expected) << c.base << " " << c.file;
}

TEST(StringUtilities, RemovesOnlyATrueSuffix)
{
    EXPECT_EQ(stringByRemovingSuffix("plan.zarvik", ".zarvik"), "plan");
    EXPECT_EQ(stringByRemovingSuffix("plan.zarvik", ".xml"), "plan.zarvik");
    EXPECT_EQ(stringByRemovingSuffix("ik", "zarvik"), "ik");
}

TEST(VFCharacterSet, ClassesFollowUnicode)
{
    VFCharacterSet ws = VFCharacterSet::whitespaceCharacterSet();
    for (char32_t c : {U' ', U'\t', U'\u00a0', U'\u2003', U'\u3000'})
        EXPECT_TRUE(ws.characterIsMember(c)) << uint32_t(c);
    for (char32_t c : {U'\n', U'\r', U'x', U'\u200b'})
        EXPECT_FALSE(ws.characterIsMember(c)) << uint32_t(c);
    EXPECT_TRUE(VFCharacterSet::decimalDigitCharacterSet().characterIsMember(U'\u0663'));  // Arabic-Indic three
    EXPECT_FALSE(VFCharacterSet::decimalDigitCharacterSet().characterIsMember(U'a'));
    VFCharacterSet letters = VFCharacterSet::letterCharacterSet();
    EXPECT_TRUE(letters.characterIsMember(U'\u00e9'));
    EXPECT_TRUE(letters.characterIsMember(U'\u65e5'));
    EXPECT_FALSE(letters.characterIsMember(U'1'));
}

TEST(VFCharacterSet, EditsAndInversion)
{
    VFCharacterSet s("ab\u00e9");
    EXPECT_TRUE(s.characterIsMember(U'\u00e9'));
    s.removeCharactersInString("a");
    EXPECT_FALSE(s.characterIsMember(U'a'));
    s.formUnionWithCharacterSet(VFCharacterSet::decimalDigitCharacterSet());
    EXPECT_TRUE(s.characterIsMember(U'7'));
    VFCharacterSet all;
    all.addAllCharacters();
    all.removeCharacter(U',');
    EXPECT_FALSE(all.characterIsMember(U','));
    EXPECT_TRUE(all.characterIsMember(U'\U0001F600'));
    EXPECT_TRUE(all.invertedSet().characterIsMember(U','));
}

TEST(VFStringScanner, ScansTokensNumbersAndRewinds)
{
    VFStringScanner scanner("  \u00e9t\u00e9 -42 3.5e2x @tag(2d)");
    scanner.skipWhitespace();
    EXPECT_EQ(scanner.scanCharactersFromSet(VFCharacterSet::letterCharacterSet()), "\u00e9t\u00e9");
    scanner.skipWhitespace();
    scanner.setRewindMark();
    EXPECT_EQ(scanner.scanInteger(), -42);
    scanner.rewindToMark();
    EXPECT_EQ(scanner.scanDouble(), -42.0);
    scanner.skipWhitespace();
    EXPECT_EQ(scanner.scanDouble(), 350.0);
    EXPECT_EQ(scanner.peekCharacter(), U'x');
    EXPECT_EQ(scanner.scanUpToCharacter(U'@'), "x ");
    EXPECT_TRUE(scanner.scanString("@tag", true));
    EXPECT_TRUE(scanner.scanString("@tag("));
    EXPECT_EQ(scanner.scanUpToString(")"), "2d");
    EXPECT_EQ(scanner.scanCharacter(), U')');
    EXPECT_TRUE(scanner.isAtEnd());
    EXPECT_EQ(scanner.scanCharacter(), VFStringScanner::endOfData);
}

TEST(VFStringScanner, NumbersThatDoNotFitLeaveThePositionAlone)
{
    VFStringScanner big("99999999999999999999");
    EXPECT_FALSE(big.scanInteger());
    EXPECT_EQ(big.scanLocation(), 0u);
    VFStringScanner lowest("-9223372036854775808");
    EXPECT_EQ(lowest.scanInteger(), std::numeric_limits<int64_t>::min());
    VFStringScanner noDigits("-.e5");
    EXPECT_FALSE(noDigits.scanDouble());
    EXPECT_EQ(noDigits.scanLocation(), 0u);
    VFStringScanner exponentLess("2ed");
    EXPECT_EQ(exponentLess.scanDouble(), 2.0);
    EXPECT_EQ(exponentLess.scanLocation(), 1u);
}
