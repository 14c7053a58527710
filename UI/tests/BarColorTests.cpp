#include "UI/ZKCABarColorReference.h"
#include "UI/ZKUIAppearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

using namespace zk;

namespace {

void expectColor(const RGBAColor& actual, const RGBAColor& expected, const char* what)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-9) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-9) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9) << what;
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9) << what;
}

TEST(BarColorReference, ValuesMakeItsIdentity)
{
    auto blank = make<ZKCABarColorReference>();
    EXPECT_EQ(blank->description(), "<fill:000000 0%, stroke:000000 0%");
    auto orange = make<ZKCABarColorReference>();
    orange->setFillColor({1, 0.5, 0, 0.755});
    EXPECT_EQ(orange->description(), "<fill:FF8000 75%, stroke:000000 0%");

    auto a = make<ZKCABarColorReference>(), b = make<ZKCABarColorReference>();
    a->setFillColor({0.2, 0.4, 0.6, 1});
    b->setFillColor({0.2, 0.4, 0.6, 1});
    b->setStrokeColor({0, 0, 0, 1});
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*b));
    Ref<ZKCABarColorReference> copy = a->mutableCopy();
    EXPECT_TRUE(copy->isEqual(*a));
    EXPECT_NE(copy.get(), a.get());
    auto nan = make<ZKCABarColorReference>(std::array<double, 8>{NAN, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(nan->isEqual(*nan));

    std::unordered_set<Ref<ZKCABarColorReference>, ZKCABarColorReferenceHash, ZKCABarColorReferenceEqual> cache;
    cache.insert(a);
    EXPECT_TRUE(cache.count(copy));
    EXPECT_FALSE(cache.count(b));
}

TEST(BarColors, DerivedOutlineCompletionDesaturationAndGroupTint)
{
    RGBAColor fill = RGBAColor::fromHSB(0.6, 0.5, 0.8);
    double factor = ZKUIAppearance::appearance().outlineReducedBrightnessPercentage;
    expectColor(generateStrokeOSColorForFillOSColor(fill), RGBAColor::fromHSB(0.6, 0.5, 0.8 * factor), "outline");
    expectColor(generateCompletionOSColorForFillOSColor(fill), RGBAColor::fromHSB(0.6, 0.75, 0.56), "completion");
    // Saturation above 1 is taken as 1.
    expectColor(generateCompletionOSColorForFillOSColor(RGBAColor::fromHSB(0.1, 0.9, 1)), RGBAColor::fromHSB(0.1, 1, 0.7), "capped");

    // Only an alpha of exactly 0 asks for a derived colour.
    RGBAColor faint{0.1, 0.2, 0.3, 0.01};
    ZKBarColors colors = barColorsForStyle(fill, faint, std::nullopt, true, false, false);
    expectColor(colors.stroke, faint, "faint stroke kept");
    expectColor(colors.completion, generateCompletionOSColorForFillOSColor(fill), "completion derived");
    colors = barColorsForStyle(fill, RGBAColor::clear(), std::nullopt, false, false, true);
    expectColor(colors.stroke, colors.fill, "no outlines: the stroke is the fill, also tinted");
    EXPECT_NEAR(colors.fill.alpha, 0.3499999940395355, 1e-12);
    EXPECT_NEAR(colors.fill.hsb()[1], 0.75, 1e-9);  // halfway to full saturation

    RGBAColor transparent{1, 0, 0, 0};
    EXPECT_EQ(desaturateColor(transparent).alpha, 1);
    expectColor(desaturateColor(transparent), RGBAColor::white(static_cast<double>(0.7f)), "clear over grey");
}

} // namespace
