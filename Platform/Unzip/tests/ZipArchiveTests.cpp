#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Unzip/VUUnzipArchive.h"
#include "Platform/Unzip/VUZipArchive.h"
#include "Platform/Unzip/VUZipNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zk {
namespace {

Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

uint32_t crc32Of(const Data& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(Data& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(Data& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A stored (uncompressed) archive with whatever names and declared sizes the
// test wants, as a hostile writer could make it.
Data handMadeZip(const std::vector<std::pair<std::string, Data>>& entries, uint32_t declaredSizeOverride = 0)
{
    Data out;
    Data central;
    for (const auto& [name, data] : entries) {
        uint32_t offset = uint32_t(out.size());
        uint32_t crc = crc32Of(data);
        uint32_t size = declaredSizeOverride ? declaredSizeOverride : uint32_t(data.size());
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, uint32_t(data.size())), put32(out, size);
        put16(out, uint32_t(name.size())), put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        put32(central, 0x02014b50);
        put16(central, 20), put16(central, 20), put16(central, 0), put16(central, 0), put16(central, 0),
            put16(central, 0);
        put32(central, crc), put32(central, uint32_t(data.size())), put32(central, size);
        put16(central, uint32_t(name.size())), put16(central, 0), put16(central, 0), put16(central, 0),
            put16(central, 0);
        put32(central, 0), put32(central, offset);
        central.insert(central.end(), name.begin(), name.end());
    }
    uint32_t centralOffset = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, uint32_t(entries.size())), put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(central.size())), put32(out, centralOffset), put16(out, 0);
    return out;
}

TEST(ZipArchiveTest, EntriesWrittenInMemoryReadBackWithTheirFolders)
{
    VUZipArchive zip;
    Error error;
    Data big(100000, 'x');
    ASSERT_TRUE(zip.appendData(bytes("<zarvik/>"), "__TOC.xml", SystemDate(0), &error)) << error.description();
    ASSERT_TRUE(zip.appendData(big, "Actual.xml", SystemDate(0), &error));
    Ref<VFFileWrapper> folder = VFFileWrapper::directory("pageAttachments");
    folder->addRegularFile(bytes("png"), "logo.png");
    ASSERT_TRUE(zip.appendFolder(*folder, "pageAttachments/", SystemDate(0), &error));
    EXPECT_FALSE(zip.appendData(bytes("again"), "__TOC.xml", SystemDate(0), &error));
    std::optional<Data> archive = zip.close(&error);
    ASSERT_TRUE(archive) << error.description();
    EXPECT_LT(archive->size(), big.size() / 10);

    Ref<VUUnzipArchive> unzip = VUUnzipArchive::archiveWithData(*archive, &error);
    ASSERT_TRUE(unzip) << error.description();
    EXPECT_EQ(unzip->entries().size(), 3u);
    EXPECT_EQ(unzip->dataForEntryNamed("Actual.xml", &error), big);
    EXPECT_EQ(unzip->dataForEntryNamed("pageAttachments/logo.png", &error), bytes("png"));
    EXPECT_FALSE(unzip->dataForEntryNamed("missing.xml", &error));
}

TEST(ZipArchiveTest, HostileArchivesAreRefused)
{
    Error error;
    EXPECT_TRUE(VUUnzipArchive::archiveWithData(handMadeZip({{"a/b.xml", bytes("ok")}}), &error))
        << error.description();
    for (const char* name : {"../escape.xml", "/etc/passwd", "a/../../b", "a\\b", "a//b"}) {
        error = Error();
        EXPECT_FALSE(VUUnzipArchive::archiveWithData(handMadeZip({{name, bytes("bad")}}), &error)) << name;
        EXPECT_NE(error.localizedDescription.find("not allowed"), std::string::npos) << error.description();
    }
    // A declared inflated size beyond the bound is refused before anything
    // is inflated.
    error = Error();
    EXPECT_FALSE(VUUnzipArchive::archiveWithData(handMadeZip({{"big.xml", bytes("small")}}, 0x7FFFFFFF), &error,
                                                 1 << 20));
    EXPECT_NE(error.localizedDescription.find("too large"), std::string::npos) << error.description();
    EXPECT_FALSE(VUUnzipArchive::archiveWithData(bytes("PK not a zip at all"), &error));
    EXPECT_FALSE(VUUnzipArchive::archiveWithData(Data(), &error));
}

TEST(ZipArchiveTest, EntryWhoseDataDisagreesWithItsHeaderIsRefused)
{
    Data zip = handMadeZip({{"a.xml", bytes("hello")}});
    zip[30 + 5 + 1] ^= 0x20; // flip a bit of the stored data: the checksum no longer matches
    Error error;
    Ref<VUUnzipArchive> unzip = VUUnzipArchive::archiveWithData(zip, &error);
    ASSERT_TRUE(unzip) << error.description();
    EXPECT_FALSE(unzip->dataForEntryNamed("a.xml", &error));
}

TEST(ZipArchiveTest, EntryNameRule)
{
    const std::pair<const char*, bool> cases[] = {
        {"a.xml", true}, {"dir/a.xml", true}, {"dir/", true}, {"", false}, {"..", false},
        {"./a", false},  {"a/./b", false},    {"/a", false},  {"a\\b", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(VUIsSafeEntryName(name), safe) << name;
}

} // namespace
} // namespace zk
