#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/tests/CompoundFileTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zk;
using namespace zk::test;

namespace {

constexpr uint32_t kEnd = 0xFFFFFFFE;

// A file of our writer: stream "Big" (5000 bytes, sectors 0 to 9), storage
// "Sub" holding stream "Small" (100 bytes, in the mini stream), entries 1 to 3.
Bytes sampleFile(const ScratchFolder& folder)
{
    std::string path = folder.file("sample.cfb");
    {
        Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
        Ref<SSLStorage> top = root->rootStorage();
        Bytes big = pattern("Big", 5000), small = pattern("Small", 100);
        top->createChildStreamWithName(U"Big")->writeBuffer(big.data(), int32_t(big.size()));
        top->createChildStorageWithName(U"Sub")->createChildStreamWithName(U"Small")->writeBuffer(small.data(), 100);
        EXPECT_TRUE(root->finishWriting());
    }
    return readFile(path);
}

size_t sectorOffset(uint32_t sector) { return (size_t(sector) + 1) * 512; }
size_t fatOffset(const Bytes& b) { return sectorOffset(le32At(b, 76)); }
size_t entryOffset(const Bytes& b, int entry) { return sectorOffset(le32At(b, 48)) + 128 * size_t(entry); }
int entryNamed(const Bytes& b, const std::string& name)
{
    for (int e = 0; e < 4; ++e) {
        size_t at = entryOffset(b, e);
        std::string n;
        for (size_t u = 0; u < 32 && le16At(b, at + 2 * u); ++u)
            n.push_back(char(le16At(b, at + 2 * u)));
        if (n == name)
            return e;
    }
    return -1;
}

int32_t openCode(const ScratchFolder& folder, const Bytes& bytes)
{
    std::string path = folder.file("case.cfb");
    writeFile(path, bytes);
    RootStorage* root = nullptr;
    int32_t code = rootOpenFile(path.c_str(), kSSLModeRead, &root);
    if (root)
        rootClose(root);
    return code;
}

} // namespace

TEST(CompoundFileReader, DamagedFilesAreRefusedWithTheirCode)
{
    ScratchFolder folder;
    const Bytes good = sampleFile(folder);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        int32_t code;
    };
    auto set16 = [](Bytes& b, size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    const Case cases[] = {
        {"intact", [](Bytes&) {}, 0},
        {"empty file", [](Bytes& b) { b.clear(); }, kSSLErrorEmptyFile},
        {"10 bytes", [](Bytes& b) { b.resize(10); }, kSSLErrorNotCompoundFile},
        {"wrong signature", [](Bytes& b) { b[7] = 0; }, kSSLErrorNotCompoundFile},
        {"byte order 0xFFFD", [&](Bytes& b) { set16(b, 28, 0xFFFD); }, kSSLErrorNotCompoundFile},
        {"byte order 0xFFFF", [&](Bytes& b) { set16(b, 28, 0xFFFF); }, 0},
        {"sector shift 6", [&](Bytes& b) { set16(b, 30, 6); }, kSSLErrorNotCompoundFile},
        {"sector shift 40", [&](Bytes& b) { set16(b, 30, 40); }, kSSLErrorNotCompoundFile},
        {"mini sectors larger than sectors", [&](Bytes& b) { set16(b, 32, 10); }, kSSLErrorNotCompoundFile},
        // Counts that would allocate far beyond the file are refused first.
        {"huge FAT count", [](Bytes& b) { put32At(b, 44, 0x0FFFFFFF); }, kSSLErrorDamagedTable},
        {"FAT count needing undeclared DIFAT sectors",
         [](Bytes& b) {
             b.resize(b.size() + 120 * 512);
             put32At(b, 44, 110);
         },
         kSSLErrorDamagedTable},
        // The mini FAT's chain ends first: what it holds is loaded, no more.
        {"huge mini FAT count", [](Bytes& b) { put32At(b, 64, 0x7FFFFFFF); }, 0},
        {"directory outside the FAT", [](Bytes& b) { put32At(b, 48, 5000); }, kSSLErrorDamagedTable},
        {"directory chain loops", [](Bytes& b) { put32At(b, fatOffset(b) + 4 * le32At(b, 48), le32At(b, 48)); },
         kSSLErrorDamagedTable},
        {"child link 1000", [](Bytes& b) { put32At(b, entryOffset(b, 0) + 76, 1000); }, kSSLErrorDamagedDirectory},
        {"right sibling leads back up",
         [](Bytes& b) {
             int sub = entryNamed(b, "Sub");
             put32At(b, entryOffset(b, sub) + 72, uint32_t(le32At(b, entryOffset(b, 0) + 76)));
         },
         kSSLErrorDamagedDirectory},
        {"child of itself", [](Bytes& b) { put32At(b, entryOffset(b, 0) + 76, 0); }, kSSLErrorDamagedDirectory},
        {"root entry of a stream's type", [](Bytes& b) { b[entryOffset(b, 0) + 66] = 2; }, kSSLErrorNotStorage},
        {"mini stream chain out of range", [](Bytes& b) { put32At(b, entryOffset(b, 0) + 116, 9999); },
         kSSLErrorDamagedTable},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        EXPECT_EQ(openCode(folder, b), c.code) << c.what;
    }
    RootStorage* root = nullptr;
    EXPECT_EQ(rootOpenFile(folder.file("missing.cfb").c_str(), kSSLModeRead, &root), kSSLErrorCannotOpen);
    EXPECT_EQ(rootOpenFile("", kSSLModeRead, &root), kSSLErrorInvalidArgument);
}

TEST(CompoundFileReader, DamagedStreamChainsAreRefusedWhenTheStreamOpens)
{
    ScratchFolder folder;
    const Bytes good = sampleFile(folder);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char32_t* storage;
        const char32_t* stream;
    };
    const Case cases[] = {
        {"loop", [](Bytes& b) { put32At(b, fatOffset(b) + 4 * 5, 2); }, nullptr, U"Big"},
        {"link past the table", [](Bytes& b) { put32At(b, fatOffset(b) + 4 * 5, 70000); }, nullptr, U"Big"},
        {"FATSECT inside", [](Bytes& b) { put32At(b, fatOffset(b) + 4 * 5, 0xFFFFFFFD); }, nullptr, U"Big"},
        {"start past the table", [](Bytes& b) { put32At(b, entryOffset(b, entryNamed(b, "Big")) + 116, 4000); },
         nullptr, U"Big"},
        {"mini sector outside the mini stream",
         [](Bytes& b) {
             size_t miniFAT = sectorOffset(le32At(b, 60));
             put32At(b, miniFAT, 100);
             put32At(b, miniFAT + 400, kEnd);
         },
         U"Sub", U"Small"},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        std::string path = folder.file("case.cfb");
        writeFile(path, b);
        Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
        ASSERT_EQ(root->lastError(), 0) << c.what;
        Ref<SSLStorage> storage = root->rootStorage();
        if (c.storage)
            storage = storage->childStorageWithName(c.storage);
        EXPECT_FALSE(storage->childStreamWithName(c.stream)) << c.what;
        EXPECT_EQ(storage->lastError(), kSSLErrorDamagedTable) << c.what;
    }
}

TEST(CompoundFileReader, ChainShorterThanSizeEndsTheStreamThere)
{
    ScratchFolder folder;
    Bytes b = sampleFile(folder);
    put32At(b, fatOffset(b) + 4 * 3, kEnd);  // Big keeps sectors 0 to 3
    std::string path = folder.file("short.cfb");
    writeFile(path, b);
    Ref<SSLStream> big = make<SSLRoot>(path.c_str())->rootStorage()->childStreamWithName(U"Big");
    ASSERT_TRUE(big);
    Bytes into(5000);
    EXPECT_EQ(big->readBytes(5000, into.data()), -1);
    EXPECT_EQ(big->lastError(), kSSLErrorEndOfStream);
    EXPECT_EQ(big->position(), 2048u);
    Bytes expected = pattern("Big", 2048);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), into.begin()));
}

TEST(CompoundFileReader, TruncatedLastSectorReadsAsZeros)
{
    ScratchFolder folder;
    Bytes b = sampleFile(folder);
    // Move Big's last sector (9) to the end of the file and cut it short.
    size_t last = sectorOffset(9);
    Bytes tail(b.begin() + long(last), b.begin() + long(last) + 512);
    uint32_t newSector = uint32_t(b.size() / 512 - 1);
    put32At(b, fatOffset(b) + 4 * 8, newSector);
    put32At(b, fatOffset(b) + 4 * newSector, kEnd);
    b.insert(b.end(), tail.begin(), tail.begin() + 100);
    std::string path = folder.file("cut.cfb");
    writeFile(path, b);
    Ref<SSLStream> big = make<SSLRoot>(path.c_str())->rootStorage()->childStreamWithName(U"Big");
    ASSERT_TRUE(big);
    Bytes all = readAll(*big);
    ASSERT_EQ(all.size(), 5000u);
    Bytes expected = pattern("Big", 5000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 4608 + 100, all.begin()));
    EXPECT_TRUE(std::all_of(all.begin() + 4608 + 100, all.end(), [](uint8_t v) { return v == 0; }));
}

TEST(CompoundFileReader, Version3SizesUseTheirLowWordOnly)
{
    ScratchFolder folder;
    Bytes b = sampleFile(folder);
    put32At(b, entryOffset(b, entryNamed(b, "Big")) + 124, 7);
    std::string path = folder.file("v3.cfb");
    writeFile(path, b);
    Ref<SSLStream> big = make<SSLRoot>(path.c_str())->rootStorage()->childStreamWithName(U"Big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->bytesAvailable(), 5000u);
}

TEST(CompoundFileReader, ReadingAndSeekingAtTheEnds)
{
    ScratchFolder folder;
    std::string path = folder.file("sample.cfb");
    writeFile(path, sampleFile(folder));
    Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
    for (const char32_t* name : {U"Big", U"Small"}) {
        Ref<SSLStorage> storage = root->rootStorage();
        if (std::u32string_view(name) == U"Small")
            storage = storage->childStorageWithName(U"Sub");
        Ref<SSLStream> s = storage->childStreamWithName(name);
        ASSERT_TRUE(s);
        int32_t size = int32_t(s->bytesAvailable());
        uint8_t buffer[10];
        ASSERT_TRUE(s->seekFromStart(size - 4));
        EXPECT_EQ(s->readBytes(10, buffer), 4);
        EXPECT_EQ(s->lastError(), 0);
        EXPECT_EQ(s->readBytes(1, buffer), -1);
        EXPECT_EQ(s->lastError(), kSSLErrorEndOfStream);
        EXPECT_EQ(s->readBytes(0, buffer), 0);

        ASSERT_TRUE(s->seekFromStart(size));
        EXPECT_TRUE(s->seekFromCurrentPos(-size));
        EXPECT_EQ(s->position(), 0u);
        EXPECT_FALSE(s->seekFromCurrentPos(-1));
        EXPECT_EQ(s->lastError(), kSSLErrorInvalidArgument);
        EXPECT_FALSE(s->seekFromStart(-1));
        ASSERT_TRUE(s->seekFromStart(size + 100));
        EXPECT_EQ(s->bytesAvailable(), 0u);
        EXPECT_EQ(s->readBytes(1, buffer), -1);
    }
}

TEST(CompoundFileReader, SeekFromTheEndThroughTheEngine)
{
    ScratchFolder folder;
    std::string path = folder.file("sample.cfb");
    writeFile(path, sampleFile(folder));
    RootStorage* root;
    Storage* top;
    Stream* big;
    ASSERT_EQ(rootOpenFile(path.c_str(), kSSLModeRead, &root), 0);
    rootGetStorage(root, &top);
    ASSERT_EQ(storageOpenStream(top, U"Big", &big), 0);
    uint64_t at = 1;
    EXPECT_EQ(streamSeek(big, -5000, kSSLSeekEnd, &at), 0);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(streamSeek(big, -5001, kSSLSeekEnd, &at), kSSLErrorInvalidArgument);
    EXPECT_EQ(streamSeek(big, 0, 3, &at), kSSLErrorInvalidArgument);
    rootClose(root);
}

TEST(CompoundFileReader, TwoOpeningsReadIndependently)
{
    ScratchFolder folder;
    std::string path = folder.file("sample.cfb");
    writeFile(path, sampleFile(folder));
    Ref<SSLStorage> top = make<SSLRoot>(path.c_str())->rootStorage();
    Ref<SSLStream> first = top->childStreamWithName(U"Big");
    Ref<SSLStream> second = top->childStreamWithName(U"Big");
    Bytes a(3000), b(10);
    ASSERT_EQ(first->readBytes(3000, a.data()), 3000);
    ASSERT_EQ(second->readBytes(10, b.data()), 10);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), a.begin()));
    EXPECT_EQ(first->position(), 3000u);
    EXPECT_EQ(second->position(), 10u);
}

// A stream is decoded from the file at its first read and every later read,
// by any opening, copies from that: bytes changed on the disk afterwards are
// not seen while the file stays open, and a new opening sees them.
TEST(CompoundFileReader, AStreamIsReadFromTheFileOnceWhileItIsOpen)
{
    ScratchFolder folder;
    std::string path = folder.file("sample.cfb");
    Bytes original = sampleFile(folder);
    writeFile(path, original);
    Ref<SSLStorage> top = make<SSLRoot>(path.c_str())->rootStorage();
    uint8_t first[4];
    ASSERT_EQ(top->childStreamWithName(U"Big")->readBytes(4, first), 4);

    Bytes changed = original;
    std::fill(changed.begin() + long(sectorOffset(0)), changed.begin() + long(sectorOffset(10)), uint8_t(0));
    writeFile(path, changed);
    Ref<SSLStream> again = top->childStreamWithName(U"Big");
    ASSERT_TRUE(again->seekFromStart(4000));
    Bytes tail(1000);
    ASSERT_EQ(again->readBytes(1000, tail.data()), 1000);
    Bytes expected = pattern("Big", 5000);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), expected.begin() + 4000));

    Bytes fresh = readAll(*make<SSLRoot>(path.c_str())->rootStorage()->childStreamWithName(U"Big"));
    EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](uint8_t v) { return v == 0; }));
}

TEST(CompoundFileReader, NamesAreFoundByLengthThenFoldedCase)
{
    ScratchFolder folder;
    std::string path = folder.file("names.cfb");
    {
        Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
        Ref<SSLStorage> top = root->rootStorage();
        for (const char32_t* name : {U"Props", U"Prop", U"Aaaaa", U"Zzz"})
            top->createChildStreamWithName(name)->writeBuffer(name, 4);
        top->createChildStorageWithName(U"Storage");
        ASSERT_TRUE(root->finishWriting());
    }
    Ref<SSLStorage> top = make<SSLRoot>(path.c_str())->rootStorage();
    Ref<SSLStream> props = top->childStreamWithName(U"props");
    ASSERT_TRUE(props);
    EXPECT_EQ(props->streamName(), "Props");
    EXPECT_EQ(top->childStreamWithName(U"PROP")->streamName(), "Prop");
    EXPECT_FALSE(top->childStreamWithName(U"Pro"));
    EXPECT_EQ(top->lastError(), kSSLErrorNotFound);
    EXPECT_FALSE(top->childStreamWithName(U"Storage"));
    EXPECT_EQ(top->lastError(), kSSLErrorNotStream);
    EXPECT_FALSE(top->childStorageWithName(U"Props"));
    EXPECT_EQ(top->lastError(), kSSLErrorNotStorage);
    EXPECT_FALSE(top->childStreamWithName(U""));
    EXPECT_EQ(top->lastError(), kSSLErrorInvalidArgument);
    Ref<SSLStorage> empty = top->childStorageWithName(U"Storage");
    EXPECT_FALSE(empty->childStreamWithName(U"Any"));
    EXPECT_EQ(empty->lastError(), kSSLErrorNotFound);
    EXPECT_EQ(empty->childCount(), 0);
}
