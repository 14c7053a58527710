#include "Platform/Graphics/DrawingContext.h"
#include "StrovaneShapes/Images/ImageReference.h"
#include "StrovaneShapes/Images/TIFFImageData.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;

namespace {

Data pngOf(int width, int height)
{
    return make<Image>(width, height, 1)->pngData();
}

Data readFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// An opaque picture with a few flat areas: red on blue with a green bar.
Ref<Image> pictureOf(int width, int height)
{
    BitmapContext context({double(width), double(height)}, 1);
    context.setFillColor({0, 0, 1, 1});
    context.fillRect({0, 0, double(width), double(height)});
    context.setFillColor({1, 0, 0, 1});
    context.fillRect({2, 2, double(width) / 2, double(height) / 2});
    context.setFillColor({0, 1, 0, 0.5});
    context.fillRect({0, double(height) - 3, double(width), 2});
    return context.makeImage();
}

// What libtiff itself reads from TIFF bytes (through a scratch file, so
// the reading does not share the code under test).
struct TIFFFile {
    uint16_t compression = 0, bitsPerSample = 0;
    uint32_t width = 0, height = 0;
    int directories = 0;
    std::vector<uint32_t> abgr; // libtiff's packed RGBA raster, top row first
};

std::optional<TIFFFile> readThroughLibtiff(const Data& bytes)
{
    std::string path = testing::TempDir() + "zk-read.tiff";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::remove(path.c_str());
    if (!tiff)
        return std::nullopt;
    TIFFFile file;
    file.directories = TIFFNumberOfDirectories(tiff);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &file.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &file.bitsPerSample);
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &file.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &file.height);
    file.abgr.resize(size_t(file.width) * file.height);
    bool read = TIFFReadRGBAImageOriented(tiff, file.width, file.height, file.abgr.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (!read)
        return std::nullopt;
    return file;
}

// A TIFF file written by libtiff: `pages` images of one sample per pixel,
// whose bytes per row (given their count) come from `row`.
Data writeThroughLibtiff(uint32_t width, uint32_t height, uint16_t bits, const std::function<void(uint32_t, uint8_t*, size_t)>& row,
                         int pages = 1)
{
    std::string path = testing::TempDir() + "zk-write.tiff";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return {};
    std::vector<uint8_t> line((size_t(width) * bits + 7) / 8);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        for (uint32_t y = 0; y < height && row; ++y) {
            row(y, line.data(), line.size());
            TIFFWriteScanline(tiff, line.data(), y, 0);
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    Data bytes = readFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

} // namespace

TEST(ImageReference, EmbeddedFormRoundTripsThroughPlistlib)
{
    auto reference = make<ImageReference>();
    reference->setUniqueID(3);
    reference->setOriginalData(pngOf(300, 200), std::string("png"), nullptr);
    ASSERT_TRUE(reference->isImageValid());
    EXPECT_EQ(reference->originalSize(), (Size{300, 200}));
    EXPECT_EQ(reference->filename(), "image3.png");
    EXPECT_EQ(reference->chitImageSize(), (Size{128, 86}));

    ValueDictionary written = reference->propertyListRepresentation();
    EXPECT_EQ(written.size(), 3u);
    Value back = zk::test::throughPlistlib(Value(written));
    ASSERT_TRUE(back.isDictionary());
    auto read = make<ImageReference>();
    read->loadPropertyListRepresentation(back.dictionaryValue());
    EXPECT_EQ(read->uniqueID(), 3);
    EXPECT_EQ(read->originalData(), reference->originalData());
    EXPECT_TRUE(read->isSimilarToReference(*reference));

    auto empty = make<ImageReference>();
    empty->loadPropertyListRepresentation({});
    EXPECT_EQ(empty->uniqueID(), 0);
    EXPECT_EQ(empty->propertyListRepresentation(), (ValueDictionary{{"ID", Value(0)}}));
}

TEST(ImageReference, UndecodableArchivesAndOversizedImages)
{
    // Legacy archives are treated as absent; unreadable bytes are kept.
    auto reference = make<ImageReference>();
    reference->loadPropertyListRepresentation({{"ID", 4}, {"Image", Data{1, 2, 3}}, {"Data", Data{4, 5}},
                                               {"RawData", Data{'x', 'y'}}, {"Extension", "wmf"}});
    EXPECT_FALSE(reference->isImageValid());
    EXPECT_EQ(reference->originalData(), (Data{'x', 'y'}));
    EXPECT_FALSE(reference->propertyListRepresentation().count("Image"));

    std::ifstream file(std::string(ZK_TEST_DATA_DIR) + "/ImageHugeDeclared.png", std::ios::binary);
    Data huge((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(huge.empty());
    auto bomb = make<ImageReference>();
    bomb->setOriginalData(huge, std::string("png"), nullptr);
    EXPECT_FALSE(bomb->isImageValid());
    EXPECT_EQ(bomb->originalData(), huge);
}

TEST(ImageReference, NamesSizesAndFormatTests)
{
    struct Case {
        const char* path;
        double scale;
    } cases[] = {{"photo@2x.png", 2}, {"photo@x", 1}, {"photo@1.5x.jpg", 1.5}, {"photo.png", 0}, {"x@2x3", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageReference::retinaScaleFromImagePath(c.path), c.scale) << c.path;

    auto reference = make<ImageReference>();
    reference->setImage(make<Image>(400, 300, 1));
    EXPECT_EQ(reference->downscaledImageSize(), (Size{100, 75}));
    reference->setImage(make<Image>(200, 100, 1));
    EXPECT_EQ(reference->chitImageSize(), (Size{200, 100}));

    Data bmp(40, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[2] = 40;   // file size
    bmp[10] = 32;  // pixel data offset
    bmp[34] = 8;   // image size
    auto bitmap = make<ImageReference>();
    bitmap->setOriginalData(bmp, std::string("bmp"), nullptr);
    EXPECT_TRUE(bitmap->isVisioFriendlyBMP());
    bmp[34] = 6;
    bmp[10] = 34;
    bitmap->setOriginalData(bmp, std::string("bmp"), nullptr);
    EXPECT_FALSE(bitmap->isVisioFriendlyBMP());
    bitmap->setOriginalData(Data(20, 'B'), std::string("bmp"), nullptr);
    EXPECT_FALSE(bitmap->isVisioFriendlyBMP());
}

TEST(ImageReference, ThumbnailsCopiesAndPackageMembers)
{
    auto reference = make<ImageReference>();
    reference->setUniqueID(7);
    reference->setOriginalData(pngOf(300, 200), std::string("png"), nullptr);
    Ref<Image> chit = reference->chitImage();
    ASSERT_TRUE(chit);
    EXPECT_EQ(chit->size(), (Size{128, 86}));
    EXPECT_EQ(reference->chitImage(), chit); // made once
    auto small = make<ImageReference>();
    small->setOriginalData(pngOf(200, 100), std::string("png"), nullptr);
    EXPECT_EQ(small->chitImage(), small->image());
    // 400 x 300 and 200 x 150 exceed 10000 square points.
    auto large = make<ImageReference>();
    large->setOriginalData(pngOf(400, 300), std::string("png"), nullptr);
    EXPECT_EQ(large->downscaledImage()->size(), (Size{100, 75}));
    EXPECT_EQ(large->imageRepPixelSize(), (Size{400, 300}));
    // A new image drops the thumbnail.
    reference->setOriginalData(std::nullopt, std::nullopt, make<Image>(10, 10, 1));
    EXPECT_EQ(reference->chitImage(), reference->image());

    // The unique identifier lasts until the image changes.
    std::string id = reference->uniqueIdentifier();
    EXPECT_EQ(reference->uniqueIdentifier(), id);
    reference->didChange();
    EXPECT_NE(reference->uniqueIdentifier(), id);

    EXPECT_EQ(ImageReference::imageFileNameWithID(3, std::string("png")), "image3.png");
    EXPECT_EQ(ImageReference::imageFileNameWithID(3, std::nullopt), "image3");
    EXPECT_EQ(ImageReference::nonLocalizedPath("/a/French.lproj/b/English.lproj/c.png"), "/a/English.lproj/b/English.lproj/c.png");

    // Package members: the bytes under "image<ID>.<extension>", and read back.
    auto package = VFFileWrapper::directory();
    large->setUniqueID(4);
    large->setCachedImage(make<Image>(2, 2, 1));
    large->writeToFileWrapper(*package, true);
    ASSERT_TRUE(package->fileWrapperNamed("image4.png"));
    // The cached rendering as TIFF, which the reference reads back.
    const VFFileWrapper* cached = package->fileWrapperNamed("cached4.tiff");
    ASSERT_TRUE(cached);
    std::optional<TIFFFile> cachedTIFF = readThroughLibtiff(cached->regularFileContents());
    ASSERT_TRUE(cachedTIFF);
    EXPECT_EQ(cachedTIFF->width, 2u);
    auto withCache = make<ImageReference>();
    withCache->loadPropertyListRepresentation({{"ID", 4}, {"TIFFData", cached->regularFileContents()}});
    EXPECT_EQ(withCache->cachedImage()->size(), (Size{2, 2}));
    auto read = make<ImageReference>();
    read->setFromFileWrapper(package->fileWrapperNamed("image4.png"), std::nullopt);
    EXPECT_EQ(read->originalExtension(), "png");
    EXPECT_TRUE(read->isSimilarToReference(*large));
    // A folder member and no path: nothing changes.
    read->setFromFileWrapper(package.get(), std::nullopt);
    EXPECT_EQ(read->originalExtension(), "png");
    EXPECT_TRUE(large->embeddedImageReference()->isSimilarToReference(*large));
    EXPECT_EQ(large->embeddedImageReference()->uniqueID(), 4);
}

TEST(ImageReference, BytesFromAnImageFollowTheExtension)
{
    // No extension (and GIF, which has no encoder here) gives TIFF that
    // libtiff reads back with the same pixels, recompressed with LZW.
    Ref<Image> picture = pictureOf(64, 48);
    for (std::optional<std::string> extension : {std::optional<std::string>(), std::optional<std::string>("gif")}) {
        auto reference = make<ImageReference>();
        reference->setOriginalData(std::nullopt, extension, picture);
        EXPECT_EQ(reference->originalExtension(), "tiff");
        ASSERT_TRUE(reference->originalData());
        std::optional<TIFFFile> tiff = readThroughLibtiff(*reference->originalData());
        ASSERT_TRUE(tiff);
        EXPECT_EQ(tiff->compression, COMPRESSION_LZW);
        ASSERT_EQ(tiff->width, 64u);
        ASSERT_EQ(tiff->height, 48u);
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                uint32_t argb = picture->pixel(int(x), int(y)), abgr = tiff->abgr[y * 64 + x];
                ASSERT_EQ(TIFFGetR(abgr), (argb >> 16) & 0xFF) << x << "," << y;
                ASSERT_EQ(TIFFGetA(abgr), argb >> 24) << x << "," << y;
            }
        // The stored TIFF decodes again to the same pixels.
        auto read = make<ImageReference>();
        read->setOriginalData(reference->originalData(), std::string("tiff"), nullptr);
        ASSERT_TRUE(read->isImageValid());
        EXPECT_TRUE(ImageReference::isImageSimilarToImage(*read->image(), *picture));
    }
    // "PNG" selects PNG whatever its case, and the extension stays.
    auto png = make<ImageReference>();
    png->setOriginalData(std::nullopt, std::string("PNG"), picture);
    EXPECT_EQ(png->originalExtension(), "PNG");
    EXPECT_EQ((*png->originalData())[1], 'P');

    auto jpeg = make<ImageReference>();
    jpeg->setOriginalData(std::nullopt, std::string("JPG"), make<Image>(8, 8, 1));
    ASSERT_TRUE(jpeg->originalData());
    EXPECT_EQ((*jpeg->originalData())[0], 0xFF); // a JPEG start-of-image marker
    EXPECT_EQ((*jpeg->originalData())[1], 0xD8);
    EXPECT_EQ(jpeg->originalExtension(), "JPG");
}

TEST(ImageReference, SafelyCompressedTIFF)
{
    auto stripes = [](uint32_t y, uint8_t* row, size_t length) { std::fill(row, row + length, uint8_t(y % 8 < 4 ? 0 : 0xFF)); };
    auto noise = [](uint32_t y, uint8_t* row, size_t length) {
        uint32_t state = y * 2654435761u + 1;
        for (size_t i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            row[i] = uint8_t(state >> 24);
        }
    };
    // A pattern repeating along the row has no runs for PackBits.
    auto pattern = [](uint32_t y, uint8_t* row, size_t length) {
        for (size_t i = 0; i < length; ++i)
            row[i] = uint8_t((i + y / 4) % 7 * 30);
    };
    Data oneBit = writeThroughLibtiff(1600, 100, 1, stripes);
    Data truncatedBMP = pictureOf(64, 64)->encodedData("BMP");
    truncatedBMP.resize(truncatedBMP.size() / 2);
    Data gray = writeThroughLibtiff(200, 100, 8, pattern);
    struct Case {
        const char* name;
        Data bytes;
        std::optional<uint16_t> compression; // nothing: no smaller TIFF
    } cases[] = {
        {"1-bit: PackBits only", oneBit, COMPRESSION_PACKBITS},
        {"8-bit pattern: LZW", gray, COMPRESSION_LZW},
        {"8-bit stripes: PackBits is smaller", writeThroughLibtiff(200, 100, 8, stripes), COMPRESSION_PACKBITS},
        {"noise saves too little", writeThroughLibtiff(200, 100, 8, noise), std::nullopt},
        {"one pixel saves too little", writeThroughLibtiff(1, 1, 8, stripes), std::nullopt},
        {"two pages", writeThroughLibtiff(200, 100, 8, stripes, 2), std::nullopt},
        {"16-bit samples", writeThroughLibtiff(100, 100, 16, stripes), std::nullopt},
        {"JPEG", pictureOf(64, 64)->encodedData("JPEG"), std::nullopt},
        {"PNG", pictureOf(64, 64)->pngData(), std::nullopt},
        {"BMP: as RGBA with LZW", pictureOf(64, 64)->encodedData("BMP"), COMPRESSION_LZW},
        {"truncated BMP", truncatedBMP, std::nullopt},
        {"pixels beyond the bound", writeThroughLibtiff(200, 100, 8, pattern), std::nullopt},
        {"not an image", Data(4096, 'I'), std::nullopt},
    };
    for (const Case& c : cases) {
        int64_t bound = std::string_view(c.name) == "pixels beyond the bound" ? 19999 : 100'000'000;
        std::optional<Data> smaller = safelyCompressedTIFF(c.bytes, std::nullopt, bound);
        ASSERT_EQ(smaller.has_value(), c.compression.has_value()) << c.name;
        if (!smaller)
            continue;
        EXPECT_LE(smaller->size(), c.bytes.size() - c.bytes.size() / 16) << c.name;
        std::optional<TIFFFile> tiff = readThroughLibtiff(*smaller);
        ASSERT_TRUE(tiff) << c.name;
        EXPECT_EQ(tiff->compression, *c.compression) << c.name;
    }
    // The recompressed picture is the same, sample layout included.
    std::optional<TIFFFile> before = readThroughLibtiff(oneBit), after = readThroughLibtiff(*safelyCompressedTIFF(oneBit, std::string("tiff")));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->bitsPerSample, 1);
    EXPECT_EQ(after->abgr, before->abgr);
}

TEST(ImageReference, TIFFReadingIsBounded)
{
    // A TIFF declaring 60000 by 60000 pixels (and holding none) is refused
    // before pixel memory is taken; its bytes are kept.
    Data huge = writeThroughLibtiff(60000, 60000, 8, nullptr);
    ASSERT_FALSE(huge.empty());
    EXPECT_FALSE(imageFromTIFF(huge, imageReferenceMaximumPixels));
    auto reference = make<ImageReference>();
    reference->setOriginalData(huge, std::string("tiff"), nullptr);
    EXPECT_FALSE(reference->isImageValid());
    EXPECT_EQ(reference->originalData(), huge);
    // Cut-off bytes give no image.
    Data tiff = tiffRepresentation(*pictureOf(32, 32), TIFFCompression::LZW);
    tiff.resize(tiff.size() / 2);
    EXPECT_FALSE(imageFromTIFF(tiff, imageReferenceMaximumPixels));
    EXPECT_FALSE(imageFromTIFF(Data{'I', 'I', 42, 0, 8, 0, 0, 0}, imageReferenceMaximumPixels));
}

namespace {

// A scratch folder for linked files, removed with its contents.
struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        std::string pattern = testing::TempDir() + "zk-links-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void writeFile(const std::string& path, const Data& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Moves a file's modification time `seconds` into the future, as a save a
// little later would.
void touchLater(const std::string& path, int seconds)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

TEST(ImageReferenceLinks, ChangedFileIsReadAgainAndMissingFileKeepsTheImage)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::string logo = folder.file("logo.png");
    Data first = pictureOf(8, 8)->pngData(), second = pictureOf(16, 8)->pngData();
    writeFile(logo, first);

    auto reference = make<ImageReference>();
    reference->setOriginalData(first, std::string("png"), nullptr);
    reference->setAliasPath(logo);
    ASSERT_TRUE(reference->isAlias());
    EXPECT_TRUE(reference->lastModifiedDate());
    EXPECT_FALSE(reference->checkForExternalFileUpdates()); // unchanged
    // Aliases are similar when they link the same file, never to an
    // embedded image of the same picture.
    auto sameFile = make<ImageReference>(), embedded = make<ImageReference>();
    sameFile->setAliasPath(folder.path + "/./logo.png");
    embedded->setOriginalData(first, std::string("png"), nullptr);
    EXPECT_TRUE(reference->isSimilarToReference(*sameFile));
    EXPECT_FALSE(reference->isSimilarToReference(*embedded));
    EXPECT_FALSE(embedded->isSimilarToReference(*reference));

    // Rewritten in place, later.
    writeFile(logo, second);
    touchLater(logo, 10);
    EXPECT_TRUE(reference->checkForExternalFileUpdates());
    EXPECT_EQ(reference->originalData(), second);
    EXPECT_EQ(reference->originalSize(), (Size{16, 8}));
    EXPECT_FALSE(reference->checkForExternalFileUpdates());

    // Replaced by another file (a save through a temporary file), even one
    // with an older date.
    std::string saved = folder.file("saved.png");
    writeFile(saved, first);
    touchLater(saved, -1000);
    std::filesystem::rename(saved, logo);
    EXPECT_TRUE(reference->checkForExternalFileUpdates());
    EXPECT_EQ(reference->originalSize(), (Size{8, 8}));

    // Gone: the last image stays and the link says it failed.
    std::filesystem::remove(logo);
    EXPECT_FALSE(reference->checkForExternalFileUpdates());
    EXPECT_EQ(reference->originalData(), first);
    EXPECT_TRUE(reference->isImageValid());
    EXPECT_TRUE(reference->fileReference()->fileReferenceFailedToLoad());
    // Back again: read, and the failure is cleared.
    writeFile(logo, second);
    touchLater(logo, 20);
    EXPECT_TRUE(reference->checkForExternalFileUpdates());
    EXPECT_FALSE(reference->fileReference()->fileReferenceFailedToLoad());

    reference->setAliasPath(std::nullopt);
    EXPECT_FALSE(reference->isAlias());
    EXPECT_FALSE(reference->checkForExternalFileUpdates());
}

TEST(ImageReferenceLinks, DocumentFormResolvesAgainstTheDocumentFolder)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder.file("doc/images"));
    Data picture = pictureOf(12, 6)->pngData(), inline_ = pictureOf(4, 4)->pngData();
    writeFile(folder.file("doc/images/logo.png"), picture);

    // Written: the absolute path and the path relative to the document.
    auto linked = make<ImageReference>();
    linked->setUniqueID(2);
    linked->setAliasPath(folder.file("doc/images/logo.png"));
    ValueDictionary written = linked->propertyListRepresentation();
    ASSERT_TRUE(written.count("FileReference"));
    EXPECT_FALSE(written.count("RawData"));
    auto file = DTFileReference::withPropertyList(written.at("FileReference"));
    ASSERT_TRUE(file);
    file->setPortfolioDirectory(folder.file("doc"));
    EXPECT_EQ(file->propertyListRepresentation()->dictionaryValue().at("path").stringValue(), "images/logo.png");

    struct Case {
        const char* name;
        const char* path;
        std::optional<std::string> folder;
        int64_t version;
        Size size; // the inline picture's when the link does not load
    } cases[] = {
        {"relative to the document", "images/logo.png", folder.file("doc"), 16, {12, 6}},
        {"old documents one folder too deep", "../images/logo.png", folder.file("doc"), 5, {12, 6}},
        {"without the fix", "../images/logo.png", folder.file("doc"), 6, {4, 4}},
        {"missing file", "images/gone.png", folder.file("doc"), 16, {4, 4}},
        {"no document folder: not the working directory", "images/logo.png", std::nullopt, 16, {4, 4}},
    };
    for (const Case& c : cases) {
        auto read = make<ImageReference>();
        read->loadPropertyListRepresentation({{"ID", 2},
                                              {"FileReference", ValueDictionary{{"path", c.path}}},
                                              {"LinkBack", ValueDictionary{{"app", "x"}}},
                                              {"RawData", inline_},
                                              {"Extension", "png"}},
                                             c.folder, c.version);
        EXPECT_TRUE(read->isAlias()) << c.name;
        EXPECT_EQ(read->originalSize(), c.size) << c.name;
        bool loaded = c.size == Size{12, 6};
        EXPECT_EQ(read->fileReference()->fileReferenceFailedToLoad(), !loaded) << c.name;
        // A loaded link ends reading: its link-back data is not read.
        EXPECT_EQ(read->linkBackProperties().has_value(), !loaded) << c.name;
    }
    // Keys another platform wrote are kept.
    auto foreign = DTFileReference::withPropertyList(ValueDictionary{{"alias", Data{1, 2, 3}}});
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(foreign->fileURL());
    EXPECT_EQ(foreign->propertyListRepresentation(), Value(ValueDictionary{{"alias", Data{1, 2, 3}}}));
}

TEST(ImageReferenceLinks, OnlyRegularFilesAreRead)
{
    ScratchFolder folder;
    Data picture = pictureOf(8, 8)->pngData();
    writeFile(folder.file("real.png"), picture);
    std::filesystem::create_symlink(folder.file("real.png"), folder.file("alias.png"));
    std::filesystem::create_symlink("/dev/zero", folder.file("zero.png"));
    std::filesystem::create_directory(folder.file("folder.png"));
    ASSERT_EQ(mkfifo(folder.file("pipe.png").c_str(), 0600), 0);

    // A symbolic link to an image is followed.
    auto followed = make<ImageReference>();
    followed->loadPropertyListRepresentation({{"FileReference", ValueDictionary{{"bookmark", folder.file("alias.png")}}}},
                                             std::nullopt, 16);
    EXPECT_TRUE(followed->isImageValid());
    // Devices, pipes (which would block a reader) and folders are refused,
    // and ".." is resolved before the file is looked for.
    for (const char* name : {"zero.png", "pipe.png", "folder.png", "sub/../../nowhere.png"}) {
        DTFileReference link(folder.file(name));
        std::string error;
        EXPECT_FALSE(link.readContents(nullptr, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(link.fileURL()->find(".."), std::string::npos) << name;
        auto reference = make<ImageReference>();
        reference->setAliasPath(folder.file(name));
        EXPECT_FALSE(reference->checkForExternalFileUpdates()) << name;
        EXPECT_FALSE(reference->isImageValid()) << name;
    }
    // Relative and empty paths link to nothing.
    EXPECT_FALSE(DTFileReference("real.png").fileURL());
    EXPECT_FALSE(DTFileReference(std::string("/a\0b", 4)).fileURL());
}
