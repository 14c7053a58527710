#include "MicrosoftProject/MPPFilter/CompoundFile/HNMPPDataReader.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/tests/CompoundFileTestSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

using namespace zk;
using namespace zk::test;

namespace {

// A file whose stream "Fields" holds `bytes`, beside a storage "Sub" with
// children B, A, C (created in that order).
std::string fileWithFields(const ScratchFolder& folder, const Bytes& bytes)
{
    std::string path = folder.file("fields.cfb");
    Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
    Ref<SSLStorage> top = root->rootStorage();
    top->createChildStreamWithName(U"Fields")->writeBuffer(bytes.data(), int32_t(bytes.size()));
    Ref<SSLStorage> sub = top->createChildStorageWithName(U"Sub");
    sub->createChildStreamWithName(U"B");
    sub->createChildStorageWithName(U"A");
    sub->createChildStreamWithName(U"C");
    EXPECT_TRUE(root->finishWriting());
    return path;
}

Ref<SSLStream> fields(const std::string& path)
{
    return make<SSLRoot>(path.c_str())->rootStorage()->childStreamWithName(U"Fields");
}

} // namespace

TEST(SSLStorage, ListingIsAPreOrderSnapshotAndErrorsHideIt)
{
    ScratchFolder folder;
    std::string path = fileWithFields(folder, {1});
    Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
    Ref<SSLStorage> sub = root->rootStorage()->childStorageWithName(U"Sub");
    EXPECT_EQ(sub->storageName(), "Sub");
    // Asked first, the type lists the children.
    EXPECT_EQ(sub->childTypeByIndex(1), kSSLInfoStorage);
    EXPECT_EQ(sub->childCount(), 3);
    EXPECT_EQ(sub->childNameByIndex(0), "B");
    EXPECT_EQ(sub->childNameByIndex(1), "A");
    EXPECT_EQ(sub->childNameByIndex(2), "C");
    EXPECT_EQ(sub->childTypeByIndex(2), kSSLInfoStream);
    EXPECT_EQ(sub->childNameByIndex(3), std::nullopt);
    EXPECT_EQ(sub->childTypeByIndex(-1), -1);

    EXPECT_FALSE(sub->childStreamWithName(U"Missing"));
    EXPECT_EQ(sub->childCount(), -1);
    EXPECT_EQ(sub->storageName(), std::nullopt);
    EXPECT_TRUE(sub->childStreamWithName(U"B"));
    EXPECT_EQ(sub->childCount(), 3);
}

TEST(SSLStorage, ChildrenCreatedLaterAppearOnlyForANewWrapper)
{
    ScratchFolder folder;
    std::string path = folder.file("w.cfb");
    Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
    Ref<SSLStorage> top = root->rootStorage();
    top->createChildStreamWithName(U"One");
    EXPECT_EQ(top->childCount(), 1);
    top->createChildStreamWithName(U"Two");
    EXPECT_EQ(top->childCount(), 1);
    EXPECT_EQ(root->rootStorage()->childCount(), 2);
    EXPECT_TRUE(root->finishWriting());
}

TEST(SSLStream, TypedReadsAreLittleEndian)
{
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF,                          // readLong / readULong
                   0x01, 0x80,                                      // readShort
                   0x00, 0x00, 0x80, 0x3F,                          // readFloat 1.0
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // readDouble 1.0
                   'A', 0, 'B', 0, 0, 0, 'C', 0, 'D', 0,            // readStringWithLength 5
                   'a', 'b', 'c', 0, 'd', 'e', 'f', 'g',            // readBytesIntoString 8
                   0xC3, 0x28,                                      // not UTF-8
                   0x7F};
    ScratchFolder folder;
    std::string path = fileWithFields(folder, bytes);
    Ref<SSLStream> s = fields(path);
    EXPECT_EQ(s->readLong(), -1);
    EXPECT_EQ(s->position(), 4u);
    s->rewind();
    EXPECT_EQ(s->readULong(), 4294967295u);
    EXPECT_EQ(s->readShort(), int16_t(0x8001));
    EXPECT_EQ(s->readFloat(), 1.0f);
    EXPECT_EQ(s->readDouble(), 1.0);
    EXPECT_EQ(s->readStringWithLength(5), "AB");
    EXPECT_EQ(s->position(), 24u);
    s->seekFromCurrentPos(4);
    EXPECT_EQ(s->readBytesIntoString(8), "abc");
    EXPECT_EQ(s->position(), 36u);
    EXPECT_EQ(s->readBytesIntoString(2), std::nullopt);
    EXPECT_EQ(s->readByte(), 0x7F);
    EXPECT_EQ(s->lastError(), 0);
    EXPECT_EQ(s->readByte(), 0);
    EXPECT_EQ(s->lastError(), kSSLErrorEndOfStream);
    EXPECT_EQ(s->readStringWithLength(0), "");
    EXPECT_EQ(s->readStringWithLength(4), std::nullopt);
    // A length from a file never allocates beyond the stream.
    s->seekFromStart(28);
    EXPECT_EQ(s->readBytesIntoString(0xFFFFFFFF), "abc");
}

TEST(SSLStream, TypedWritesReadBack)
{
    ScratchFolder folder;
    std::string path = folder.file("w.cfb");
    {
        Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
        Ref<SSLStream> s = root->rootStorage()->createChildStreamWithName(U"Fields");
        EXPECT_EQ(s->writeLEwstring(U"ab", 0), 3u);
        EXPECT_TRUE(s->writeLEshort(-2));
        EXPECT_TRUE(s->writeLEdword(0xA1B2C3D4));
        EXPECT_TRUE(s->writeLEdouble(-2.5));
        EXPECT_TRUE(s->writeLEfloat(0.5f));
        EXPECT_TRUE(s->writeLEwchar(U'\U0001F600'));
        EXPECT_FALSE(s->writeBuffer("x", -1));
        EXPECT_TRUE(root->finishWriting());
    }
    Bytes all = readAll(*fields(path));
    ASSERT_EQ(all.size(), 6u + 2 + 4 + 8 + 4 + 2);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 6), (Bytes{0x61, 0, 0x62, 0, 0, 0}));
    EXPECT_EQ(memReadShort(all, 6), -2);
    EXPECT_EQ(memReadUInt(all, 8), 0xA1B2C3D4u);
    EXPECT_EQ(memReadDouble(all, 12), -2.5);
    EXPECT_EQ(memReadFloat(all, 20), 0.5f);
    EXPECT_EQ(memReadUShort(all, 24), 0xF600);
}

TEST(SSLStream, MPPDatesAndTimes)
{
    struct Case {
        Bytes bytes;
        std::optional<double> date;      // readDate, seconds after the MPP epoch
        std::optional<double> dateTime;  // readDateTime
        double interval;                 // readTimeInterval
    };
    const Case cases[] = {
        {{0xFE, 0xFF, 0x00, 0x00}, 65534.0 * 86400, 0xFFFE * 6.0, 0xFFFE * 6.0},
        {{0xFF, 0xFF, 0x01, 0x00}, std::nullopt, 86400 + 65535 * 6.0, 86400 + 65535 * 6.0},
        {{0xC0, 0x12, 0xFF, 0xFF}, 0x12C0 * 86400.0, std::nullopt, 65535 * 86400.0 + 4800 * 6},
        {{0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt, std::nullopt, -1},
        {{0xFF, 0xFF, 0x00, 0x00}, std::nullopt, 393210, 393210},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        Ref<SSLStream> s = fields(fileWithFields(folder, c.bytes));
        auto seconds = [](std::optional<SystemDate> d) -> std::optional<double> {
            if (!d)
                return std::nullopt;
            return d->timeIntervalSinceDate(getMPPEpoch());
        };
        EXPECT_EQ(seconds(s->readDate()), c.date);
        s->rewind();
        EXPECT_EQ(seconds(s->readDateTime()), c.dateTime);
        s->rewind();
        EXPECT_EQ(s->readTimeInterval(), c.interval);
    }
    EXPECT_EQ(getMPPEpoch().unixTime(), 441676800.0);
}

TEST(SSLRoot, FailedOpeningLeavesAnUnusableRoot)
{
    ScratchFolder folder;
    std::string path = folder.file("empty");
    writeFile(path, {});
    Ref<SSLRoot> root = SSLRoot::rootWithFilename(path.c_str());
    EXPECT_EQ(root->lastError(), kSSLErrorEmptyFile);
    EXPECT_FALSE(root->rootStorage());
    EXPECT_EQ(root->lastError(), kSSLErrorInvalidArgument);
    EXPECT_TRUE(root->finishWriting()) << "nothing to complete in read mode";
}

TEST(SSLRoot, WrappersKeepTheirRootAlive)
{
    ScratchFolder folder;
    std::string path = fileWithFields(folder, {1, 2, 3});
    Ref<SSLStream> s = fields(path);  // the root's last outside reference is gone
    ASSERT_TRUE(s);
    EXPECT_EQ(readAll(*s), (Bytes{1, 2, 3}));
}

TEST(SSL, WideNamesConvert)
{
    EXPECT_EQ(SSL::wstringFromNSString("Ab\xC3\xA9\xF0\x9F\x98\x80"), (std::u32string{U'A', U'b', 0xE9, 0x1F600}));
    EXPECT_EQ(SSL::wstringFromNSString("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(SSL::stringWithWCharStr(std::u32string{U'x', 0xE9, 0, U'y'}), "x\xC3\xA9");
    EXPECT_EQ(SSL::stringWithWCharStr(std::u32string{0xD800}), "\xEF\xBF\xBD");
}

TEST(FieldDecoders, ReadLittleEndianValues)
{
    const uint8_t ff7f[] = {0xFF, 0x7F}, ffff[] = {0xFF, 0xFF}, six[] = {0x01, 0, 0, 0, 0x02, 0};
    EXPECT_EQ(memReadShort(ff7f, 0), 32767);
    EXPECT_EQ(memReadShort(ffff, 0), -1);
    EXPECT_EQ(memReadUShort(ffff, 0), 65535);
    EXPECT_EQ(memReadDurationLong6(six, 0), 8589934593);
    const uint8_t hour[] = {0x58, 0x02};
    EXPECT_EQ(memReadTime(hour, 0), 3600000000);
    const uint8_t eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(LE_GET_UINT8(eight), 0x0807060504030201u);
    uint8_t overlap[] = {1, 2, 3, 4};
    EXPECT_TRUE(memReadByteArray(overlap + 1, overlap, 0, 3));
    EXPECT_EQ(overlap[3], 3);

    struct DateCase {
        Bytes bytes;
        std::optional<double> days;
    };
    const DateCase dates[] = {{{0x01, 0x00}, 1}, {{0xFF, 0xFF}, std::nullopt}, {{0xFE, 0xFF}, -2}};
    for (const DateCase& c : dates) {
        std::optional<SystemDate> d = memReadDate(c.bytes, 0);
        ASSERT_EQ(d.has_value(), c.days.has_value());
        if (d) {
            EXPECT_EQ(d->timeIntervalSinceDate(getMPPEpoch()), *c.days * 86400);
        }
    }
    const uint8_t stamp[] = {0xC0, 0x12, 0x01, 0x00}, noTime[] = {0xFF, 0xFF, 0x01, 0x00};
    EXPECT_EQ(memReadTimestamp(stamp, 0)->unixTime(), 441676800.0 + 86400 + 8 * 3600);
    EXPECT_FALSE(memReadTimestamp(noTime, 0));
}

TEST(FieldDecoders, RefuseFieldsOutsideTheirBuffer)
{
    const uint8_t four[] = {1, 2, 3, 4};
    struct Case {
        int32_t offset;
        bool shortFits, intFits;
    };
    // The sum offset + width is taken in 64 bits: INT32_MAX must not wrap.
    const Case cases[] = {{0, true, true}, {2, true, false}, {3, false, false}, {-1, false, false},
                          {INT32_MAX, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(memReadShort(four, c.offset).has_value(), c.shortFits);
        EXPECT_EQ(memReadUInt(four, c.offset).has_value(), c.intFits);
        EXPECT_EQ(memReadTimestamp(four, c.offset).has_value(), c.intFits);
        EXPECT_EQ(memReadTime(four, c.offset).has_value(), c.shortFits);
    }
    EXPECT_FALSE(memReadDouble(four, 0));
    EXPECT_FALSE(memReadDurationLong6(four, 0));
    uint8_t into[4] = {9, 9, 9, 9};
    EXPECT_FALSE(memReadByteArray(into, four, 1, 4));
    EXPECT_EQ(into[0], 9) << "nothing copied";
    EXPECT_TRUE(memReadByteArray(into, four, 4, 0));
    EXPECT_FALSE(memReadByte(MPPByteView(), 0));
}

TEST(FieldDecoders, UnicodeTextEndsAtNulOrBuffer)
{
    // "Ab", a pair for U+1F600, NUL, then "x" that is not read.
    const uint8_t text[] = {'A', 0, 'b', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0, 'x', 0};
    std::string out = ">";
    EXPECT_EQ(memReadUnicode(&out, text, 0), 3);
    EXPECT_EQ(out, ">Ab\xF0\x9F\x98\x80");
    out.clear();
    EXPECT_EQ(memReadUnicode(&out, MPPByteView(text, 3), 2), 0) << "an odd last byte is dropped";
    EXPECT_EQ(memReadUnicode(&out, MPPByteView(text, 4), 2), 1);
    EXPECT_EQ(out, "b");
    EXPECT_THROW(memReadUnicode(&out, MPPByteView(text, 4), 4), std::logic_error);
    EXPECT_THROW(memReadUnicode(&out, text, -2), std::logic_error);
}

TEST(HNMPPDataReader, CheckErrorLogsAndLeavesTheReadersError)
{
    ScratchFolder folder;
    Ref<SSLStream> s = fields(fileWithFields(folder, {1}));
    s->readUByte();
    s->readUByte();
    ASSERT_EQ(s->lastError(), kSSLErrorEndOfStream);
    HNMPPDataReader reader(s, "FixedMeta", s, "FixedData", nullptr);
    ScopedLogCapture log;
    EXPECT_FALSE(reader.checkError(s.get(), "MPPFixedDataReader.openMetaStream"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message.rfind("ERROR: ", 0), 0u);
    EXPECT_TRUE(log.contains("MPPFixedDataReader.openMetaStream"));
    EXPECT_FALSE(reader.error());
    EXPECT_THROW(reader.open(), std::logic_error);
}
