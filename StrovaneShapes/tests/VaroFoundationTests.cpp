#include "Platform/Foundation/RunLoop.h"
#include "StrovaneShapes/VaroAppKit/VAFontDescriptor.h"
#include "StrovaneShapes/VaroFoundation/VFCharacterScanner.h"
#include "StrovaneShapes/VaroFoundation/VFCollectionOperations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace zk;

TEST(VaroFoundation, DictionaryAndArrayOperations)
{
    ValueDictionary d{{"Pad", 5.0}};
    setDoubleValue(d, "Pad", 5, 5);
    EXPECT_FALSE(d.count("Pad"));
    setDoubleValue(d, "Pad", 7, 5);
    EXPECT_EQ(d.at("Pad").doubleValue(), 7);
    setFloatValue(d, "F", 0.1f);
    EXPECT_EQ(d.at("F").doubleValue(), double(0.1f));
    EXPECT_EQ(floatForKey(d, "F", 3), 0.1f);
    EXPECT_EQ(floatForKey(d, "missing", 3), 3);
    setUnsignedIntValue(d, "U", 4000000000u);
    EXPECT_EQ(d.at("U").integerValue(), 4000000000);
    setObject(d, "None", std::nullopt);
    EXPECT_FALSE(d.count("None"));

    ValueDictionary typing{{"kern", 1.0}, {"font", "x"}};
    EXPECT_EQ(dictionaryWithPossiblyRemovedObject(typing, std::nullopt, "kern"), (ValueDictionary{{"font", "x"}}));
    EXPECT_EQ(dictionaryWithPossiblyRemovedObject(typing, Value(2.0), "kern").at("kern").doubleValue(), 2);
    EXPECT_EQ(typing.at("kern").doubleValue(), 1); // the original is untouched

    EXPECT_EQ(arrayWithCount(4, [](size_t i) { return int(i * i); }), (std::vector<int>{0, 1, 4, 9}));
    // Equal elements keep their order of insertion.
    std::vector<std::pair<int, char>> sorted;
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    for (auto e : {std::pair{3, 'a'}, std::pair{1, 'b'}, std::pair{3, 'c'}, std::pair{2, 'd'}})
        insertObjectInArraySorted(e, sorted, byKey);
    EXPECT_EQ(sorted, (std::vector<std::pair<int, char>>{{1, 'b'}, {2, 'd'}, {3, 'a'}, {3, 'c'}}));
    EXPECT_EQ(indexWhereObjectWouldBelong(std::pair{0, 'x'}, sorted, byKey), 0u);
    EXPECT_EQ(indexWhereObjectWouldBelong(std::pair{9, 'x'}, sorted, byKey), 4u);
}

TEST(VaroFoundation, QueuedWorkRunsOnce)
{
    auto object = make<Object>();
    int runs = 0;
    for (int i = 0; i < 3; ++i)
        queueSelectorOnce(object, "resize", [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(runs, 1);
    queueSelectorOnce(object, "resize", [&] { ++runs; });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(runs, 2);
}

TEST(VaroFoundation, CharacterScanner)
{
    VFStringCharacterScanner scanner(u"Content-Type: text/HTML; 00e9zz");
    VFCharacterSet colon(":");
    EXPECT_EQ(scanner.readFullTokenWithDelimiterCharacterSet(colon, true), u"content-type");
    EXPECT_TRUE(scanner.scanString(u": ", true));
    EXPECT_EQ(scanner.readCharacter(), U':');
    EXPECT_TRUE(scanner.scanString(u" "));
    EXPECT_FALSE(scanner.scanString(u"texts"));
    EXPECT_EQ(scanner.readTokenFragmentWithDelimiterCharacterSet(VFCharacterSet(";")), u"text/HTML");
    EXPECT_EQ(scanner.readFullTokenWithDelimiterCharacterSet(VFCharacterSet(";")), std::nullopt);
    scanner.skipPeekedCharacter();
    scanner.skipPeekedCharacter();
    EXPECT_EQ(scanner.scanHexadecimalNumberMaximumDigits(2), 0u);
    EXPECT_EQ(scanner.scanHexadecimalNumberMaximumDigits(8), 0xe9u);
    EXPECT_EQ(scanner.scanHexadecimalNumberMaximumDigits(8), std::nullopt);
    EXPECT_EQ(scanner.readFullTokenWithDelimiterCharacterSet(colon), u"zz");
    EXPECT_EQ(scanner.peekCharacter(), VFCharacterScanner::endOfData);
    EXPECT_FALSE(scanner.fetchMoreData());
    EXPECT_EQ(stringWithCharacter(U'\u20AC'), "\xE2\x82\xAC");
}

TEST(VaroFoundation, DatePatternsAndFileAttributes)
{
    EXPECT_EQ(VFDateFormatStringForOldFormatString("%Y-%m-%d %H:%M:%S %z"), "yyyy-MM-dd HH:mm:ss ZZZ");
    EXPECT_EQ(VFDateFormatStringForOldFormatString("at %I o'clock %p, 100%%"), "'at 'hh' o''clock 'a, 100%");

    char dir[] = "/tmp/zk-vf-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string file = std::string(dir) + "/f", link = std::string(dir) + "/l";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("12345", f);
    std::fclose(f);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    auto followed = attributesOfItemAtPath(link, true, nullptr);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->type, VFFileAttributes::Type::Regular);
    EXPECT_EQ(followed->size, 5u);
    EXPECT_EQ(attributesOfItemAtPath(link, false, nullptr)->type, VFFileAttributes::Type::SymbolicLink);
    std::string error;
    EXPECT_FALSE(attributesOfItemAtPath(std::string(dir) + "/missing", true, &error));
    EXPECT_FALSE(error.empty());
    std::remove(link.c_str());
    std::remove(file.c_str());
    rmdir(dir);
}

TEST(VaroFoundation, FontDescriptors)
{
    VAFontDescriptor serif("DejaVu Serif", 14);
    EXPECT_EQ(serif.newFontDescriptorWithBold(true).newFontDescriptorWithItalic(true).font(), Font("DejaVu Serif", 14, true, true));
    EXPECT_EQ(serif.font(), Font("DejaVu Serif", 14));
    EXPECT_FALSE(VAFontDescriptor("NoSuchFontAnywhere", 14).font());
    EXPECT_FALSE(VAFontDescriptor("DejaVu Serif", 0).font());
}
