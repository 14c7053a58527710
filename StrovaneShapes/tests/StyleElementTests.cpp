#include "Platform/Graphics/Image.h"
#include "StrovaneShapes/Styles/FillStyleElement.h"
#include "StrovaneShapes/Styles/ShadowStyleElement.h"
#include "StrovaneShapes/Styles/StrokeStyleElement.h"
#include "StrovaneShapes/Styles/StyleValues.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

using namespace zk;
using zk::test::RecordingGraphic;

namespace {

template <class T>
Ref<T> adopted(const Ref<T>& element, const Ref<RecordingGraphic>& graphic)
{
    element->setGraphic(graphic.get());
    return element;
}

} // namespace

TEST(StyleColor, FormsHashesAndFlagTexts)
{
    EXPECT_EQ(colorPropertyList(*Color::blackColor()), Value(ValueDictionary{{"w", Value("0")}}));
    EXPECT_EQ(colorHashFor(*Color::withRed(1, 0, 0, 1)), 0x01FF0000FFull);
    EXPECT_EQ(colorHashFor(*Color::withWhite(1, 1)), 0xFFFFull);
    EXPECT_FALSE(isColorOpaque(*Color::withRed(1, 0, 0, 0.999)));
    // A grey given to an element becomes RGB, so its hash starts with model 1.
    FillStyleElement fill;
    fill.setColor(Color::withWhite(0.5, 1));
    EXPECT_EQ(fill.colorStorage()->colorHash() >> 32, 1u);
    for (const Ref<Color>& c : {Color::withRed(0.1, 0.2, 0.3, 0.4), Color::withHue(0.5, 0.25, 1), Color::withWhite(0.7)})
        EXPECT_TRUE(colorsEqual(colorFromPropertyList(colorPropertyList(*c)), c));

    struct Case {
        const char* text;
        bool truth;
    } cases[] = {{"YES", true}, {"yes", true}, {"  +007", true}, {"true", true}, {"0", false}, {"NO", false}, {"-0", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(textTruthValue(c.text), c.truth) << c.text;
    EXPECT_EQ(pointFromText("{12.5, 3}"), (Point{12.5, 3}));
    EXPECT_EQ(pointText({12.5, 3}), "{12.5, 3}");
}

// Pattern colours keep their form; their opacity is that of the 8 x 8 sample.
TEST(StyleColor, PatternColorsSurviveReading)
{
    Data opaque = make<Image>(16, 16, 1)->pngData(); // transparent pixels
    ValueDictionary form{{"png", opaque}};
    FillStyleElement fill;
    fill.loadPropertyListRepresentation({{"Color", Value(form)}}, nullptr);
    ASSERT_TRUE(fill.colorStorage()->isPattern());
    EXPECT_FALSE(fill.isFillColorOpaque());
    EXPECT_EQ(fill.propertyListRepresentation(nullptr, nullptr)["Color"], Value(form));
    FillStyleElement fresh;
    EXPECT_EQ(fill.propertyListRepresentation(nullptr, &fresh)["Color"], Value(form));
}

TEST(StyleElement, ColorChangesAndTheirFlags)
{
    auto graphic = make<RecordingGraphic>();
    auto fill = adopted(make<FillStyleElement>(), graphic);
    // A colour of equal value is a different object: the copy keeps the old storage.
    auto same = fill->styleWithColor(Color::withRed(1, 1, 1, 1));
    EXPECT_NE(same.get(), fill.get());
    EXPECT_EQ(same->colorStorage(), fill->colorStorage());
    EXPECT_TRUE(graphic->changes.empty());

    fill->setColorStorage(make<DTColorStorage>(Color::withRed(1, 0, 0, 0.5)));
    fill->setColorStorage(make<DTColorStorage>(Color::withRed(0, 1, 0, 0.5)));
    fill->setColorStorage(make<DTColorStorage>(Color::withRed(0, 1, 0, 0.5)));
    fill->setDraws(true);
    fill->setDraws(false);
    EXPECT_EQ(graphic->changes, (std::vector<int64_t>{0x24, 0x20, 0x24}));

    ShadowStyleElement shadow;
    EXPECT_EQ(shadow.changeType(), 4);
    EXPECT_TRUE(ColorStyleElement::skipFuzzy(1, {{pixelsPerPointKey, 0.4}, {"UIScale", 0.5}}));
    EXPECT_FALSE(ColorStyleElement::skipFuzzy(1, {{pixelsPerPointKey, 0.5}, {"UIScale", 0.5}}));
    EXPECT_EQ(StyleElement::backingScaleForViewSettings({{"DRAWING-TO-A-MAC-CACHE", true}, {"UIScale", 2}}), 1.0);
}

TEST(FillStyle, CopiesKeepSwatchesWhenTheTypeChanges)
{
    auto fill = make<FillStyleElement>()->styleWithFillType(FillTypeLinear)->styleWithGradientColor(Color::blackColor());
    auto stipple = fill->styleWithFillType(FillTypeStipple);
    EXPECT_TRUE(colorsEqual(stipple->gradientColor(), Color::withRed(1, 1, 1, 1)));
    EXPECT_TRUE(colorsEqual(stipple->color(), Color::withRed(0, 0, 0, 1)));
    auto back = stipple->styleWithFillType(FillTypeLinear);
    EXPECT_TRUE(colorsEqual(back->color(), Color::withRed(1, 1, 1, 1)));
    EXPECT_TRUE(colorsEqual(back->gradientColor(), Color::withRed(0, 0, 0, 1)));
    EXPECT_EQ(back->styleWithFillType(FillTypeLinear).get(), back.get());
}

TEST(FillStyle, SettersClampAndNotifyOnlyWhenTheTypeUsesTheValue)
{
    auto graphic = make<RecordingGraphic>();
    auto fill = adopted(make<FillStyleElement>(), graphic);
    fill->setStippleWidth(3);
    EXPECT_EQ(fill->stippleWidth(), 3);
    EXPECT_TRUE(graphic->changes.empty());
    fill->setGradientAngle(-90);
    EXPECT_EQ(fill->gradientAngle(), 270);
    fill->setGradientAngle(720);
    EXPECT_EQ(fill->gradientAngle(), 0);

    struct Case {
        const char* key;
        Value value;
        double (FillStyleElement::*read)() const;
        double expected;
    } cases[] = {
        {"MarkerOverlap", 2, &FillStyleElement::markerOverlap, 1.5},
        {"MarkerOverlap", 0.1, &FillStyleElement::markerOverlap, 0.6},
        {"SquiggleWidth", 0.1, &FillStyleElement::squiggleWidth, 0.25},
        {"Magnify", 0.5, &FillStyleElement::magnificationLevel, 1},
    };
    for (const auto& c : cases) {
        FillStyleElement f;
        f.loadPropertyListRepresentation({{c.key, c.value}}, nullptr);
        EXPECT_EQ((f.*c.read)(), c.expected) << c.key;
    }
    FillStyleElement f;
    f.loadPropertyListRepresentation({{"Blur", 900}, {"Pixelate", 1}}, nullptr);
    EXPECT_EQ(f.blurRadius(), 500);
    EXPECT_EQ(f.pixelateWidth(), 2);
    EXPECT_FALSE(FillStyleElement::blendModeName(16));
    EXPECT_EQ(*FillStyleElement::blendModeName(27), "Plus Lighter");
    EXPECT_FALSE(f.shortHumanReadableDescription(StyleTypeStroke));
}

TEST(FillStyle, PropertyListAgainstADefaultAndOldDocuments)
{
    FillStyleElement fresh;
    EXPECT_TRUE(FillStyleElement().propertyListRepresentation(nullptr, &fresh).empty());
    ValueDictionary all = fresh.propertyListRepresentation(nullptr, nullptr);
    for (const char* key : {"Draws", "Color", "TrippleBlend", "MiddleColor", "MiddleFraction", "FillType", "GradientColor",
                            "GradientCenter", "GradientAngle", "Blend", "Filter"})
        EXPECT_TRUE(all.count(key)) << key;
    EXPECT_EQ(all.size(), 11u);

    auto radial = make<FillStyleElement>()->styleWithFillType(FillTypeRadial)->styleWithTripleBlend(true)->styleWithGradientAngle(45);
    ValueDictionary p = radial->propertyListRepresentation(nullptr, &fresh);
    EXPECT_EQ(p.size(), 4u);
    EXPECT_EQ(p["TrippleBlend"], Value("YES"));
    EXPECT_EQ(p["FillType"], Value(3));
    EXPECT_FALSE(p.count("GradientAngle"));
    FillStyleElement read;
    read.loadPropertyListRepresentation(p, nullptr);
    EXPECT_EQ(read.gradientAngle(), 90);
    EXPECT_TRUE(read.tripleBlend());

    // Old documents: defaults of the version they were written with.
    ValueDictionary linear{{"FillType", 2}, {"TrippleBlend", "YES"}};
    struct Case {
        int64_t version;
        double gradientRed, angle, middleRed;
    } cases[] = {{5, double(float(170.0 / 255)), 0, double(0.2f)},
                 {6, double(float(170.0 / 255)), 90, double(float(145.0 / 255))},
                 {7, double(0.2f), 90, double(float(59.0 / 255))}};
    for (const auto& c : cases) {
        PropertyListImportContext context(c.version);
        FillStyleElement f;
        f.loadPropertyListRepresentation(linear, &context);
        EXPECT_EQ(f.gradientColor()->components()[0], c.gradientRed) << c.version;
        EXPECT_EQ(f.gradientAngle(), c.angle) << c.version;
        EXPECT_EQ(f.middleColor()->components()[0], c.middleRed) << c.version;
    }
    FillStyleElement both;
    both.loadPropertyListRepresentation({{"TrippleBlend", "NO"}, {"TripleBlend", "YES"}}, nullptr);
    EXPECT_FALSE(both.tripleBlend());
}

TEST(FillStyle, Similarity)
{
    auto linear = make<FillStyleElement>()->styleWithFillType(FillTypeLinear);
    EXPECT_TRUE(linear->isSimilarToStyleElement(*linear->styleWithColor(Color::withRed(0, 0, 1)), StyleTypeAll));
    auto radial = make<FillStyleElement>()->styleWithFillType(FillTypeRadial);
    EXPECT_TRUE(radial->isSimilarToStyleElement(*radial->styleWithGradientCenter({0.019, 0}), StyleTypeFill));
    EXPECT_FALSE(radial->isSimilarToStyleElement(*radial->styleWithGradientCenter({0.02, 0}), StyleTypeFill));
    EXPECT_TRUE(radial->isSimilarToStyleElement(*radial->styleWithGradientCenter({0.02, 0}), StyleTypeStroke));
}

TEST(FillStyle, DrawsOnArtboardsAndCanvasBackgrounds)
{
    auto graphic = make<RecordingGraphic>();
    auto fill = adopted(make<FillStyleElement>(), graphic);
    graphic->background = true;
    EXPECT_EQ(fill->styleWithDraws(false).get(), fill.get());
    graphic->artboard = true;
    EXPECT_FALSE(fill->draws());
}

TEST(ShadowStyle, TypesVectorsAndInsets)
{
    auto graphic = make<RecordingGraphic>();
    auto shadow = adopted(make<ShadowStyleElement>(), graphic);
    EXPECT_EQ(shadow->shadowType(), DTShadowBelowLayer);
    EXPECT_EQ(shadow->shadowVector(), (Point{0, 2}));
    EXPECT_EQ(shadow->color()->alpha(), 0.5);

    auto none = shadow->styleWithShadowType(DTShadowNone);
    EXPECT_FALSE(none->draws());
    EXPECT_EQ(none->styleWithShadowType(DTShadowNone).get(), none.get());
    auto inner = shadow->styleWithShadowType(DTShadowInner);
    EXPECT_TRUE(inner->innerShadow());
    EXPECT_FALSE(inner->drawImmediatelyBeneath());
    graphic->line = true;
    EXPECT_EQ(shadow->styleWithShadowType(DTShadowInner).get(), shadow.get());

    shadow->setShadowVector({20000, -20000});
    EXPECT_EQ(shadow->shadowVector(), (Point{10000, -10000}));
    EXPECT_EQ(graphic->changes.back(), 8);
    shadow->setFuzziness(-5);
    EXPECT_EQ(shadow->fuzziness(), 0);
    size_t count = graphic->changes.size();
    shadow->setFuzziness(-1);
    EXPECT_EQ(graphic->changes.size(), count);

    struct Case {
        double fuzziness, inset;
    } cases[] = {{0, 0}, {3, -3}, {19.5, -19}, {20, -10}, {30, -15}, {100, -21}, {150, -24}, {1000, -112}};
    for (const auto& c : cases) {
        ShadowStyleElement s;
        s.setFuzziness(c.fuzziness);
        EXPECT_EQ(s.shadowInsetFromBounds(), c.inset) << c.fuzziness;
    }
    graphic->artboard = true;
    EXPECT_EQ(shadow->shadowType(), DTShadowNone);
}

TEST(ShadowStyle, PropertyListForms)
{
    ShadowStyleElement fresh;
    EXPECT_TRUE(ShadowStyleElement().propertyListRepresentation(nullptr, &fresh).empty());
    auto inner = make<ShadowStyleElement>()->styleWithInnerShadow(true);
    ValueDictionary p = inner->propertyListRepresentation(nullptr, nullptr);
    EXPECT_EQ(p["Draws"], Value("NO"));
    EXPECT_EQ(p["Inner"], Value("YES"));
    ShadowStyleElement read;
    read.loadPropertyListRepresentation(p, nullptr);
    EXPECT_TRUE(read.draws());
    EXPECT_TRUE(read.innerShadow());

    ShadowStyleElement lower;
    lower.loadPropertyListRepresentation({{"Beneath", "NO"}, {"Inner", "yes"}, {"Draws", "NO"}}, nullptr);
    EXPECT_FALSE(lower.drawImmediatelyBeneath());
    EXPECT_TRUE(lower.innerShadow());
    EXPECT_FALSE(lower.draws());
}

TEST(StrokeStyle, DefaultsTypesAndSetters)
{
    auto graphic = make<RecordingGraphic>();
    auto stroke = adopted(make<StrokeStyleElement>(), graphic);
    EXPECT_EQ(stroke->strokeType(), DTStrokeSingle);
    EXPECT_EQ(stroke->lineJoin(), 1u);
    stroke->setLineWidth(2000);
    EXPECT_EQ(stroke->lineWidth(), 1000);
    stroke->setLineWidth(-1);
    EXPECT_EQ(stroke->lineWidth(), 0);

    StrokeStyleElement s;
    s.setFreeHand(true);
    s.setGapWidth(0.3);
    EXPECT_EQ(s.gapWidth(), 0.3);
    EXPECT_FALSE(s.freeHand());
    s.setFreeHand(true);
    EXPECT_EQ(s.gapWidth(), 0);

    auto dbl = stroke->styleWithStrokeType(DTStrokeDouble);
    EXPECT_EQ(dbl->gapWidth(), 0.5);
    EXPECT_FALSE(stroke->styleWithStrokeType(DTStrokeNone)->draws());
    EXPECT_EQ(stroke->styleWithStrokeType(DTStrokeSingle).get(), stroke.get());
    EXPECT_FALSE(stroke->styleWithColorType(3, *dbl));

    graphic->artboard = true;
    stroke->setLineWidth(5);
    EXPECT_EQ(stroke->lineWidth(), 1);
    EXPECT_EQ(stroke->propertyListRepresentation(nullptr, nullptr)["Width"], Value(1.0));
}

TEST(StrokeStyle, DashesAndDescriptions)
{
    auto stroke = make<StrokeStyleElement>()->styleWithLinePattern(3)->styleWithLineWidth(2);
    StrokeDash previous{0, 0, {7}, 0};
    EXPECT_EQ(stroke->linePatternAndCapsAndCorners({0, 0, 10, 10}, false, previous).lengths, (std::vector<double>{16, 8, 2, 8}));
    EXPECT_EQ(stroke->styleWithLineWidth(0.5)->linePatternAndCapsAndCorners({0, 0, 10, 10}, false, previous).lengths,
              (std::vector<double>{8, 4, 1, 4}));
    EXPECT_EQ(stroke->linePatternAndCapsAndCorners({0, 0, 0, 0}, false, previous).lengths, previous.lengths);

    auto described = stroke->styleWithGapWidth(0.5);
    EXPECT_EQ(*described->shortHumanReadableDescription(StyleTypeStroke), "Stroke:2pt Double Dashed Black");
    EXPECT_EQ(*make<StrokeStyleElement>()->styleWithDraws(false)->shortHumanReadableDescription(StyleTypeStroke), "No Stroke");
}

TEST(StrokeStyle, PropertyListForms)
{
    StrokeStyleElement fresh;
    EXPECT_TRUE(StrokeStyleElement().propertyListRepresentation(nullptr, &fresh).empty());
    ValueDictionary all = fresh.propertyListRepresentation(nullptr, nullptr);
    EXPECT_EQ(all.size(), 13u);
    EXPECT_FALSE(all.count("GapColor"));
    auto dbl = make<StrokeStyleElement>()->styleWithGapWidth(0.5);
    EXPECT_FALSE(dbl->propertyListRepresentation(nullptr, &fresh).count("GapColor"));
    EXPECT_TRUE(dbl->styleWithGapColor(Color::withRed(1, 0, 0))->propertyListRepresentation(nullptr, &fresh).count("GapColor"));

    StrokeStyleElement join;
    join.loadPropertyListRepresentation({{"Join", 7}}, nullptr);
    EXPECT_EQ(join.lineJoin(), 0u);
    PropertyListImportContext version2(2), version3(3);
    StrokeStyleElement old, newer;
    old.loadPropertyListRepresentation({}, &version2);
    newer.loadPropertyListRepresentation({}, &version3);
    EXPECT_EQ(old.lineJoin(), 0u);
    EXPECT_EQ(old.lineCap(), 0u);
    EXPECT_EQ(newer.lineJoin(), 1u);
}

// Every element, in a state away from its defaults, written without a
// default, read by plistlib and back, loads into an equal element.
TEST(StyleElement, RoundTripThroughPlistlib)
{
    std::vector<Ref<StyleElement>> elements = {
        make<FillStyleElement>()->styleWithFillType(FillTypeMarker)->styleWithMarkerWidth(3)->styleWithBlendMode(2)->styleWithFilterMode(1),
        make<FillStyleElement>()->styleWithFillType(FillTypePlastic)->styleWithPlasticCurve(0.3)->styleWithPlasticHighlightColor(Color::withRed(0.5, 0.25, 0)),
        make<ShadowStyleElement>()->styleWithShadowVector({3.5, -2})->styleWithFuzziness(7)->styleWithShadowType(DTShadowBelowObject),
        make<StrokeStyleElement>()->styleWithGapWidth(0.4)->styleWithGapColor(Color::withRed(0, 0, 1))->styleWithLinePattern(9)->styleWithCornerRadius(4),
        make<StrokeStyleElement>()->styleWithPlastic(true),
    };
    ValueArray written;
    for (const auto& element : elements)
        written.push_back(Value(element->propertyListRepresentation(nullptr, nullptr)));
    Value back = zk::test::throughPlistlib(Value(written));
    ASSERT_TRUE(back.isArray());
    ASSERT_EQ(back.arrayValue().size(), elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const Ref<StyleElement>& element = elements[i];
        // Read into an element of the same class in its initial state.
        Ref<StyleElement> fresh;
        if (dynamic_cast<FillStyleElement*>(element.get()))
            fresh = make<FillStyleElement>();
        else if (dynamic_cast<ShadowStyleElement*>(element.get()))
            fresh = make<ShadowStyleElement>();
        else
            fresh = make<StrokeStyleElement>();
        fresh->loadPropertyListRepresentation(back.arrayValue()[i].dictionaryValue(), nullptr);
        EXPECT_EQ(Value(fresh->propertyListRepresentation(nullptr, nullptr)), written[i]);
        EXPECT_TRUE(fresh->isSimilarToStyleElement(*element, StyleTypeAll));
    }
}
