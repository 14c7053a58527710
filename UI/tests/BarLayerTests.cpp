#include "ImageCheck.h"
#include "Platform/Layers/LayerRenderer.h"
#include "Platform/Layers/TextLayer.h"
#include "UI/ZKBarImages.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKCABarLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zk::test {
namespace {

struct BarHost : ZKCABarLayerHost {
    double scale = 1;
    int groupStyle = 0;
    bool inScenario = true;
    double backingScale() const override { return scale; }
    std::optional<RGBAColor> ganttBackgroundColor() const override { return RGBAColor{1, 1, 1, 1}; }
    int groupDrawingStyle() const override { return groupStyle; }
    bool taskHasScenario() const override { return inScenario; }
};

const RGBAColor blue{0.32, 0.52, 0.86, 1};

Ref<ZKCABarLayer> makeBar(BarHost& host, uint64_t type, Rect frame, double pointHeight = 20)
{
    auto bar = make<ZKCABarLayer>();
    bar->setHost(&host);
    bar->setTaskType(type);
    bar->setAnchorPoint({0, 0});
    bar->setRealPointHeight(pointHeight);
    bar->setBounds(Rect(0, 0, frame.width(), frame.height()));
    bar->setPosition(frame.origin);
    bar->setColorStyle({blue, std::nullopt, std::nullopt}, false);
    return bar;
}

TEST(BarMetrics, HeightsWidthsAndLineWidthsByKind)
{
    struct Case {
        uint64_t type;
        int groupStyle;
        bool top, bottom;
        double p, b, e, c, imageHeight;
    } cases[] = {
        {0, 0, false, false, 20, 12, 6, 12, 12},  // standard: m = 4
        {1, 0, false, false, 20, 18, 9, 12, 18},  // milestone
        {2, 0, false, false, 20, 16, 6, 11, 16},  // group with feet: the feet's third is off the centre
        {2, 1, false, false, 20, 16, 6, 16, 16},  // tinted group
        {3, 0, false, false, 20, 16, 6, 12, 16},  // hammock
        {0, 0, true, false, 10, 12, 6, 7, 7},     // top half: H = 20, floor(12 / 2 + 1)
        {0, 0, false, true, 10, 12, 6, 6, 6},     // bottom half
    };
    for (const Case& c : cases) {
        ZKBarShape shape{c.p, c.top, c.bottom, c.type, false, false, c.groupStyle};
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " style " << c.groupStyle << " half " << shape.halfIndex());
        EXPECT_EQ(shape.barHeight(), c.b);
        EXPECT_EQ(shape.endingWidth(), c.e);
        EXPECT_EQ(shape.centerHeight(), c.c);
        EXPECT_EQ(shape.endingImageHeight(), c.imageHeight);
    }
    EXPECT_EQ((ZKBarShape{9}).lineWidth(), 0.5);
    EXPECT_EQ((ZKBarShape{9.5}).lineWidth(), 1);
}

TEST(BarLayer, EndingsShareANarrowBarAndLocksTakeOneDevicePixel)
{
    Ref<BarHost> hostRef = make<BarHost>();
    BarHost& host = *hostRef;
    struct Case {
        double scale, width;
        bool lockedStart;
        double left, right, centre;
    } cases[] = {
        {1, 10, false, 5, 5, 0},      // endings of 6 do not fit: half each, no centre
        {2, 5, true, 0.5, 4.5, 0},    // a locked start is one device pixel; the right ending gets the rest
        {2, 10, true, 0.5, 6, 3.5},   // wide enough: the right ending keeps its width
        {1, 40, false, 6, 6, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " width " << c.width);
        host.scale = c.scale;
        auto bar = makeBar(host, ZKCABarLayer::StandardTask, Rect(0, 0, c.width, 20));
        bar->setLockedStart(c.lockedStart);
        bar->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(bar->leftEdge()->bounds().width(), c.left);
        EXPECT_DOUBLE_EQ(bar->rightEdge()->bounds().width(), c.right);
        EXPECT_DOUBLE_EQ(bar->centerBar()->bounds().width(), c.centre);
        EXPECT_EQ(bar->leftEdge()->position(), (Point{0, 4}));  // (20 - 12) / 2 from the top
    }
    host.scale = 1;
    auto milestone = makeBar(host, ZKCABarLayer::Milestone, Rect(0, 0, 10, 20));
    milestone->layoutIfNeeded();
    EXPECT_EQ(milestone->leftEdge()->bounds().width(), 9) << "a milestone keeps its endings however narrow";
    EXPECT_EQ(milestone->rightEdge()->bounds().width(), 9);
}

TEST(BarLayer, LocksShowALineOnlyOnStandardTasks)
{
    Ref<BarHost> hostRef = make<BarHost>();
    BarHost& host = *hostRef;
    for (uint64_t type : {ZKCABarLayer::StandardTask, ZKCABarLayer::Milestone, ZKCABarLayer::Group, ZKCABarLayer::Hammock}) {
        auto bar = makeBar(host, type, Rect(0, 0, 60, 20));
        bar->setLockedStart(true);
        bool line = type == ZKCABarLayer::StandardTask;
        SCOPED_TRACE(type);
        EXPECT_EQ(bar->leftEdge()->contents() == nullptr, line);
        EXPECT_EQ(bar->leftEdge()->backgroundColor() == bar->strokeColor(), line);
        EXPECT_EQ(bar->completedLeft()->contents() == nullptr, line) << "no completion colour over the lock line";
        EXPECT_NE(bar->rightEdge()->contents(), nullptr);
    }
}

TEST(BarLayer, ChevronsShowOnlyAgainstTheScenariosDirection)
{
    Ref<BarHost> hostRef = make<BarHost>();
    BarHost& host = *hostRef;
    struct Case {
        uint64_t type;
        int32_t schedule;
        bool fixedEnd, shown;
    } cases[] = {
        {0, 0, false, false}, {0, 1, false, true}, {0, 0, true, true}, {0, 1, true, false},
        {1, 1, false, true},  {2, 1, false, false}, {3, 1, false, false},
    };
    for (const Case& c : cases) {
        auto bar = makeBar(host, c.type, Rect(0, 0, 60, 20));
        bar->setScheduleType(c.schedule);
        bar->setScenarioHasFixedEndDate(c.fixedEnd);
        EXPECT_EQ(!bar->scheduleChevron()->isHidden(), c.shown) << c.type << " " << c.schedule << " " << c.fixedEnd;
    }
}

TEST(BarLayer, ScalingCompletionAndColoursKeptWithoutAScenario)
{
    Ref<BarHost> hostRef = make<BarHost>();
    BarHost& host = *hostRef;
    host.scale = 2;
    auto bar = makeBar(host, ZKCABarLayer::StandardTask, Rect(0, 0, 60, 20));
    bar->setRealPointHeight(10);
    EXPECT_EQ(bar->barScalingFactor(), 2);
    EXPECT_EQ(bar->centerBar()->contentsScale(), 1) << "half the backing scale while stretched twice";

    bar->setCompletionWidth(0);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->completedContainer()->bounds().width(), 0);
    bar->setCompletionWidth(100);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->completedContainer()->bounds().width(), 100);
    EXPECT_TRUE(bar->completedContainer()->masksToBounds());

    Ref<ZKCABarColorReference> before = bar->barColorReference();
    host.inScenario = false;
    bar->setColorStyle({RGBAColor{1, 0, 0, 1}, std::nullopt, std::nullopt}, true);
    EXPECT_EQ(bar->barColorReference(), before);
    EXPECT_FALSE(bar->desaturated());
}

TEST(BarImages, SharedByHeightAndColoursAndBoundedInNumber)
{
    Ref<BarHost> hostRef = make<BarHost>();
    BarHost& host = *hostRef;
    auto a = makeBar(host, ZKCABarLayer::StandardTask, Rect(0, 0, 60, 20));
    auto b = makeBar(host, ZKCABarLayer::StandardTask, Rect(0, 30, 90, 20));
    EXPECT_EQ(a->leftEdge()->contents(), b->leftEdge()->contents()) << "same height and colours: one image";
    host.scale = 2;
    auto c = makeBar(host, ZKCABarLayer::StandardTask, Rect(0, 0, 60, 20));
    EXPECT_NE(a->leftEdge()->contents(), c->leftEdge()->contents()) << "twice the backing scale: its own image";
    EXPECT_EQ(c->leftEdge()->contents()->pixelWidth(), 12);
    EXPECT_EQ(c->leftEdge()->contents()->pixelHeight(), 24);

    // Past the bound the least recently used sets go; recent ones stay.
    Ref<ZKCABarColorReference> first = make<ZKCABarColorReference>(std::array<double, 8>{0.001, 0, 0, 1, 0, 0, 0, 1});
    Ref<ZKBarColorContents> firstContents = ZKBarColorContents::contentsForBarHeight(20, first);
    Ref<ZKBarColorContents> last;
    for (size_t i = 1; i <= ZKBarColorContents::cacheCapacity + 10; ++i) {
        double v = static_cast<double>(i) / 1000;
        last = ZKBarColorContents::contentsForBarHeight(20, make<ZKCABarColorReference>(std::array<double, 8>{v, 1, 0, 1, 0, 0, 0, 1}));
    }
    EXPECT_EQ(ZKBarColorContents::cachedCount(), ZKBarColorContents::cacheCapacity);
    EXPECT_NE(ZKBarColorContents::contentsForBarHeight(20, first), firstContents) << "the oldest set was dropped and made anew";
    double v = static_cast<double>(ZKBarColorContents::cacheCapacity + 10) / 1000;
    EXPECT_EQ(ZKBarColorContents::contentsForBarHeight(20, make<ZKCABarColorReference>(std::array<double, 8>{v, 1, 0, 1, 0, 0, 0, 1})),
              last);
    EXPECT_NE(a->leftEdge()->contents(), nullptr) << "a layer keeps showing a dropped image";
}

TEST(BarImages, CompletedEndingsLeaveTheOutlineBandClear)
{
    ZKBarShape shape{20};
    auto reference = make<ZKCABarColorReference>(std::array<double, 8>{0.2, 0.4, 0.8, 1, 0.1, 0.2, 0.4, 1});
    auto contents = make<ZKBarColorContents>(reference);
    Ref<Image> plain = contents->endingImage(shape, 1, true, false);
    auto other = make<ZKBarColorContents>(reference);
    Ref<Image> completed = other->endingImage(shape, 1, true, true);
    // Row 5 of the 6 x 12 left ending, at the inner edge: inside the upper
    // outline band (the outline runs half a unit inside the top).
    EXPECT_EQ(completed->pixel(5, 0) >> 24, 0u) << "outline band left clear";
    EXPECT_GT(plain->pixel(5, 0) >> 24, 0u) << "the bar's own ending strokes it";
    EXPECT_GT(completed->pixel(5, 6) >> 24, 200u) << "filled inside";
}

// A strip of Gantt rows: a label column and one bar of each kind.
struct Strip {
    Ref<BarHost> hostRef = make<BarHost>();
    BarHost& host = *hostRef;
    Ref<Layer> root = make<Layer>();
    double y = 8;
    void label(const std::string& text)
    {
        auto t = make<TextLayer>();
        t->setString(AttributedString(text, {Font::userFont(11), RGBAColor{0.2, 0.2, 0.2, 1}}));
        t->setAnchorPoint({0, 0});
        t->setBounds(Rect(0, 0, 110, 16));
        t->setPosition({8, y + 2});
        root->addSublayer(t);
    }
    ZKCABarLayer* bar(const std::string& name, uint64_t type, double x, double width, double pointHeight = 20)
    {
        label(name);
        auto b = makeBar(host, type, Rect(x, y, width, pointHeight), pointHeight);
        root->addSublayer(b);
        y += 26;
        return b.get();
    }
};

Ref<Image> renderStrip(double scale)
{
    Strip s;
    s.host.scale = scale;
    s.root->setBackgroundColor({1, 1, 1, 1});
    s.root->setAnchorPoint({0, 0});
    s.bar("Pack offices", ZKCABarLayer::StandardTask, 130, 150);
    ZKCABarLayer* done = s.bar("Order crates", ZKCABarLayer::StandardTask, 130, 120);
    done->setCompletionWidth(70);
    s.bar("Keys handed over", ZKCABarLayer::Milestone, 280, 18);
    s.y -= 2;
    ZKCABarLayer* group = s.bar("Move", ZKCABarLayer::Group, 130, 230);
    (void)group;
    // A split task: two chunks with a pause between them.
    ZKCABarLayer* first = s.bar("Painting", ZKCABarLayer::StandardTask, 130, 60);
    first->setSplitEnd(true);
    first->setCompletionWidth(60);
    s.y -= 26;
    auto second = makeBar(s.host, ZKCABarLayer::StandardTask, Rect(230, s.y, 70, 20));
    second->setSplitStart(true);
    s.root->addSublayer(second);
    s.y += 26;
    // A baseline: the comparison bar paler in the lower half, the bar in
    // the upper half, as a row showing both.
    s.label("Wiring (baseline)");
    auto baseline = make<ZKCABarLayer>();
    baseline->setHost(&s.host);
    baseline->setIsBottomHalf(true);
    baseline->setAnchorPoint({0, 0});
    baseline->setRealPointHeight(10);
    baseline->setBounds(Rect(0, 0, 110, 10));
    baseline->setPosition({130, s.y + 10});
    baseline->setColorStyle({blue, std::nullopt, std::nullopt}, true);
    s.root->addSublayer(baseline);
    auto actual = make<ZKCABarLayer>();
    actual->setHost(&s.host);
    actual->setIsTopHalf(true);
    actual->setAnchorPoint({0, 0});
    actual->setRealPointHeight(10);
    actual->setBounds(Rect(0, 0, 140, 10));
    actual->setPosition({150, s.y});
    actual->setColorStyle({blue, std::nullopt, std::nullopt}, false);
    s.root->addSublayer(actual);
    s.y += 26;
    // On the critical path: a flat band in the path's colour behind the bar.
    s.label("Move servers");
    auto band = make<ZKCABarLayer>();
    band->setHost(&s.host);
    band->setAnchorPoint({0, 0});
    band->setRealPointHeight(24);
    band->setBounds(Rect(0, 0, 134, 24));
    band->setPosition({128, s.y - 2});
    band->setFlatFillColor({0.86, 0.2, 0.16, 1});
    s.root->addSublayer(band);
    ZKCABarLayer* critical = s.bar("", ZKCABarLayer::StandardTask, 130, 130);
    critical->setCompletionWidth(30);
    ZKCABarLayer* hammock = s.bar("Move window", ZKCABarLayer::Hammock, 130, 200);
    (void)hammock;
    ZKCABarLayer* late = s.bar("Clean old site", ZKCABarLayer::StandardTask, 170, 110);
    late->setScheduleType(1);
    late->setLockedEnd(true);
    s.root->setBounds(Rect(0, 0, 380, s.y + 4));
    return renderLayerToImage(*s.root, s.root->bounds(), scale);
}

TEST(BarImages, EveryKindOfBarAtScaleOneAndTwo)
{
    for (double scale : {1.0, 2.0}) {
        Ref<Image> image = renderStrip(scale);
        EXPECT_TRUE(matchesReferenceImage(*image, scale == 1 ? "bars@1x" : "bars@2x"));
    }
}

TEST(BarImages, VectorOutputDrawsTheSameBars)
{
    // Print and PDF draw the pieces as paths; the page rasterised again by
    // pdftoppm shows the bar, its completed part and its ends where the
    // screen bitmap does.
    Ref<BarHost> hostRef = make<BarHost>();
    auto root = make<Layer>();
    root->setBounds(Rect(0, 0, 200, 40));
    root->setBackgroundColor({1, 1, 1, 1});
    auto bar = makeBar(*hostRef, ZKCABarLayer::StandardTask, Rect(20, 10, 150, 20));
    bar->setCompletionWidth(60);
    root->addSublayer(bar);
    const std::string base = ::testing::TempDir() + "/bar-vector";
    ASSERT_TRUE(renderLayerToPDF(*root, root->bounds(), base + ".pdf"));
    const std::string command = "pdftoppm -r 72 -singlefile -png '" + base + ".pdf' '" + base + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Ref<Image> page = Image::readPNG(base + ".png");
    ASSERT_NE(page, nullptr);
    Ref<Image> screen = renderLayerToImage(*root, root->bounds(), 1);
    ASSERT_EQ(page->pixelWidth(), screen->pixelWidth());
    auto close = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 24)
                return false;
        return true;
    };
    for (Point p : {Point{40, 20}, Point{120, 20}, Point{23, 20}, Point{166, 20}, Point{100, 5}, Point{10, 20}})
        EXPECT_TRUE(close(page->pixel(int(p.x), int(p.y)), screen->pixel(int(p.x), int(p.y))))
            << "at " << p.x << "," << p.y << std::hex << ": page " << page->pixel(int(p.x), int(p.y)) << ", screen "
            << screen->pixel(int(p.x), int(p.y));
    EXPECT_NE(page->pixel(40, 20), page->pixel(120, 20)) << "the completed part in its own colour";
}

} // namespace
} // namespace zk::test
