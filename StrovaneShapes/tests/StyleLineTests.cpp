#include "Platform/Foundation/UndoManager.h"
#include "StrovaneShapes/Styles/LineStyleElement.h"
#include "StrovaneShapes/Styles/StyleDictionaryHelper.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;
using zk::test::RecordingGraphic;

namespace {

struct LineGraphic : RecordingGraphic {
    int arrowSlopeResets = 0;
    void resetLineArrowSlope(bool, bool) override { ++arrowSlopeResets; }
};

struct ExportingLineEnd : LineEnd {
    using LineEnd::LineEnd;
    bool shouldExport() const override { return true; }
};

} // namespace

TEST(LineStyle, UndoableSettersAndTheirRules)
{
    auto graphic = make<LineGraphic>();
    graphic->line = true;
    auto style = make<LineStyleElement>();
    style->setGraphic(graphic.get());
    UndoManager undo;
    undo.setGroupsByEvent(false);

    undo.beginUndoGrouping();
    style->setLineType(2, &undo);
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    style->setLineType(7, &undo);
    undo.endUndoGrouping();
    EXPECT_EQ(style->lineType(), 0u);
    EXPECT_EQ(style->previousLineType(), 2u);
    undo.undo();
    EXPECT_EQ(style->lineType(), 2u);

    auto arrow = make<LineEnd>("Arrow");
    style->setHeadScale(2, nullptr);
    style->setHeadArrow(arrow, nullptr);
    EXPECT_EQ(arrow->arrowScale(), 2);
    EXPECT_EQ(graphic->arrowSlopeResets, 1);
    size_t changes = graphic->changes.size();
    undo.beginUndoGrouping();
    style->setHeadArrow(make<LineEnd>("Arrow"), &undo);
    undo.endUndoGrouping();
    EXPECT_EQ(style->headArrow().get(), arrow.get());
    EXPECT_EQ(graphic->changes.size(), changes);
    style->setTailArrow(nullptr, nullptr);
    EXPECT_EQ(graphic->changes.size(), changes + 1);

    style->setHeadScale(INFINITY, nullptr);
    EXPECT_EQ(style->headScale(), 1);
    EXPECT_EQ(arrow->arrowScale(), 1);
    EXPECT_EQ(style->styleWithStrokeType(DTStrokeInner)->strokeType(), DTStrokeSingle);

    struct Hop {
        uint64_t type;
        bool lines, unders, over, under;
    } hops[] = {{100, false, false, false, false}, {101, true, true, false, true}, {0, false, false, true, true}};
    for (const auto& h : hops) {
        LineStyleElement s;
        s.setHopType(h.type, nullptr);
        EXPECT_EQ(s.hopLines(), h.lines) << h.type;
        EXPECT_EQ(s.hopUnders(), h.unders) << h.type;
        EXPECT_EQ(s.hopOverThisLine(), h.over) << h.type;
        EXPECT_EQ(s.hopUnderThisLine(), h.under) << h.type;
    }
}

TEST(LineStyle, PropertyListForms)
{
    LineStyleElement fresh;
    EXPECT_EQ(LineStyleElement().propertyListRepresentation(nullptr, &fresh), (ValueDictionary{{"Legacy", false}}));
    ValueDictionary all = fresh.propertyListRepresentation(nullptr, nullptr);
    EXPECT_EQ(all["HeadArrow"], Value("0"));
    EXPECT_EQ(all["TailArrow"], Value("0"));

    LineStyleElement bezier;
    bezier.setLineType(DTLineBezier, nullptr);
    ValueDictionary p = bezier.propertyListRepresentation(nullptr, nullptr);
    EXPECT_EQ(p["Bezier"], Value(true));
    EXPECT_EQ(p["LineType"], Value(1));
    LineStyleElement read;
    read.loadPropertyListRepresentation(p, nullptr);
    EXPECT_EQ(read.lineType(), 3u);
    EXPECT_EQ(read.previousLineType(), 1u);

    LineStyleElement hops;
    hops.loadPropertyListRepresentation({{"HopLines", "YES"}}, nullptr);
    EXPECT_EQ(hops.hopType(), 1u);

    PropertyListImportContext version11(11);
    LineStyleElement legacy;
    legacy.setLegacyStyle(true, nullptr);
    legacy.loadPropertyListRepresentation({}, &version11);
    EXPECT_FALSE(legacy.legacyStyle());

    // Arrows travel by name; a style dictionary carries the definitions of
    // those that must be exported when it has room for them.
    LineEnd::registerLineEnd(make<LineEnd>("FilledArrow"));
    LineStyleElement arrows;
    arrows.setHeadArrow(make<ExportingLineEnd>("FilledArrow"), nullptr);
    ValueDictionary style{{ExportLineEndsKey, ValueDictionary{}}};
    arrows.addStyle(StyleTypeLineEnds, style);
    EXPECT_EQ(style["HeadArrow"], Value("FilledArrow"));
    EXPECT_TRUE(style[ExportLineEndsKey].contains("FilledArrow"));
    StyleDictionaryHelper helper(style);
    LineStyleElement applied;
    applied.loadPropertyListRepresentation(style, &helper);
    ASSERT_TRUE(applied.headArrow());
    EXPECT_EQ(applied.headArrow()->lineEndName(), "FilledArrow");
    EXPECT_FALSE(applied.tailArrow());
    EXPECT_TRUE(applied.isSimilarToStyleElement(arrows, StyleTypeAll));

    ValueDictionary plain;
    StyleDictionaryHelper noRoom(plain);
    EXPECT_EQ(noRoom.identifierForLineEnd(arrows.headArrow().get()), "FilledArrow");
    EXPECT_FALSE(plain.count(ExportLineEndsKey));
    EXPECT_FALSE(noRoom.lineEndFromIdentifier("0"));
}

TEST(LineStyle, RoundTripThroughPlistlib)
{
    LineEnd::registerLineEnd(make<LineEnd>("Ball"));
    LineStyleElement style;
    style.setLineType(DTLineOrthogonal, nullptr);
    style.setHopType(DTHopBridge, nullptr);
    style.setTailArrow(LineEnd::lineEndWithName("Ball"), nullptr);
    style.setTailScale(1.5, nullptr);
    style.setColor(Color::withRed(0.2, 0.4, 0.6));
    ValueDictionary written = style.propertyListRepresentation(nullptr, nullptr);
    Value back = zk::test::throughPlistlib(Value(written));
    ASSERT_TRUE(back.isDictionary());
    LineStyleElement read;
    read.loadPropertyListRepresentation(back.dictionaryValue(), nullptr);
    EXPECT_EQ(Value(read.propertyListRepresentation(nullptr, nullptr)), Value(written));
}

TEST(StrokeStyle, DashPatternsByName)
{
    // Each name spells its lengths.
    EXPECT_TRUE(StrokeStyleElement::widthsForLinePattern(Solid).empty());
    EXPECT_EQ(StrokeStyleElement::widthsForLinePattern(Dash16on9off16on9off1on9off), (std::vector<double>{16, 9, 16, 9, 1, 9}));
    EXPECT_EQ(StrokeStyleElement::widthsForLinePattern(Dash2on2off), (std::vector<double>{2, 2}));
    EXPECT_TRUE(StrokeStyleElement::widthsForLinePattern(25).empty());
}
