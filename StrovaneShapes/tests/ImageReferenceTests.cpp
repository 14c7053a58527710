#include "StrovaneShapes/Images/ImageReference.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace zk;

namespace {

Data pngOf(int width, int height)
{
    return make<Image>(width, height, 1)->pngData();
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
    EXPECT_TRUE(package->fileWrapperNamed("cached4.png"));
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
    auto jpeg = make<ImageReference>();
    jpeg->setOriginalData(std::nullopt, std::string("JPG"), make<Image>(8, 8, 1));
    ASSERT_TRUE(jpeg->originalData());
    EXPECT_EQ((*jpeg->originalData())[0], 0xFF); // a JPEG start-of-image marker
    EXPECT_EQ((*jpeg->originalData())[1], 0xD8);
    EXPECT_EQ(jpeg->originalExtension(), "JPG");
    auto plain = make<ImageReference>();
    plain->setOriginalData(std::nullopt, std::nullopt, make<Image>(8, 8, 1));
    EXPECT_EQ(plain->originalExtension(), "png");
}
