#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MppImporterTestSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace zk {
namespace {

using test::Bytes;

constexpr int32_t kMagic = int32_t(0xFADFADBA);

// Reads a UID and an object ID as the first two integers of each data item;
// a slot whose first meta field is 7 holds a null object. Remembers the
// (offset, size) of every item it was asked about.
class IntUIDDirectory : public HNMSPIMPPDataDirectoryReader {
public:
    IntUIDDirectory() : HNMSPIMPPDataDirectoryReader(&HNMSPIMPP12PropertyList::shared(), 12) {}
    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull, HNMPPDataReader*) override
    {
        asked.push_back({dataItemOffset, dataItemSize});
        if (dataItemSize < 8)
            return -1;
        stream->seekFromStart(dataItemOffset);
        int32_t uid = stream->readInt();
        *objectID = stream->readInt();
        *isNull = metaFirstField == 7;
        return uid;
    }
    std::vector<std::pair<int32_t, int32_t>> asked;
};

// A meta stream: the 16-byte header, then one item per (first field, data
// offset), padded with the item's index to `itemSize`.
Bytes metaStream(const std::vector<std::pair<uint32_t, uint32_t>>& items, int32_t itemSize, int32_t magic = kMagic)
{
    Bytes b;
    for (int32_t v : {magic, 4, int32_t(items.size()), 0})
        test::putInt(b, v);
    for (size_t k = 0; k < items.size(); ++k) {
        test::putInt(b, int32_t(items[k].first));
        test::putInt(b, int32_t(items[k].second));
        for (int32_t i = 8; i < itemSize; ++i)
            b.push_back(uint8_t(k * 16 + size_t(i)));
    }
    return b;
}

// Data items of the given sizes back to back, each starting with its UID
// and object ID, then the bytes 0xA0, 0xA1, ...
Bytes dataStream(const std::vector<std::tuple<int32_t, int32_t, int32_t>>& items)
{
    Bytes b;
    for (auto [uid, objectID, size] : items) {
        Bytes item;
        test::putInt(item, uid);
        test::putInt(item, objectID);
        for (int32_t i = 8; i < size; ++i)
            item.push_back(uint8_t(0xA0 + i));
        item.resize(size_t(size));
        b.insert(b.end(), item.begin(), item.end());
    }
    return b;
}

struct FixedDataPair {
    test::ScratchCompoundFile file;
    IntUIDDirectory directory;
    Ref<HNMPPFixedDataReader> reader;

    FixedDataPair(const Bytes& meta, const Bytes& data, int32_t itemSize, int64_t firstIndex = 0, int32_t minSize = 0,
         int32_t maxSize = 0)
        : file({{U"FixedMeta", meta}, {U"FixedData", data}})
    {
        reader = make<HNMPPFixedDataReader>(file.stream(U"FixedMeta"), "FixedMeta", itemSize, kMagic, nullptr,
                                            firstIndex, file.stream(U"FixedData"), "FixedData", minSize, maxSize,
                                            &directory);
    }
    MPPFixedDataItemInfo info(int32_t uid)
    {
        MPPFixedDataItemInfo i{-1, -1, -1, -1, -1};
        EXPECT_TRUE(reader->dataItemInfo(&i, uid)) << "UID " << uid;
        return i;
    }
};

TEST(FixedDataReader, ItemSizeOfNinetyThreeFollowsTheStreamLength)
{
    struct Case {
        int64_t tableLength;
        int32_t size;
    };
    const Case cases[] = {{920, 92}, {930, 93}, {940, 94}, {1, 92}, {95, 94}, {0, 92}, {-3, 92}, {186 + 93, 93}};
    for (const Case& c : cases)
        EXPECT_EQ(HNMPPFixedDataReader::correctedMetaItemSize(93, 16 + c.tableLength), c.size) << c.tableLength;
    EXPECT_EQ(HNMPPFixedDataReader::correctedMetaItemSize(47, 16 + 920), 47);

    // 10 items of 92 bytes are read as such, not as 9 items of 93.
    std::vector<std::pair<uint32_t, uint32_t>> items(10, {0, 0});
    FixedDataPair p(metaStream(items, 92), dataStream({{1, 0, 8}}), 93);
    ASSERT_TRUE(p.reader->open());
    EXPECT_EQ(p.reader->metaStreamItemSize(), 92);
    EXPECT_EQ(p.reader->itemCount(), 10);
}

TEST(FixedDataReader, OpeningMapsSlotsToObjects)
{
    // Slot 0 lies below the first index; slot 2 is marked empty (4); slot 4's
    // item repeats UID 11 (the first slot wins, its object ID the last);
    // slot 5 is a null object; a half item at the end is ignored.
    Bytes data = dataStream({{90, 0, 10}, {11, 1, 12}, {92, 2, 8}, {13, 3, 16}, {11, 4, 10}, {15, 5, 9}});
    Bytes meta = metaStream({{0, 0}, {0, 10}, {4, 22}, {0, 30}, {0, 46}, {7, 56}}, 12);
    meta.resize(meta.size() + 6);
    FixedDataPair p(meta, data, 12, 1);
    ASSERT_TRUE(p.reader->open());
    EXPECT_EQ(p.reader->itemCount(), 6);

    std::vector<int32_t> uids = *p.reader->uniqueIDs();
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (std::vector<int32_t>{11, 13, 15}));
    EXPECT_EQ(p.reader->nullIDs(), (std::set<int32_t>{15}));
    EXPECT_EQ(*p.reader->indexMap(), (MPPFixedIndexMap{{1, 11}, {3, 13}, {4, 11}, {5, 15}}));

    MPPFixedDataItemInfo i = p.info(11);
    EXPECT_EQ((std::vector<int32_t>{i.index, i.metaOffset, i.metaSize, i.dataOffset, i.dataSize}),
              (std::vector<int32_t>{1, 28, 12, 10, 12}));
    EXPECT_EQ(p.info(15).dataSize, 9) << "the last item ends at the stream's end";
    EXPECT_EQ(p.reader->objectIDforUniqueID(11), 4);
    EXPECT_EQ(p.reader->objectIDforUniqueID(13), 3);
    EXPECT_EQ(p.reader->objectIDforUniqueID(90), -1);
    EXPECT_FALSE(p.reader->dataItemInfo(nullptr, 90));
}

TEST(FixedDataReader, ItemSizeCorrections)
{
    // Slots 0 and 1 name the same record: both measure it to slot 2's start
    // (the first slot used to get the minimum size and lose the record's
    // later fields). Slot 2's successor lies beyond the stream: slot 2 has no
    // object and slot 3 is measured from slot 2's start. The maximum cuts the
    // last item.
    Bytes data = dataStream({{1, 0, 10}, {3, 0, 12}, {4, 0, 40}});
    FixedDataPair p(metaStream({{0, 0}, {0, 0}, {0, 10}, {0, 5000}, {0, 22}}, 12), data, 12, 0, 8, 30);
    ASSERT_TRUE(p.reader->open());
    EXPECT_EQ(p.directory.asked,
              (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {0, 10}, {10, 12}, {22, 30}}));
    EXPECT_EQ(p.info(1).dataSize, 10);
    // Two slots at the same offset before the stream's end: the record runs
    // to the end.
    FixedDataPair last(metaStream({{0, 0}, {0, 10}, {0, 10}}, 12), dataStream({{1, 0, 10}, {2, 0, 14}}), 12, 0, 8);
    ASSERT_TRUE(last.reader->open());
    EXPECT_EQ(last.info(2).dataSize, 14);
    EXPECT_EQ(p.info(3).index, 3);
    EXPECT_EQ(p.info(3).dataOffset, 10);
    EXPECT_EQ(p.info(4).dataSize, 30);
}

TEST(FixedDataReader, DataOffsetBeyondTheStreamGivesAnEmptyItem)
{
    FixedDataPair p(metaStream({{0, 4000}}, 12), dataStream({{1, 0, 10}}), 12);
    ASSERT_TRUE(p.reader->open());
    EXPECT_EQ(p.directory.asked, (std::vector<std::pair<int32_t, int32_t>>{{4000, 0}}));
    EXPECT_TRUE(p.reader->uniqueIDs()->empty());
}

TEST(FixedDataReader, FieldsMustLieInsideTheirItem)
{
    Bytes data = dataStream({{5, 0, 20}});
    // A timestamp at data offset 8: time 4800, day 1.
    data[8] = 0xC0, data[9] = 0x12, data[10] = 0x01, data[11] = 0x00;
    FixedDataPair p(metaStream({{0, 0}}, 47), data, 47);
    ASSERT_TRUE(p.reader->open());

    int8_t b = 0;
    EXPECT_TRUE(p.reader->readMetaByte(&b, 5, 45));
    EXPECT_EQ(uint8_t(b), 45);
    EXPECT_FALSE(p.reader->readMetaByte(&b, 5, 46)) << "a field may not end on the item's last byte";
    EXPECT_FALSE(p.reader->readMetaByte(&b, 5, -1));
    uint32_t u = 0;
    EXPECT_TRUE(p.reader->readMetaUInt(&u, 5, 8));
    EXPECT_EQ(u, 0x0B0A0908u);

    int32_t i = 0;
    EXPECT_TRUE(p.reader->readDataInt(&i, 5, 16));
    EXPECT_EQ(uint32_t(i), 0xB3B2B1B0u);
    EXPECT_FALSE(p.reader->readDataInt(&i, 5, 17));
    ASSERT_TRUE(p.reader->error());
    EXPECT_EQ(p.reader->error()->domain, kOLE2StreamReaderErrorDomain);
    EXPECT_EQ(p.reader->error()->localizedDescription,
              "Invalid data offset (17) and size (4) for object with UID=5.");
    EXPECT_FALSE(p.reader->readDataInt(&i, 5, INT32_MAX)) << "no overflow of offset + width";
    EXPECT_FALSE(p.reader->readDataInt(&i, 6, 0));
    EXPECT_EQ(p.reader->error()->localizedDescription, "Invalid object UID value (6).");
    EXPECT_TRUE(p.reader->readDataShort(nullptr, 5, 0));
    EXPECT_FALSE(p.reader->error()) << "a successful read clears the error";

    SystemDate date;
    EXPECT_TRUE(p.reader->readDataTimestamp(&date, 5, 8));
    EXPECT_EQ(date.unixTime(), 441676800.0 + 86400 + 8 * 3600);
    EXPECT_FALSE(p.reader->readDataTimestamp(&date, 5, 16)) << "8 bytes must fit";

    uint8_t bytes[4] = {};
    EXPECT_TRUE(p.reader->readDataByteArray(bytes, 4, 5, 16));
    EXPECT_EQ(bytes[3], 0xB3);
    EXPECT_FALSE(p.reader->readDataByteArray(bytes, 5, 5, 16));
    EXPECT_TRUE(p.reader->readMetaRawByteArray(bytes, 4, 0));
    EXPECT_EQ(*memReadUInt(bytes, 0), uint32_t(kMagic));
    EXPECT_FALSE(p.reader->readDataRawByteArray(bytes, 4, 18));
}

TEST(FixedDataReader, UnicodeNeedsItsTerminatorInsideTheItem)
{
    Bytes text = {'H', 0, 'i', 0, 0, 0, 'x', 0};
    Bytes data = dataStream({{5, 0, 8}});
    data.insert(data.end(), text.begin(), text.end());
    FixedDataPair p(metaStream({{0, 0}}, 12), data, 12);
    ASSERT_TRUE(p.reader->open());
    std::string s = "<";
    EXPECT_TRUE(p.reader->readDataUnicode(&s, 5, 8));
    EXPECT_EQ(s, "<Hi");
    EXPECT_TRUE(p.reader->readDataUnicode(nullptr, 5, 12));
    EXPECT_FALSE(p.reader->readDataUnicode(&s, 5, 14)) << "no NUL before the end";
    EXPECT_EQ(s, "<Hi");
}

TEST(FixedDataReader, SecondPairFollowsTheFirstPairsIndexMap)
{
    test::ScratchCompoundFile file({{U"FixedMeta", metaStream({{0, 0}, {0, 10}, {0, 20}}, 12)},
                                    {U"FixedData", dataStream({{21, 1, 10}, {22, 2, 10}, {23, 3, 10}})},
                                    {U"Fixed2Meta", metaStream({{0, 0}, {0, 6}, {0, 12}}, 16)},
                                    {U"Fixed2Data", Bytes(18, 0x77)}});
    IntUIDDirectory directory;
    auto first = make<HNMPPFixedDataReader>(file.stream(U"FixedMeta"), "FixedMeta", 12, kMagic, nullptr, 1,
                                            file.stream(U"FixedData"), "FixedData", 0, 0, &directory);
    ASSERT_TRUE(first->open());
    auto second = make<HNMPPFixedDataReader>(file.stream(U"Fixed2Meta"), "Fixed2Meta", 16, kMagic,
                                             first->indexMap(), 1, file.stream(U"Fixed2Data"), "Fixed2Data", 0,
                                             0, &directory);
    ASSERT_TRUE(second->open());
    EXPECT_EQ(directory.asked.size(), 2u) << "the second pair asks no UID rule";
    std::vector<int32_t> uids = *second->uniqueIDs();
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (std::vector<int32_t>{22, 23}));
    MPPFixedDataItemInfo info;
    ASSERT_TRUE(second->dataItemInfo(&info, 23));
    EXPECT_EQ(info.dataOffset, 12);
    EXPECT_EQ(info.dataSize, 6);
    EXPECT_EQ(first->objectIDforUniqueID(23), 3);
    EXPECT_EQ(second->objectIDforUniqueID(23), -1);
    EXPECT_TRUE(second->isFixed2Stream());
}

TEST(FixedDataReader, RefusesWrongMagicAndEmptyData)
{
    FixedDataPair wrong(metaStream({{0, 0}}, 12, 0x12345678), dataStream({{1, 0, 10}}), 12);
    EXPECT_FALSE(wrong.reader->open());
    EXPECT_FALSE(wrong.reader->uniqueIDs());
    EXPECT_FALSE(wrong.reader->dataItemInfo(nullptr, 1));

    ScopedLogCapture log;
    FixedDataPair empty(metaStream({{0, 0}}, 12), Bytes{}, 12);
    EXPECT_TRUE(empty.reader->open());
    EXPECT_TRUE(empty.reader->uniqueIDs()->empty());
    EXPECT_TRUE(log.contains("Don't know fixed data stream size."));

    // A meta stream too short for its header holds no items.
    FixedDataPair shortMeta(Bytes{0xBA, 0xAD, 0xDF, 0xFA, 4, 0}, dataStream({{1, 0, 10}}), 12);
    EXPECT_TRUE(shortMeta.reader->open());
    EXPECT_EQ(shortMeta.reader->itemCount(), 0);
}

TEST(FixedDataReader, CallersMustPairNamesAndIndexMaps)
{
    test::ScratchCompoundFile file({{U"A", Bytes(20, 0)}});
    Ref<SSLStream> s = file.stream(U"A");
    auto create = [&](const char* meta, const char* data, bool withMap) {
        make<HNMPPFixedDataReader>(s, meta, 12, kMagic, withMap ? std::make_shared<MPPFixedIndexMap>() : nullptr, 0,
                                   s, data, 0, 0, nullptr);
    };
    EXPECT_THROW(create("FixedMeta", "Fixed2Data", false), std::logic_error);
    EXPECT_THROW(create("FixedMeta", "FixedData", true), std::logic_error);
    EXPECT_THROW(create("Fixed2Meta", "Fixed2Data", false), std::logic_error);
    EXPECT_NO_THROW(create("Fixed2Meta", "Fixed2Data", true));
}

} // namespace
} // namespace zk
