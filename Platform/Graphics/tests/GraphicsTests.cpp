#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace zk;

namespace {

uint8_t alphaOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }
uint8_t redOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 16); }
uint8_t blueOf(uint32_t argb) { return static_cast<uint8_t>(argb); }

TEST(Geometry, RectangleOperationsKeepHalfOpenEdgesAndEmptyResults)
{
    Rect a(0, 0, 10, 10), b(5, 5, 10, 10), c(20, 20, 1, 1);
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection(c).isEmpty());
    EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5)));  // touching edges do not overlap
    EXPECT_EQ(a.unionWith(c), Rect(0, 0, 21, 21));
    EXPECT_EQ(Rect().unionWith(c), c);
    EXPECT_TRUE(a.contains({0, 0}));
    EXPECT_FALSE(a.contains({10, 5}));
    EXPECT_EQ(Rect(10, 10, -4, -2).standardized(), Rect(6, 8, 4, 2));
    EXPECT_EQ(Rect(0.5, 0.25, 2, 2).integral(), Rect(0, 0, 3, 3));
    EXPECT_EQ(a.insetBy(6, 2), Rect(6, 2, 0, 6));  // narrower than the inset: no negative width
}

TEST(Geometry, TransformsComposeInOrderAndInvert)
{
    AffineTransform t = AffineTransform::scaling(2, 3).concatenated(AffineTransform::translation(10, 20));
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 23}));
    Point back = t.inverted().apply(Point{12, 23});
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    Rect r = AffineTransform::rotation(M_PI / 2).apply(Rect(0, 0, 2, 1));
    EXPECT_NEAR(r.origin.x, -1, 1e-12);
    EXPECT_NEAR(r.size.width, 1, 1e-12);
    EXPECT_NEAR(r.size.height, 2, 1e-12);
}

TEST(Color, ConversionsRoundTripAndScaleBrightness)
{
    struct Case { double h, s, b; RGBAColor rgb; } cases[] = {
        {0, 1, 1, {1, 0, 0, 1}}, {1.0 / 3, 1, 1, {0, 1, 0, 1}}, {2.0 / 3, 1, 0.5, {0, 0, 0.5, 1}}, {0, 0, 0.25, {0.25, 0.25, 0.25, 1}}};
    for (const Case& c : cases) {
        RGBAColor made = RGBAColor::fromHSB(c.h, c.s, c.b);
        EXPECT_NEAR(made.red, c.rgb.red, 1e-9);
        EXPECT_NEAR(made.green, c.rgb.green, 1e-9);
        EXPECT_NEAR(made.blue, c.rgb.blue, 1e-9);
        auto [h, s, b] = made.hsb();
        EXPECT_NEAR(b, c.b, 1e-9);
        if (c.s > 0) {
            EXPECT_NEAR(h, c.h, 1e-9);
        }
    }
    RGBAColor darker = RGBAColor{0.8, 0.4, 0.2, 0.5}.withBrightnessScaledBy(0.5);
    EXPECT_NEAR(darker.red, 0.4, 1e-9);
    EXPECT_NEAR(darker.blue, 0.1, 1e-9);
    EXPECT_EQ(darker.alpha, 0.5);
    EXPECT_EQ(RGBAColor::fromHex("#ff000080").premultipliedARGB(), 0x80800000u);
    EXPECT_EQ(RGBAColor::fromHex("#zz0000"), RGBAColor{});
}

TEST(Path, RoundedRectClampsItsRadiusAndHitsByWinding)
{
    Path p = Path::roundedRect(Rect(0, 0, 10, 4), 50);  // radius limited to 2
    EXPECT_EQ(p.boundingRect(), Rect(0, 0, 10, 4));
    EXPECT_TRUE(p.contains({5, 2}));
    EXPECT_FALSE(p.contains({0.1, 0.1}));  // cut off by the corner
    Path moved = p.transformed(AffineTransform::translation(5, 0));
    EXPECT_EQ(moved.boundingRect().origin.x, 5);
}

class BitmapContextTest : public testing::TestWithParam<double> {};

// A filled rectangle covers exactly its pixels at every backing scale, and
// a clip keeps drawing inside it.
TEST_P(BitmapContextTest, FillsAndClipsOnPixelBoundaries)
{
    double scale = GetParam();
    BitmapContext context({20, 10}, scale);
    context.setFillColor({1, 0, 0, 1});
    context.fillRect(Rect(2, 2, 4, 4));
    context.saveGState();
    context.clipToRect(Rect(10, 0, 5, 10));
    context.setFillColor({0, 0, 1, 1});
    context.fillRect(Rect(0, 0, 20, 10));
    context.restoreGState();
    Ref<Image> image = context.makeImage();
    ASSERT_EQ(image->pixelWidth(), static_cast<int>(20 * scale));
    EXPECT_EQ(image->size(), (Size{20, 10}));
    auto px = [&](double x, double y) { return image->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    EXPECT_EQ(px(2, 2), 0xffff0000u);
    EXPECT_EQ(px(5.9, 5.9), 0xffff0000u);
    EXPECT_EQ(alphaOf(px(6, 6)), 0);
    EXPECT_EQ(alphaOf(px(1.9, 3)), 0);
    EXPECT_EQ(px(10, 5), 0xff0000ffu);
    EXPECT_EQ(alphaOf(px(15, 5)), 0);
    EXPECT_EQ(alphaOf(px(9.9, 5)), 0);
}

TEST_P(BitmapContextTest, DashedStrokesLeaveGapsInPoints)
{
    double scale = GetParam();
    BitmapContext context({40, 4}, scale);
    context.setStrokeColor({0, 0, 0, 1});
    context.setLineWidth(2);
    context.setLineDash(0, {4, 4});
    context.strokeLine({0, 2}, {40, 2});
    Ref<Image> image = context.makeImage();
    int y = static_cast<int>(2 * scale);
    EXPECT_EQ(alphaOf(image->pixel(static_cast<int>(1 * scale), y)), 255);   // first dash
    EXPECT_EQ(alphaOf(image->pixel(static_cast<int>(5 * scale), y)), 0);     // first gap
    EXPECT_EQ(alphaOf(image->pixel(static_cast<int>(9 * scale), y)), 255);   // second dash
}

TEST_P(BitmapContextTest, GradientsRunBetweenTheirStopsAndShadowsFallOutside)
{
    double scale = GetParam();
    BitmapContext context({100, 20}, scale);
    context.drawLinearGradient({{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}, {0, 0}, {100, 0}, Rect(0, 0, 100, 10));
    context.setShadow({0, 4}, 0, {0, 0, 0, 0.5});
    context.setFillColor({1, 1, 1, 1});
    context.fillRect(Rect(10, 10, 10, 4));
    Ref<Image> image = context.makeImage();
    uint32_t left = image->pixel(1, 1), right = image->pixel(image->pixelWidth() - 2, 1);
    EXPECT_GT(redOf(left), 240);
    EXPECT_GT(blueOf(right), 240);
    uint32_t middle = image->pixel(image->pixelWidth() / 2, 1);
    EXPECT_NEAR(redOf(middle), 128, 8);
    // The shadow shows below the white box, not inside it.
    EXPECT_NEAR(alphaOf(image->pixel(static_cast<int>(15 * scale), static_cast<int>(16 * scale))), 128, 2);
    EXPECT_EQ(image->pixel(static_cast<int>(15 * scale), static_cast<int>(11 * scale)), 0xffffffffu);
}

INSTANTIATE_TEST_SUITE_P(Scales, BitmapContextTest, testing::Values(1.0, 2.0));

TEST(Image, PNGRoundTripKeepsPixelsAndRejectsGarbage)
{
    BitmapContext context({3, 2}, 1);
    context.setFillColor({0, 1, 0, 1});
    context.fillRect(Rect(1, 0, 1, 1));
    Ref<Image> image = context.makeImage();
    auto dir = std::filesystem::temp_directory_path() / "zk-graphics-test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "image.png").string();
    ASSERT_TRUE(image->writePNG(path));
    Ref<Image> read = Image::readPNG(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixel(1, 0), 0xff00ff00u);
    EXPECT_EQ(read->pixel(0, 0), 0u);
    std::ofstream(dir / "bad.png") << "not an image";
    EXPECT_FALSE(Image::readPNG((dir / "bad.png").string()));
    std::filesystem::remove_all(dir);
}

TEST(VectorContext, WritesAPDFPagePerPage)
{
    auto path = std::filesystem::temp_directory_path() / "zk-vector-test.pdf";
    {
        VectorContext context(path.string(), {200, 100}, "Test");
        context.setFillColor({0, 0, 1, 1});
        context.fillRect(Rect(10, 10, 50, 20));
        context.beginNewPage();
        context.fillRect(Rect(10, 10, 50, 20));
        ASSERT_TRUE(context.finish());
    }
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(data.rfind("%PDF", 0), 0u);
    EXPECT_NE(data.find("/Count 2"), std::string::npos);
    std::filesystem::remove(path);
}

} // namespace
