#include "StrovaneScale/DTScale.h"
#include "StrovaneScale/DTScaleUnitsMenuOptions.h"
#include "StrovaneScale/RulerUnits.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace zk;

namespace {

struct ProportionRecorder : DTScaleDelegate {
    std::vector<double> proportions;
    void scaleFactorChangedByProportion(DTScale&, double proportion, UndoManager*) override
    {
        proportions.push_back(proportion);
    }
};

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("LC_ALL", "en_US.UTF-8", 1); }
    void TearDown() override { unsetenv("LC_ALL"); }
};

} // namespace

TEST_F(ScaleTest, newScaleFollowsTheLocale)
{
    Ref<DTScale> imperial = make<DTScale>();
    EXPECT_EQ(imperial->nonLocalizedScaleString(), "1 in = 1 in");
    EXPECT_DOUBLE_EQ(imperial->scaleFactor(), 72);
    EXPECT_FALSE(imperial->scaleEnabled());
    EXPECT_EQ(imperial->scaleString(), "No scale");

    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Ref<DTScale> metric = make<DTScale>();
    EXPECT_EQ(metric->nonLocalizedScaleString(), "1.0000 cm = 1.0000 cm");
    EXPECT_DOUBLE_EQ(metric->scaleFactor(), 28.34645652770996);
    EXPECT_EQ(metric->enabledScaleString(), "1 cm = 1 cm");
}

TEST_F(ScaleTest, statementSetsFactorAndFraction)
{
    Ref<DTScale> scale = make<DTScale>();
    ProportionRecorder delegate;
    scale->setDelegate(&delegate);
    int posts = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(UnitChangeNotification, scale.get(),
                                                                 [&](const Notification&) { ++posts; });
    ASSERT_TRUE(scale->setScaleString("1 in = 10 ft", nullptr));
    EXPECT_DOUBLE_EQ(scale->scaleFactor(), 7.2);
    EXPECT_DOUBLE_EQ(scale->representativeFraction(), 120);
    EXPECT_TRUE(scale->scaleEnabled());
    ASSERT_EQ(delegate.proportions.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate.proportions[0], 1.0 / 120);
    EXPECT_GE(posts, 1);

    // Doubling the display value halves the fraction's proportion.
    scale->setDisplay(20, DistanceUnitFeet, 1, DistanceUnitInchesFractional, nullptr);
    EXPECT_DOUBLE_EQ(delegate.proportions.back(), 0.5);

    // The same statement again sends nothing.
    size_t calls = delegate.proportions.size();
    int postsBefore = posts;
    scale->setDisplay(20, DistanceUnitFeet, 1, DistanceUnitInchesFractional, nullptr);
    EXPECT_EQ(delegate.proportions.size(), calls);
    EXPECT_EQ(posts, postsBefore);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ScaleTest, paperUnitsAreRestricted)
{
    struct Case {
        uint64_t paperUnits;
        double paper;
        uint64_t expectedUnits;
        double expected;
    } cases[] = {
        {DistanceUnitFeet, 1, 1, 12}, {DistanceUnitYards, 1, 1, 36}, {DistanceUnitMiles, 1, 1, 63360},
        {DistanceUnitMillimeters, 5, 13, 0.5}, {DistanceUnitMeters, 2, 13, 200}, {DistanceUnitPixels, 3, 9, 3},
        {DistanceUnitPicas, 2, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paperUnits);
        Ref<DTScale> scale = make<DTScale>();
        scale->setDisplay(1, DistanceUnitFeet, c.paper, c.paperUnits, nullptr);
        EXPECT_EQ(scale->paperUnits(), c.expectedUnits);
        EXPECT_DOUBLE_EQ(scale->paperNumber(), c.expected);
    }
}

TEST_F(ScaleTest, unitlessRatiosTakeThePaperUnits)
{
    Ref<DTScale> scale = make<DTScale>();
    scale->setDisplay(1, DistanceUnitCentimeters, 1, DistanceUnitCentimeters, nullptr);
    ASSERT_TRUE(scale->setScaleString("1:100", nullptr));
    EXPECT_EQ(scale->nonLocalizedScaleString(), "1.0000 cm = 100.0000 cm");
    ASSERT_TRUE(scale->setScaleString("50%", nullptr));
    EXPECT_EQ(scale->enabledScaleString(), "50 cm = 100 cm");
}

TEST_F(ScaleTest, undoRestoresWithoutCallingTheDelegate)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Ref<DTScale> scale = make<DTScale>();
    ProportionRecorder delegate;
    scale->setDelegate(&delegate);
    undo.beginUndoGrouping();
    ASSERT_TRUE(scale->setScaleString("1 in = 10 ft", &undo));
    undo.endUndoGrouping();
    size_t calls = delegate.proportions.size();
    undo.undo();
    EXPECT_EQ(delegate.proportions.size(), calls);
    EXPECT_EQ(scale->nonLocalizedScaleString(), "1 in = 1 in");
    EXPECT_FALSE(scale->scaleEnabled());
    undo.redo();
    EXPECT_DOUBLE_EQ(scale->representativeFraction(), 120);
    EXPECT_TRUE(scale->scaleEnabled());
}

TEST_F(ScaleTest, resetKeywordsAndRefusedText)
{
    Ref<DTScale> scale = make<DTScale>();
    ASSERT_TRUE(scale->setScaleString("1 in = 10 ft", nullptr));
    EXPECT_FALSE(scale->setScaleString("1 in = banana", nullptr));
    EXPECT_DOUBLE_EQ(scale->representativeFraction(), 120);
    EXPECT_TRUE(scale->setScaleString("nO sCaLe", nullptr));
    EXPECT_FALSE(scale->scaleEnabled());
    EXPECT_EQ(scale->nonLocalizedScaleString(), "1 in = 1 in");
    EXPECT_TRUE(DTScale::validateScaleString("Reset scale"));
    EXPECT_FALSE(DTScale::validateScaleString("1 in = 2"));

    // With notifications off a statement does not enable the scale.
    scale->setNotificationsDisabled(true);
    ASSERT_TRUE(scale->setScaleString("1 in = 2 ft", nullptr));
    EXPECT_FALSE(scale->scaleEnabled());
}

TEST_F(ScaleTest, inchesOnTheDisplaySide)
{
    Ref<DTScale> scale = make<DTScale>();
    ASSERT_TRUE(scale->setScaleString("1 in = 10 in", nullptr));
    EXPECT_EQ(scale->displayUnits(), DistanceUnitInchesFractional);
    ASSERT_TRUE(scale->setScaleString("1 in = 2.5 in", nullptr));
    EXPECT_EQ(scale->displayUnits(), DistanceUnitInchesDecimal);
}

TEST_F(ScaleTest, ratioAndUnitChanges)
{
    Ref<DTScale> scale = make<DTScale>();
    ASSERT_TRUE(scale->setScaleString("1 in = 10 ft", nullptr));
    scale->setRepresentativeFraction(240, nullptr);
    EXPECT_DOUBLE_EQ(scale->displayNumber(), 20);
    scale->setRepresentativeFraction(1e-12f, nullptr);
    EXPECT_DOUBLE_EQ(scale->representativeFraction(), 240);

    // Display in metres: the paper follows into centimetres, the ratio stays.
    scale->setRepresentativeFractionUnits(DistanceUnitMeters, nullptr);
    EXPECT_EQ(scale->paperUnits(), DistanceUnitCentimeters);
    EXPECT_NEAR(scale->representativeFraction(), 240, 1e-9);
    EXPECT_DOUBLE_EQ(scale->paperNumber(), 1);

    scale->setPaperUnitsAndRetainFraction(DistanceUnitInchesFractional, nullptr);
    EXPECT_NEAR(scale->representativeFraction(), 240, 1e-9);
    EXPECT_DOUBLE_EQ(scale->paperNumber(), 1);
}

TEST_F(ScaleTest, unitStrings)
{
    Ref<DTScale> scale = make<DTScale>();
    ASSERT_TRUE(scale->setScaleString("1 in = 10 ft", nullptr));
    struct Case {
        double points;
        bool editing;
        const char* text;
    } cases[] = {
        {72, true, "10 ft"},
        {5.5 * 7.2, true, "5 ft 6 in"},
        {5 * 7.2, true, "5 ft"},
        {0.5 * 7.2, true, "6 in"},
        {-5.5 * 7.2, true, "-5 ft 6 in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scale->unitStringForValue(c.points, c.editing), c.text);
    }

    ASSERT_TRUE(scale->setScaleString("1/2 in = 1 ft", nullptr));
    EXPECT_EQ(scale->nonLocalizedScaleString(), "36/72 in = 1 ft");
    EXPECT_EQ(scale->enabledScaleString(), "1/2 in = 1 ft");

    // Fractional inches: zero when editing and in the stored form.
    ASSERT_TRUE(scale->setScaleString("1 in = 1 in", nullptr));
    EXPECT_EQ(scale->unitStringForValue(0, true), "0 in");
    EXPECT_EQ(scale->unitStringForValue(0, false), "0/256 in");
    EXPECT_EQ(scale->unitStringForValue(72 * 2.75, true), "2 3/4 in");

    // Decimal units keep their zeros unless edited.
    EXPECT_EQ(scale->unitStringForValue(2.5 * 72, DistanceUnitInchesDecimal, 0, false, false), "2.50000 in");
    EXPECT_EQ(scale->unitStringForValue(2.5 * 72, DistanceUnitInchesDecimal, 0, true, false), "2.5 in");
    EXPECT_EQ(scale->unitStringForValue(3 * 72, DistanceUnitInchesDecimal, 0, true, false), "3 in");
    EXPECT_EQ(scale->paperUnitStringForValue(36, true), "1/2 in");

    // Picas and pica points, feet written with quote characters.
    scale->setDisplay(1, DistanceUnitPicas, 1, DistanceUnitPicas, nullptr);
    EXPECT_EQ(scale->paperUnitStringForValue(42, true), "3p6");
    scale->setDisplay(1, DistanceUnitFeetQuote, 1, DistanceUnitInchesFractional, nullptr);
    EXPECT_EQ(scale->unitStringForValue(5.5 * 72, true), "5'6\"");
}

TEST_F(ScaleTest, rulerUnitRegisteredOnce)
{
    Ref<DTScale> scale = make<DTScale>();
    ASSERT_TRUE(scale->setScaleString("1000 in = 1 pt", nullptr));
    std::string name = scale->rulerUnits();
    auto unit = rulerUnitNamed(name);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->pointsPerUnit, 10000);
    ASSERT_EQ(unit->stepUpCycle.size(), 1u);
    EXPECT_EQ(unit->stepUpCycle[0], 10);

    ASSERT_TRUE(scale->setScaleString("1 in = 10 ft", nullptr));
    std::string feet = scale->rulerUnits();
    EXPECT_DOUBLE_EQ(rulerUnitNamed(feet)->pointsPerUnit, 7.2);
    // Same name later: the first registration stays.
    registerRulerUnit({feet, " ft", 99, {2}, {0.5f}});
    EXPECT_EQ(scale->rulerUnits(), feet);
    EXPECT_DOUBLE_EQ(rulerUnitNamed(feet)->pointsPerUnit, 99);
}

TEST_F(ScaleTest, incrementsAndMenus)
{
    Ref<DTScale> scale = make<DTScale>();
    EXPECT_DOUBLE_EQ(scale->stepperIncrement(false), 72);
    EXPECT_DOUBLE_EQ(scale->stepperIncrement(true), 1.125);
    EXPECT_DOUBLE_EQ(scale->smallestInterestingDistance(0.25), 72.0 / 16);
    EXPECT_DOUBLE_EQ(scale->smallestInterestingDistance(5), 72.0 / 128);

    EXPECT_EQ(DTScaleUnitsMenuOptions::menuStringForUnit(1), "inches \u2014 fractional (in)*");
    EXPECT_EQ(DTScaleUnitsMenuOptions::menuStringForUnit(16), "");
    EXPECT_FALSE(DTScaleUnitsMenuOptions::unitsForOptionsType(3));
    auto items = DTScaleUnitsMenuOptions::menuItems(DistanceUnitFeet);
    // 3 typographic, 4 metric, 7 imperial units, 3 separators, the footnote.
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(items.front().tag, 8);
    EXPECT_TRUE(items[3].separator);
    EXPECT_EQ(items.back().title, "* prints true to size");
    int on = 0;
    for (const auto& item : items)
        on += item.on ? int(item.tag) : 0;
    EXPECT_EQ(on, int(DistanceUnitFeet));
}

TEST_F(ScaleTest, readingANumberWithUnits)
{
    struct Case {
        const char* text;
        double number;
        uint64_t units;
    } cases[] = {
        // At the end of the text the empty word is looked up, and the empty
        // abbreviation is that of pica points.
        {"5 ft", 5, DistanceUnitFeet}, {"1 1/2 in", 1.5, DistanceUnitInchesDecimal},
        {"3/4", 0.75, DistanceUnitPicaPoints}, {"2 - 1", 2, 0}, {"7", 7, DistanceUnitPicaPoints}, {"2.5 cm + 1", 2.5, DistanceUnitCentimeters}, {"x", 0, 0},
        {"3/ in", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        size_t location = 0;
        uint64_t units = 99;
        double number = -1;
        DTScale::getUnitsAndNumberFromScanner(c.text, location, &units, &number);
        EXPECT_DOUBLE_EQ(number, c.number);
        EXPECT_EQ(units, c.units);
    }
}
