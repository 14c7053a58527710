#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/AnimationTimer.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/LayerRenderer.h"
#include "Platform/Layers/ShapeLayer.h"
#include "Platform/Layers/TextLayer.h"
#include "Platform/Layers/Transaction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace zk;

namespace {

Ref<Layer> layerWithFrame(const Rect& frame)
{
    auto layer = make<Layer>();
    layer->setFrame(frame);
    return layer;
}

TEST(LayerGeometry, FrameFollowsPositionAnchorAndTransform)
{
    auto layer = make<Layer>();
    layer->setBounds(Rect(0, 0, 100, 20));
    layer->setPosition({50, 10});
    EXPECT_EQ(layer->frame(), Rect(0, 0, 100, 20));
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), Rect(50, 10, 100, 20));
    layer->setFrame(Rect(5, 6, 10, 4));
    EXPECT_EQ(layer->position(), (Point{5, 6}));
    EXPECT_EQ(layer->bounds(), Rect(0, 0, 10, 4));
    layer->setTransform(AffineTransform::scaling(2, 2));
    EXPECT_EQ(layer->frame(), Rect(5, 6, 20, 8));  // scaled around the anchor, the top-left
}

TEST(LayerGeometry, PointsConvertThroughBoundsOriginsAndSublayerTransforms)
{
    auto root = layerWithFrame(Rect(0, 0, 200, 200));
    auto canvas = layerWithFrame(Rect(10, 10, 100, 100));
    auto node = layerWithFrame(Rect(20, 30, 10, 10));
    root->addSublayer(canvas);
    canvas->addSublayer(node);
    EXPECT_EQ(node->convertPointToLayer({0, 0}, root.get()), (Point{30, 40}));
    canvas->setBounds(Rect(5, 0, 100, 100));  // scrolled by 5
    EXPECT_EQ(node->convertPointToLayer({0, 0}, root.get()), (Point{25, 40}));
    canvas->setBounds(Rect(0, 0, 100, 100));
    // A zoom by 2 around the canvas centre (50, 50).
    canvas->setSublayerTransform(AffineTransform::scaling(2, 2));
    Point p = node->convertPointToLayer({0, 0}, canvas.get());
    EXPECT_EQ(p, (Point{-10, 10}));
    EXPECT_EQ(canvas->convertPointToLayer(p, node.get()), (Point{0, 0}));
    EXPECT_EQ(node->frame(), Rect(20, 30, 10, 10));  // the frame ignores the zoom
    EXPECT_EQ(node->convertRectToLayer(Rect(0, 0, 10, 10), root.get()), Rect(0, 20, 20, 20));
}

TEST(LayerTree, ReleasesRemovedLayersAndKeepsNoCycles)
{
    auto root = make<Layer>();
    Weak<Layer> child;
    {
        auto c = make<Layer>();
        c->setName("bar");
        child = c;
        root->addSublayer(c);
    }
    EXPECT_EQ(root->sublayerNamed("bar"), child.lock().get());
    EXPECT_EQ(child.lock()->superlayer(), root.get());
    child.lock()->removeFromSuperlayer();
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(root->sublayers().empty());

    // A delegate that owns its layer does not make a cycle: the layer's
    // delegate reference is weak.
    struct Owner : LayerDelegate {
        Ref<Layer> layer = make<Layer>();
    };
    Weak<Layer> owned;
    {
        auto owner = make<Owner>();
        owner->layer->setDelegate(owner.get());
        owned = owner->layer;
    }
    EXPECT_TRUE(owned.expired());
}

TEST(LayerHitTesting, FindsTheFrontmostVisibleLayer)
{
    auto root = layerWithFrame(Rect(0, 0, 100, 100));
    auto back = layerWithFrame(Rect(0, 0, 50, 50));
    auto front = layerWithFrame(Rect(25, 25, 50, 50));
    auto clipped = layerWithFrame(Rect(40, 0, 30, 10));  // sticks out of `back`
    back->addSublayer(clipped);
    root->addSublayer(front);
    root->addSublayer(back);  // added later, but drawn below through z
    back->setZPosition(-1);
    EXPECT_EQ(root->hitTest({30, 30}), front.get());
    EXPECT_EQ(root->hitTest({10, 10}), back.get());
    EXPECT_EQ(root->hitTest({60, 5}), clipped.get());  // no clipping yet: found outside `back`
    back->setMasksToBounds(true);
    EXPECT_EQ(root->hitTest({60, 5}), root.get());
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({30, 30}), back.get());
    EXPECT_EQ(root->hitTest({150, 30}), nullptr);
}

// Animations run on the main loop's clock; the tests move it instead of
// sleeping.
class LayerAnimationTest : public testing::Test {
protected:
    void SetUp() override
    {
        AnimationTimer::setClockForTesting([this] { return now_; });
    }
    void advance(double seconds)
    {
        now_ += seconds;
        RunLoop::main().advanceClock(seconds);
        RunLoop::main().runUntilIdle();
    }
    void TearDown() override
    {
        advance(10);
        AnimationTimer::setClockForTesting(nullptr);
    }
    double now_ = 1000;
};

struct ActionDelegate : LayerDelegate {
    int asked = 0;
    Ref<Animation> actionForLayer(Layer&, const std::string& key) override
    {
        ++asked;
        auto animation = make<BasicAnimation>(key);
        animation->timing = TimingFunction::Linear;
        return animation;
    }
};

TEST_F(LayerAnimationTest, ImplicitActionsAreOffUnlessATransactionTurnsThemOn)
{
    auto delegate = make<ActionDelegate>();
    auto layer = make<Layer>();
    layer->setDelegate(delegate.get());
    layer->setOpacity(0.5);
    {
        TransactionScope scope;  // actions disabled, as by default
        layer->setOpacity(0.25);
    }
    EXPECT_EQ(delegate->asked, 0);
    EXPECT_TRUE(layer->animationKeys().empty());

    bool completed = false;
    {
        TransactionScope scope(false);
        Transaction::setAnimationDuration(1);
        Transaction::setCompletionBlock([&] { completed = true; });
        layer->setOpacity(1);
    }
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_EQ(layer->opacity(), 1);  // the model changes at once
    advance(0.5);
    EXPECT_NEAR(layer->presentation()->opacity(), 0.625, 1e-6);
    EXPECT_FALSE(completed);
    advance(0.6);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(layer->presentation()->opacity(), 1);
}

TEST_F(LayerAnimationTest, ExplicitAnimationsShowPresentationValuesAndReportTheirEnd)
{
    auto layer = layerWithFrame(Rect(0, 0, 10, 10));
    auto move = make<BasicAnimation>("position");
    move->fromValue = Point{0, 0};
    move->toValue = Point{100, 0};
    move->duration = 2;
    move->timing = TimingFunction::Linear;
    std::vector<bool> ends;
    move->completion = [&](bool finished) { ends.push_back(finished); };
    layer->addAnimation(move, "move");

    auto fade = make<BasicAnimation>("opacity");
    fade->fromValue = 0.0;  // to the model value, 1
    fade->duration = 1;
    fade->delay = 1;
    fade->timing = TimingFunction::Linear;
    fade->completion = [&](bool finished) { ends.push_back(finished); };
    layer->addAnimation(fade, "fade");

    advance(0.5);
    Ref<Layer> shown = layer->presentation();
    EXPECT_NEAR(shown->position().x, 25, 1e-6);
    EXPECT_EQ(shown->opacity(), 1);  // the fade has not started
    EXPECT_EQ(layer->position(), (Point{5, 5}));
    advance(1.0);
    shown = layer->presentation();
    EXPECT_NEAR(shown->position().x, 75, 1e-6);
    EXPECT_NEAR(shown->opacity(), 0.5, 1e-6);
    layer->removeAnimationForKey("fade");  // cut short
    advance(1.0);
    EXPECT_EQ(ends, (std::vector<bool>{false, true}));
    EXPECT_EQ(layer->presentation()->position(), (Point{5, 5}));
}

TEST_F(LayerAnimationTest, GroupsShareOneClockAndEaseInTheMiddle)
{
    auto layer = layerWithFrame(Rect(0, 0, 10, 10));
    auto group = make<AnimationGroup>();
    group->duration = 1;
    auto grow = make<BasicAnimation>("bounds");
    grow->fromValue = Rect(0, 0, 10, 0);
    grow->timing = TimingFunction::EaseInEaseOut;
    group->animations.push_back(grow);
    layer->addAnimation(group, "grow");
    advance(0.25);
    double h = layer->presentation()->bounds().size.height;
    EXPECT_GT(h, 0);
    EXPECT_LT(h, 2.5);  // eased: slower than linear at the start
    advance(0.25);
    EXPECT_NEAR(layer->presentation()->bounds().size.height, 5, 1e-3);
}

TEST(LayerRendering, DelegateDrawingIsKeptAsABitmapAtTheContentsScale)
{
    struct Drawer : LayerDelegate {
        int draws = 0;
        bool drawsLayer(const Layer&) const override { return true; }
        void drawLayer(Layer&, DrawingContext& context) override
        {
            ++draws;
            context.setFillColor({0, 1, 0, 1});
            context.fillRect(Rect(0, 0, 5, 10));
        }
    };
    auto drawer = make<Drawer>();
    auto layer = layerWithFrame(Rect(0, 0, 10, 10));
    layer->setDelegate(drawer.get());
    layer->setContentsScale(2);
    layer->setNeedsDisplay();
    Ref<Image> image = renderLayerToImage(*layer, Rect(0, 0, 10, 10), 2);
    ASSERT_TRUE(layer->contents());
    EXPECT_EQ(layer->contents()->pixelWidth(), 20);
    EXPECT_EQ(image->pixel(9, 10), 0xff00ff00u);
    EXPECT_EQ(image->pixel(10, 10), 0u);
    renderLayerToImage(*layer, Rect(0, 0, 10, 10), 2);
    EXPECT_EQ(drawer->draws, 1);  // drawn again only when marked
}

class LayerRenderingScale : public testing::TestWithParam<double> {};

TEST_P(LayerRenderingScale, BackgroundsBordersCornersAndSublayersLandOnTheirPixels)
{
    double scale = GetParam();
    auto root = layerWithFrame(Rect(0, 0, 40, 20));
    root->setBackgroundColor({1, 1, 1, 1});
    auto bar = layerWithFrame(Rect(10, 5, 20, 10));
    bar->setBackgroundColor({0, 0, 1, 1});
    bar->setCornerRadius(4);
    bar->setBorderWidth(1);
    bar->setBorderColor({1, 0, 0, 1});
    root->addSublayer(bar);
    auto hidden = layerWithFrame(Rect(0, 0, 40, 20));
    hidden->setBackgroundColor({0, 0, 0, 1});
    hidden->setHidden(true);
    root->addSublayer(hidden);
    Ref<Image> image = renderLayerToImage(*root, Rect(0, 0, 40, 20), scale);
    auto px = [&](double x, double y) { return image->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    EXPECT_EQ(px(20, 10), 0xff0000ffu);   // the fill
    EXPECT_EQ(px(20, 5.2), 0xffff0000u);  // the border, inside the edge
    EXPECT_EQ(px(10.2, 5.2), 0xffffffffu);  // the rounded corner lets the background through
    EXPECT_EQ(px(5, 10), 0xffffffffu);
}

INSTANTIATE_TEST_SUITE_P(Scales, LayerRenderingScale, testing::Values(1.0, 2.0));

// Layers wholly outside the area are skipped; everything reaching into it,
// by its bounds, its contents, its shadow or a sublayer, still shows.
TEST(LayerRendering, OnlyLayersWhollyOutsideTheAreaAreSkipped)
{
    auto root = layerWithFrame(Rect(0, 0, 400, 40));
    auto add = [&](const Rect& frame, const RGBAColor& color) {
        auto layer = layerWithFrame(frame);
        layer->setBackgroundColor(color);
        root->addSublayer(layer);
        return layer;
    };
    const RGBAColor red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    add(Rect(90, 0, 12, 10), red);  // its last two points in the area
    // Bounds left of the area, centred contents wider than them reaching in.
    BitmapContext paint(Size{40, 10}, 1);
    paint.setFillColor(green);
    paint.fillRect(Rect(0, 0, 40, 10));
    auto wide = layerWithFrame(Rect(80, 10, 4, 10));
    wide->setContents(paint.makeImage());
    wide->setContentsGravity(ContentsGravity::Center);
    root->addSublayer(wide);
    // A sublayer far outside its parent's bounds, which do not clip it.
    auto parent = add(Rect(0, 20, 10, 10), RGBAColor::clear());
    auto child = layerWithFrame(Rect(110, 0, 10, 10));
    child->setBackgroundColor(blue);
    parent->addSublayer(child);
    // A shadow cast into the area by a layer left of it.
    auto caster = add(Rect(80, 30, 10, 10), red);
    caster->setShadowOpacity(1);
    caster->setShadowRadius(0);
    caster->setShadowOffset({25, 0});
    caster->setShadowColor(blue);
    // A clipping parent outside the area hides its child inside it.
    auto clipper = add(Rect(300, 0, 10, 10), RGBAColor::clear());
    clipper->setMasksToBounds(true);
    auto clipped = layerWithFrame(Rect(-180, 0, 10, 10));
    clipped->setBackgroundColor(green);
    clipper->addSublayer(clipped);

    Ref<Image> image = renderLayerToImage(*root, Rect(100, 0, 40, 40), 1);
    EXPECT_EQ(image->pixel(1, 5), 0xffff0000u);
    EXPECT_EQ(image->pixel(2, 5), 0u);
    EXPECT_EQ(image->pixel(1, 15), 0xff00ff00u);
    EXPECT_EQ(image->pixel(15, 25), 0xff0000ffu);
    EXPECT_EQ(image->pixel(10, 35), 0xff0000ffu);
    EXPECT_EQ(image->pixel(25, 5), 0u);
}

std::string pdfText(const std::string& path)
{
    std::string text;
    // Fixed arguments: the path is a temporary file name of this test.
    std::string command = "pdftotext -layout '" + path + "' -";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    std::array<char, 256> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), n);
    pclose(pipe);
    return text;
}

TEST(LayerRendering, VectorOutputKeepsTextAndUsesVectorDrawing)
{
    struct VectorDrawer : LayerDelegate {
        int vectorDraws = 0, screenDraws = 0;
        bool drawsLayer(const Layer&) const override { return true; }
        void drawLayer(Layer&, DrawingContext&) override { ++screenDraws; }
        bool drawLayerInVectorContext(Layer&, DrawingContext& context) override
        {
            ++vectorDraws;
            EXPECT_TRUE(context.isVectorContext());
            return true;
        }
    };
    auto root = layerWithFrame(Rect(0, 0, 300, 100));
    auto label = make<TextLayer>();
    TextAttributes attributes;
    attributes.font = Font::userFont(14);
    label->setString(AttributedString("Design review", attributes));
    label->setFrame(Rect(10, 10, 200, 30));
    root->addSublayer(label);
    auto drawer = make<VectorDrawer>();
    auto drawn = layerWithFrame(Rect(0, 50, 10, 10));
    drawn->setDelegate(drawer.get());
    drawn->setNeedsDisplay();
    root->addSublayer(drawn);
    auto shape = make<ShapeLayer>();
    shape->setPath(Path::ellipse(Rect(0, 0, 10, 10)));
    root->addSublayer(shape);

    std::string path = (std::filesystem::temp_directory_path() / "zk-layer-vector.pdf").string();
    ASSERT_TRUE(renderLayerToPDF(*root, Rect(0, 0, 300, 100), path));
    EXPECT_NE(pdfText(path).find("Design review"), std::string::npos);
    EXPECT_EQ(drawer->vectorDraws, 1);
    EXPECT_EQ(drawer->screenDraws, 0);
    std::filesystem::remove(path);
}

} // namespace
