#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/tests/CompoundFileTestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace zk;
using namespace zk::test;

namespace {

constexpr uint32_t kFree = 0xFFFFFFFF, kEndOfChainSector = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD;
constexpr uint64_t kFiletime1970 = 0x019DB1DED53E8000ULL;

uint64_t le64At(const Bytes& b, size_t at) { return uint64_t(le32At(b, at)) | uint64_t(le32At(b, at + 4)) << 32; }

// Opens `path` for reading and answers the named children of its root.
std::vector<std::string> rootChildNames(const std::string& path)
{
    Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
    Ref<SSLStorage> top = root->rootStorage();
    std::vector<std::string> names;
    for (int32_t i = 0; top && i < top->childCount(); ++i)
        names.push_back(*top->childNameByIndex(i));
    return names;
}

struct Writer {
    RootStorage* root = nullptr;
    Storage* top = nullptr;
    explicit Writer(const std::string& path)
    {
        EXPECT_EQ(rootCreate(kSSLModeWrite, &root), 0);
        EXPECT_EQ(rootCreateFile(root, path.c_str()), 0);
        rootGetStorage(root, &top);
    }
    Stream* stream(const std::string& name, const Bytes& bytes, Storage* in = nullptr)
    {
        Stream* s = nullptr;
        EXPECT_EQ(storageCreateStream(in ? in : top, W(name), &s), 0);
        uint32_t n = uint32_t(bytes.size());
        EXPECT_EQ(streamWrite(s, bytes.data(), &n), 0);
        return s;
    }
    int32_t close() { return rootClose(root); }
};

} // namespace

TEST(CompoundFileWriter, EmptyFileIsHeaderDirectoryAndFAT)
{
    ScratchFolder folder;
    std::string path = folder.file("empty.cfb");
    ASSERT_EQ(Writer(path).close(), 0);
    Bytes b = readFile(path);
    ASSERT_EQ(b.size(), 1536u);
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_TRUE(std::equal(signature, signature + 8, b.begin()));
    EXPECT_EQ(le16At(b, 24), 0x3E);
    EXPECT_EQ(le16At(b, 26), 3);
    EXPECT_EQ(le16At(b, 28), 0xFFFE);
    EXPECT_EQ(le16At(b, 30), 9);
    EXPECT_EQ(le16At(b, 32), 6);
    EXPECT_EQ(le32At(b, 40), 0u);     // directory sectors: 0 for 512-byte sectors
    EXPECT_EQ(le32At(b, 44), 1u);     // FAT sectors
    EXPECT_EQ(le32At(b, 48), 0u);     // first directory sector
    EXPECT_EQ(le32At(b, 52), 1u);     // transaction signature
    EXPECT_EQ(le32At(b, 56), 4096u);
    EXPECT_EQ(le32At(b, 60), kFree);  // first mini FAT sector
    EXPECT_EQ(le32At(b, 64), 0u);
    EXPECT_EQ(le32At(b, 68), kFree);  // first DIFAT sector
    EXPECT_EQ(le32At(b, 72), 0u);
    EXPECT_EQ(le32At(b, 76), 1u);     // DIFAT slot 0: the FAT in sector 1
    for (size_t slot = 1; slot < 109; ++slot)
        EXPECT_EQ(le32At(b, 76 + 4 * slot), kFree) << "slot " << slot;

    size_t rootEntry = 512;
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(le16At(b, rootEntry + 2 * i), uint16_t("Root Entry"[i]));
    EXPECT_EQ(le16At(b, rootEntry + 64), 22);
    EXPECT_EQ(b[rootEntry + 66], 5);
    EXPECT_EQ(b[rootEntry + 67], 0);
    for (size_t link : {68, 72, 76})
        EXPECT_EQ(le32At(b, rootEntry + link), kFree);
    EXPECT_EQ(le64At(b, rootEntry + 100), kFiletime1970);
    EXPECT_EQ(le64At(b, rootEntry + 108), kFiletime1970);
    EXPECT_EQ(le32At(b, rootEntry + 116), kFree);
    EXPECT_EQ(le64At(b, rootEntry + 120), 0u);
    for (size_t e = 1; e < 4; ++e) {  // unused entries in their initial state
        size_t at = 512 + 128 * e;
        EXPECT_EQ(le16At(b, at + 64), 0);
        EXPECT_EQ(b[at + 66], 0);
        EXPECT_EQ(le32At(b, at + 68), kFree);
        EXPECT_EQ(le64At(b, at + 100), kFiletime1970);
        EXPECT_EQ(le32At(b, at + 116), kFree);
    }
    EXPECT_EQ(le32At(b, 1024), kEndOfChainSector);
    EXPECT_EQ(le32At(b, 1028), kFatSect);
    for (size_t i = 2; i < 128; ++i)
        EXPECT_EQ(le32At(b, 1024 + 4 * i), kFree);
}

TEST(CompoundFileWriter, SmallStreamMovesIntoMiniStreamAndItsSectorIsReused)
{
    ScratchFolder folder;
    std::string path = folder.file("a.cfb");
    Writer w(path);
    w.stream("A", pattern("A", 100));
    ASSERT_EQ(w.close(), 0);
    Bytes b = readFile(path);
    ASSERT_EQ(b.size(), 2560u);
    EXPECT_EQ(le32At(b, 48), 0u);   // directory in sector 0, the stream's old sector
    EXPECT_EQ(le32At(b, 60), 2u);   // mini FAT in sector 2
    EXPECT_EQ(le32At(b, 64), 1u);
    EXPECT_EQ(le32At(b, 76), 3u);   // FAT in sector 3
    size_t rootEntry = 512, a = 640;
    EXPECT_EQ(le32At(b, rootEntry + 116), 1u);  // mini stream in sector 1
    EXPECT_EQ(le64At(b, rootEntry + 120), 128u);
    EXPECT_EQ(b[a + 66], 2);
    EXPECT_EQ(b[a + 67], 1);
    EXPECT_EQ(le32At(b, a + 116), 0u);
    EXPECT_EQ(le64At(b, a + 120), 100u);
    Bytes expected = pattern("A", 100);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b.begin() + 1024));  // sector 1
    EXPECT_EQ(le32At(b, 1536), 1u);  // mini FAT: 0 -> 1 -> end
    EXPECT_EQ(le32At(b, 1540), kEndOfChainSector);
    EXPECT_EQ(le32At(b, 1544), kFree);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(le32At(b, 2048 + 4 * i), kEndOfChainSector);
    EXPECT_EQ(le32At(b, 2060), kFatSect);
}

TEST(CompoundFileWriter, StreamsOfEverySizeReadBack)
{
    // Around the mini-stream cutoff and the sector size, empty, and large.
    const std::vector<std::pair<std::string, size_t>> streams = {
        {"Empty", 0}, {"One", 1}, {"Mini", 64}, {"Below", 4095}, {"Cutoff", 4096}, {"Above", 4097},
        {"Sector", 512}, {"Large", 300000}};
    ScratchFolder folder;
    std::string path = folder.file("sizes.cfb");
    {
        Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
        Ref<SSLStorage> sub = root->rootStorage()->createChildStorageWithName(U"Sub");
        for (const auto& [name, size] : streams) {
            Bytes bytes = pattern(name, size);
            ASSERT_TRUE(sub->createChildStreamWithName(W(name))->writeBuffer(bytes.data(), int32_t(size)));
        }
        ASSERT_TRUE(root->finishWriting()) << root->lastError();
    }
    Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
    ASSERT_EQ(root->lastError(), 0);
    Ref<SSLStorage> sub = root->rootStorage()->childStorageWithName(U"Sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->childCount(), int32_t(streams.size()));
    for (const auto& [name, size] : streams) {
        Ref<SSLStream> s = sub->childStreamWithName(W(name));
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(readAll(*s), pattern(name, size)) << name;
    }
}

TEST(CompoundFileWriter, FinalSizeIsThePositionAtClose)
{
    ScratchFolder folder;
    std::string path = folder.file("size.cfb");
    {
        Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
        Ref<SSLStorage> top = root->rootStorage();
        Ref<SSLStream> rewritten = top->createChildStreamWithName(U"Rewritten");
        rewritten->writeBuffer("0123456789", 10);
        rewritten->rewind();
        rewritten->writeBuffer("abcd", 4);
        Ref<SSLStream> gap = top->createChildStreamWithName(U"Gap");
        ASSERT_TRUE(gap->seekFromStart(1000));
        ASSERT_TRUE(gap->writeBuffer("z", 1));
        ASSERT_TRUE(root->finishWriting());
    }
    Ref<SSLStorage> top = make<SSLRoot>(path.c_str())->rootStorage();
    Ref<SSLStream> rewritten = top->childStreamWithName(U"Rewritten");
    Bytes four = readAll(*rewritten);
    EXPECT_EQ(std::string(four.begin(), four.end()), "abcd");
    Bytes gap = readAll(*top->childStreamWithName(U"Gap"));
    ASSERT_EQ(gap.size(), 1001u);
    EXPECT_EQ(std::count(gap.begin(), gap.begin() + 1000, 0), 1000);
    EXPECT_EQ(gap[1000], 'z');
}

TEST(CompoundFileWriter, NamesAreCheckedAndAGivenBackEntryIsReused)
{
    ScratchFolder folder;
    std::string path = folder.file("names.cfb");
    RootStorage* root;
    Storage* top;
    Stream* s;
    ASSERT_EQ(rootCreate(kSSLModeWrite, &root), 0);
    ASSERT_EQ(rootCreateFile(root, path.c_str()), 0);
    rootGetStorage(root, &top);
    EXPECT_EQ(storageCreateStream(top, std::u32string(31, U'x'), &s), 0);
    EXPECT_EQ(storageCreateStream(top, std::u32string(32, U'y'), &s), kSSLErrorInvalidArgument);
    EXPECT_EQ(storageCreateStream(top, U"", &s), kSSLErrorInvalidArgument);
    EXPECT_EQ(storageCreateStream(top, U"Props", &s), 0);
    EXPECT_EQ(storageCreateStream(top, U"PROPS", &s), kSSLErrorNameInUse);
    Storage* storage;
    EXPECT_EQ(storageCreateStorage(top, U"props", &storage), kSSLErrorNameInUse);
    EXPECT_EQ(storageCreateStream(top, U"Prop", &s), 0);
    ASSERT_EQ(rootClose(root), 0);
    // Root, the 31-character name, Props, Prop: no entry was lost to the
    // refused names.
    Bytes b = readFile(path);
    EXPECT_EQ(b[512 + 128 * 3 + 66], 2);
    EXPECT_EQ(le16At(b, 512 + 128 * 3 + 64), 10);  // "Prop"
    EXPECT_EQ(rootChildNames(path).size(), 3u);
}

TEST(CompoundFileWriter, SiblingTreesAreNeverRebalanced)
{
    struct Case {
        std::vector<std::string> created;
        std::vector<std::string> listed;  // pre-order of the tree
    };
    const Case cases[] = {
        {{"B", "A", "C"}, {"B", "A", "C"}},
        {{"A", "B", "C"}, {"A", "B", "C"}},
        {{"C", "B", "A"}, {"C", "B", "A"}},
        {{"BB", "A", "CCC", "Z"}, {"BB", "A", "Z", "CCC"}},  // shorter names first
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        std::string path = folder.file("tree.cfb");
        {
            Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
            Ref<SSLStorage> top = root->rootStorage();
            for (const std::string& name : c.created)
                ASSERT_TRUE(top->createChildStorageWithName(W(name)));
            ASSERT_TRUE(root->finishWriting());
        }
        EXPECT_EQ(rootChildNames(path), c.listed);
        Bytes b = readFile(path);
        EXPECT_EQ(b[512 + 128 + 67], 1) << "the first child is black";
        EXPECT_EQ(b[512 + 256 + 67], 0) << "later children are red";
    }
}

TEST(CompoundFileWriter, LargeFileGetsDIFATSectors)
{
    // 120 FAT sectors cover 15360 sectors: a stream of 7.5 MB needs more
    // FAT sectors than the header's 109 slots hold.
    ScratchFolder folder;
    std::string path = folder.file("big.cfb");
    Bytes big = pattern("Big", 7680000);
    {
        Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
        Ref<SSLStream> s = root->rootStorage()->createChildStreamWithName(U"Big");
        ASSERT_TRUE(s->writeBuffer(big.data(), int32_t(big.size())));
        ASSERT_TRUE(root->finishWriting());
    }
    Bytes b = readFile(path);
    uint32_t fatSectors = le32At(b, 44), difatSectors = le32At(b, 72), firstDIFAT = le32At(b, 68);
    ASSERT_GT(fatSectors, 109u);
    ASSERT_EQ(difatSectors, 1u);
    size_t difat = (size_t(firstDIFAT) + 1) * 512;
    EXPECT_EQ(le32At(b, difat), le32At(b, 76 + 4 * 108) + 1) << "the 110th FAT sector follows the 109th";
    EXPECT_EQ(le32At(b, difat + 4 * (fatSectors - 109 - 1) + 4), kFree) << "unused places";
    EXPECT_EQ(le32At(b, difat + 508), kEndOfChainSector);
    Ref<SSLStream> s = make<SSLRoot>(path.c_str())->rootStorage()->childStreamWithName(U"Big");
    ASSERT_TRUE(s);
    EXPECT_EQ(readAll(*s), big);
}

TEST(CompoundFileWriter, RootWithoutFileWritesNothing)
{
    RootStorage* root;
    Storage* top;
    Stream* s;
    ASSERT_EQ(rootCreate(kSSLModeWrite, &root), 0);
    rootGetStorage(root, &top);
    ASSERT_EQ(storageCreateStream(top, U"A", &s), 0);
    uint32_t n = 3;
    EXPECT_EQ(streamWrite(s, "abc", &n), kSSLErrorIO);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(rootClose(root), 0);

    Ref<SSLRoot> unstarted = make<SSLRoot>();
    EXPECT_FALSE(unstarted->finishWriting()) << "no file was completed";
}

TEST(CompoundFileWriter, ReadModeRefusesCreatingAndWriting)
{
    ScratchFolder folder;
    std::string path = folder.file("r.cfb");
    {
        Writer w(path);
        w.stream("A", pattern("A", 10));
        ASSERT_EQ(w.close(), 0);
    }
    Ref<SSLStorage> top = make<SSLRoot>(path.c_str())->rootStorage();
    EXPECT_FALSE(top->createChildStreamWithName(U"B"));
    EXPECT_EQ(top->lastError(), kSSLErrorInvalidArgument);
    Ref<SSLStream> a = top->childStreamWithName(U"A");
    EXPECT_FALSE(a->writeBuffer("x", 1));
    EXPECT_EQ(a->lastError(), kSSLErrorInvalidArgument);
}

// A file that cannot be written must never end as a complete-looking file
// with success: the failure reaches the caller, at creation or at the end.
TEST(CompoundFileWriter, WriteFailuresReachTheCaller)
{
    Ref<SSLRoot> full = SSLRoot::forWritingToFile("/dev/full");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->lastError(), kSSLErrorIO);
    EXPECT_FALSE(full->finishWriting());

    // A file size limit stands in for a full disk: the stream's sectors fit,
    // the directory and the tables written at the end do not.
    ScratchFolder folder;
    std::string path = folder.file("limited.cfb");
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous;
    ::getrlimit(RLIMIT_FSIZE, &previous);
    Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
    ASSERT_EQ(root->lastError(), 0);
    Bytes bytes = pattern("Data", 8192);
    Ref<SSLStream> s = root->rootStorage()->createChildStreamWithName(U"Data");
    ASSERT_TRUE(s->writeBuffer(bytes.data(), int32_t(bytes.size())));
    rlimit limit = previous;
    limit.rlim_cur = 512 + 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool finished = root->finishWriting();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(finished);
    EXPECT_EQ(root->lastError(), kSSLErrorIO);
    EXPECT_FALSE(root->rootStorage()) << "a finished root refuses further requests";
    EXPECT_FALSE(s->writeBuffer("x", 1));
}

TEST(CompoundFileWriter, FailedWriteDuringStreamingMakesCompletionFail)
{
    ScratchFolder folder;
    std::string path = folder.file("limited.cfb");
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous;
    ::getrlimit(RLIMIT_FSIZE, &previous);
    Ref<SSLRoot> root = SSLRoot::forWritingToFile(path.c_str());
    rlimit limit = previous;
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    Bytes bytes = pattern("Data", 100000);
    Ref<SSLStream> s = root->rootStorage()->createChildStreamWithName(U"Data");
    bool written = s->writeBuffer(bytes.data(), int32_t(bytes.size()));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(s->lastError(), kSSLErrorIO);
    // Even when the caller carries on, the file is not reported complete.
    EXPECT_FALSE(root->finishWriting());
}
