// The framework's own bundle and the console input's insertion point.

#include "Ravlet/Console/InsertionPoint.h"
#include "Ravlet/FrameworkBundle.h"

#include <gtest/gtest.h>

namespace zk::Ravlet {
namespace {

TEST(FrameworkSupportTest, TheFrameworkFindsItsOwnBundleAndTexts)
{
    const Ref<Bundle>& bundle = frameworkBundle();
    EXPECT_EQ(bundle->bundleIdentifier(), "com.varoworks.framework.Ravlet");
    EXPECT_EQ(Bundle::bundleWithIdentifier("com.varoworks.framework.Ravlet"), bundle);
    EXPECT_EQ(&frameworkBundle(), &bundle);
    bundle->addStringTable("Ravlet", {{"A text only this test uses", "Ein Text"}});
    EXPECT_EQ(frameworkLocalizedString("A text only this test uses"), "Ein Text");
    EXPECT_EQ(frameworkLocalizedString("Cancel"), "Cancel");
}

TEST(FrameworkSupportTest, OnlyOneEmptySelectionIsAnInsertionPoint)
{
    EXPECT_EQ(insertionPoint({{5, 0}}), std::optional<size_t>(5));
    EXPECT_EQ(insertionPoint({{5, 3}}), std::nullopt);
    EXPECT_EQ(insertionPoint({{1, 0}, {5, 0}}), std::nullopt);
    EXPECT_EQ(insertionPoint({}), std::nullopt);
}

} // namespace
} // namespace zk::Ravlet
