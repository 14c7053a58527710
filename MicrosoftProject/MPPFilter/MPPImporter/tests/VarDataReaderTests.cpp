#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zk {
namespace {

using test::Bytes;

constexpr int32_t kVarDataMagic = int32_t(0xFADFADBA);

struct Item {
    int32_t uid, property;
    uint32_t offset;
};

// "VarMeta" in the layout of version 12 (or 9), with `count` in its header.
Bytes varMeta(const std::vector<Item>& items, bool version9, int32_t count)
{
    Bytes b;
    for (int32_t v : {kVarDataMagic, 4, count, 0, 0, 0})
        test::putInt(b, v);
    for (const Item& i : items) {
        if (version9) {
            test::putInt(b, (i.uid & 0xFFFFFF) | (i.property << 24));
            test::putInt(b, int32_t(i.offset));
        } else {
            test::putInt(b, i.uid);
            test::putInt(b, int32_t(i.offset));
            b.push_back(uint8_t(i.property));
            b.push_back(uint8_t(i.property >> 8));
            b.push_back(0), b.push_back(0);
        }
    }
    return b;
}

void putElement(Bytes& b, const Bytes& value, int32_t length = -1)
{
    test::putInt(b, length < 0 ? int32_t(value.size()) : length);
    b.insert(b.end(), value.begin(), value.end());
}

struct VarFile {
    test::ScratchCompoundFile file;
    HNMSPIMPPDataDirectoryReader directory;
    Ref<HNMPPVarDataReader> reader;

    VarFile(const Bytes& meta, const Bytes& data, const HNMSPIMPPPropertyList& list, int32_t itemSize)
        : file({{U"VarMeta", meta}, {U"Var2Data", data}}), directory(&list, list.mppVersion())
    {
        reader = make<HNMPPVarDataReader>(file.stream(U"VarMeta"), "VarMeta", itemSize, kVarDataMagic,
                                          file.stream(U"Var2Data"), "Var2Data", &directory);
    }
};

// Elements: 0 an int 0x11223344, 8 the 2-byte FE FF, 14 a timestamp, 22 the
// text "Ab", 32 an empty element, 36 a 3-byte value, 43 a value that claims
// 100 bytes but holds 4.
Bytes sampleData()
{
    Bytes d;
    putElement(d, {0x44, 0x33, 0x22, 0x11});
    putElement(d, {0xFE, 0xFF});
    putElement(d, {0xC0, 0x12, 0x01, 0x00});
    putElement(d, {'A', 0, 'b', 0, 0, 0});
    putElement(d, {});
    putElement(d, {1, 2, 3});
    putElement(d, {9, 9, 9, 9}, 100);
    return d;
}

TEST(VarDataReader, IndexesValuesByUIDAndProperty)
{
    const std::vector<Item> items = {{30, 1, 0},  {7, 2, 8},  {7, -2, 14}, {30, 3, 22}, {5, 4, 32},
                                     {30, 1, 8},  {9, 5, 36}, {9, 6, 43},  {9, 7, 4000}};
    // The header claims far more items than the stream holds.
    VarFile v(varMeta(items, false, 1 << 30), sampleData(), HNMSPIMPP12PropertyList::shared(), 12);
    ASSERT_TRUE(v.reader->open());
    EXPECT_EQ(v.reader->itemCount(), 9);
    EXPECT_EQ(v.reader->uidArray(), (std::vector<int32_t>{7, 9, 30})) << "5 has only an empty value";
    EXPECT_TRUE(v.reader->hasDataForObjectUID(7, -2)) << "property IDs are signed 16-bit";
    EXPECT_FALSE(v.reader->hasDataForObjectUID(9, 7)) << "element beyond the stream";

    int32_t i = 0;
    EXPECT_TRUE(v.reader->readDataInt(&i, 30, 1, 0));
    EXPECT_EQ(i, 0x11223344) << "the first item of a key wins";
    EXPECT_FALSE(v.reader->readDataInt(&i, 30, 1, 1));
    EXPECT_FALSE(v.reader->readDataInt(&i, 30, 1, -1));
    EXPECT_FALSE(v.reader->error()) << "bounds failures record no error";
    EXPECT_FALSE(v.reader->readDataInt(&i, 30, 2, 0));

    int32_t size = 0;
    ASSERT_TRUE(v.reader->getDataSize(&size, 9, 6));
    EXPECT_EQ(size, 4) << "a value never reaches past the stream's end";

    struct DoubleCase {
        int32_t uid, property;
        bool ok;
        double value;
    };
    const DoubleCase doubles[] = {{7, 2, true, -2.0}, {30, 1, true, 287454020.0}, {9, 5, false, 0}, {1, 1, false, 0}};
    for (const DoubleCase& c : doubles) {
        double d = 0;
        EXPECT_EQ(v.reader->readDataAsDouble(&d, c.uid, c.property, 99), c.ok) << c.uid;
        if (c.ok) {
            EXPECT_EQ(d, c.value);
        }
    }

    SystemDate date;
    EXPECT_TRUE(v.reader->readDataTimestamp(&date, 7, -2, 0));
    EXPECT_EQ(date.unixTime(), 441676800.0 + 86400 + 8 * 3600);
    std::string text = ">";
    EXPECT_TRUE(v.reader->readDataUnicode(&text, 30, 3, 0));
    EXPECT_TRUE(v.reader->readDataUnicode(&text, 30, 3, 6)) << "nothing left, nothing appended";
    EXPECT_EQ(text, ">Ab");
    uint8_t bytes[3] = {};
    EXPECT_TRUE(v.reader->readDataByteArray(bytes, 3, 9, 5, 0));
    EXPECT_EQ(bytes[2], 3);
    EXPECT_FALSE(v.reader->readDataByteArray(bytes, 3, 9, 5, 1));
}

TEST(VarDataReader, NullTimestampAndVersionNineItems)
{
    Bytes d;
    putElement(d, {0xFF, 0xFF, 0xFF, 0xFF});
    putElement(d, {0x00, 0x00, 0x00, 0x00});
    VarFile v(varMeta({{0x030201, 0x90, 0}, {4, 1, 8}}, true, 2), d, HNMSPIMPP9PropertyList::shared(), 8);
    ASSERT_TRUE(v.reader->open());
    SystemDate date;
    EXPECT_FALSE(v.reader->readDataTimestamp(&date, 197121, 144, 0)) << "24-bit UID, unsigned property";
    EXPECT_TRUE(v.reader->hasDataForObjectUID(197121, 144));
    EXPECT_TRUE(v.reader->readDataTimestamp(&date, 4, 1, 0));
    EXPECT_EQ(date.unixTime(), 441676800.0);
}

TEST(VarDataReader, RefusesWrongMagicAndWrongItemSize)
{
    Bytes d;
    putElement(d, {1, 2, 3, 4});
    putElement(d, {1, 2, 3, 4});
    Bytes meta = varMeta({{1, 1, 0}, {2, 1, 8}}, false, 2);
    {
        VarFile v(meta, d, HNMSPIMPP12PropertyList::shared(), 16);
        EXPECT_THROW(v.reader->open(), std::logic_error);
    }
    meta[0] = 0;
    VarFile v(meta, d, HNMSPIMPP12PropertyList::shared(), 12);
    EXPECT_FALSE(v.reader->open());
    EXPECT_TRUE(v.reader->uidArray().empty());
    // A meta stream shorter than its header holds nothing.
    VarFile shortMeta(Bytes{0xBA, 0xAD, 0xDF, 0xFA, 4, 0, 0, 0, 9}, d, HNMSPIMPP12PropertyList::shared(), 12);
    EXPECT_TRUE(shortMeta.reader->open());
    EXPECT_EQ(shortMeta.reader->itemCount(), 0);
}

} // namespace
} // namespace zk
