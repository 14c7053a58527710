#include "ViewTypes/TYLayoutStyles.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleContext.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(LayoutStyles, AttributesKeysDefaultsAndTraits)
{
    const auto& attributes = TYLayoutStyles::attributes();
    ASSERT_EQ(attributes.size(), 18u);
    EXPECT_EQ(attributes.front().get(), &TYLayoutStyles::itemGutterColor());
    EXPECT_EQ(attributes.back().get(), &TYLayoutStyles::textCellPostGap());
    EXPECT_EQ(TYLayoutStyles::itemChildIndentation().key(), "item-child-indentation(com.varoworks.Tremly)");
    EXPECT_EQ(TYLayoutStyles::rowSpace().key(), "item-row-spacing(com.varoworks.Tremly)");
    EXPECT_EQ(TYLayoutStyles::itemChildIndentation().defaultValue().doubleValue(), 16.0);
    EXPECT_EQ(TYLayoutStyles::rowPadding().defaultValue().doubleValue(), 4.0);
    EXPECT_TRUE(TYLayoutStyles::itemGutterColor().defaultColor()->isEqual(*Color::clearColor()));

    for (VSStyleAttribute* identifier : {&TYLayoutStyles::children(), &TYLayoutStyles::nextPeer()}) {
        EXPECT_TRUE(identifier->groupName().empty());
        EXPECT_TRUE(identifier->displayName().empty());
        EXPECT_FALSE(TYLayoutStyles::traits(*identifier).nonText);
        EXPECT_EQ(identifier->defaultValue(), Value(""));
    }
    const TYStyleAttributeTraits& adjustment = TYLayoutStyles::traits(TYLayoutStyles::itemPreChildSpaceAdjustmentAttribute());
    EXPECT_EQ(adjustment.rangeStart, -1000);
    EXPECT_EQ(adjustment.rangeLength, 2000);
    EXPECT_TRUE(adjustment.integral && adjustment.nonText);
    EXPECT_EQ(TYLayoutStyles::textCellPreGap().groupName(), "cell");
    EXPECT_EQ(TYLayoutStyles::itemToNoteSpace().displayName(), "above note padding");

    const TYStyleAttributeTraits& handle = TYLayoutStyles::traits(TYLayoutStyles::itemHandleDrawingModeAttribute());
    ASSERT_EQ(handle.enumeration.size(), 3u);
    EXPECT_EQ(handle.enumeration[2].name, "hover");
    EXPECT_EQ(TYLayoutStyles::itemHandleDrawingModeAttribute().defaultValue(), Value(int(TYItemHandleDrawAlways)));
}

TEST(LayoutStyles, EffectiveChildIndentation)
{
    RunLoop loop;
    auto context = make<VSStyleContext>(make<UndoManager>(&loop), nullptr, "styles", TYLayoutStyles::attributes());
    auto style = make<VSStyle>(context.get());
    EXPECT_EQ(TYEffectiveChildIndentation(*style).doubleValue(), 16.0);
    style->setValue(Value(30.0), TYLayoutStyles::itemChildIndentation());
    EXPECT_EQ(TYEffectiveChildIndentation(*style).doubleValue(), 30.0);
    style->setValue(Value(false), TYLayoutStyles::itemChildIndentationAllowed());
    EXPECT_EQ(TYEffectiveChildIndentation(*style), Value(0));
}

} // namespace
} // namespace zk
