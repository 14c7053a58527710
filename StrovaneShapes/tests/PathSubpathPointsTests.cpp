#include "StrovaneShapes/Shapes/DTSubpathPoints.h"

#include <gtest/gtest.h>

using namespace zk;

TEST(PathSubpathPoints, editingAndLookups)
{
    DTSubpathPoints list({{1, 2}, {1, 2}, {3, 4}, {3, 4}, {3, 4}, {5, 6}});
    EXPECT_EQ(list.removeAdjacentDuplicatePoints(), (std::set<size_t>{0, 2, 3}));
    EXPECT_EQ(list.points(), (std::vector<VAPoint>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(list.containsPoint({1, 2}));
    EXPECT_FALSE(list.containsPoint({1.0001, 2}));
    list.setPoint({1.0001, 2}, 0);
    EXPECT_TRUE(list.containsPoint({1.0001, 2})); // the lookup follows changes
    list.setPoint({9, 9}, 10);
    list.insertPoint({7, 7}, 99);
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list.pointAtIndex(3), (VAPoint{7, 7}));
    EXPECT_EQ(list.pointAtIndex(4), (VAPoint{0, 0}));
}

TEST(PathSubpathPoints, geometry)
{
    EXPECT_EQ(DTSubpathPoints::constrainPoint({1, 10}, {0, 0}), (VAPoint{0, 10}));
    EXPECT_EQ(DTSubpathPoints::constrainPoint({10, 8}, {0, 0}), (VAPoint{8, 8}));
    EXPECT_EQ(DTSubpathPoints::constrainPoint({10, 2}, {0, 0}), (VAPoint{10, 0}));

    DTSubpathPoints bent({{0, 0}, {5, 5}, {10, 0}});
    EXPECT_DOUBLE_EQ(bent.deviance(), 0.25);
    VARect b = bent.boundsExcludingPoint(1);
    EXPECT_EQ(b.height, 0);
    EXPECT_EQ(b.width, 10);

    DTSubpathPoints flat({{0, 0}, {10, 0}});
    auto rotated = flat.boundsAtAngle(90);
    EXPECT_NEAR(rotated.center.x, 5, 1e-12);
    EXPECT_NEAR(rotated.center.y, 0, 1e-12);
    EXPECT_NEAR(rotated.width, 0, 1e-12);
    EXPECT_NEAR(rotated.height, 10, 1e-12);
}

TEST(PathSubpathPoints, listForm)
{
    DTSubpathPoints list({{12.5, 3}, {-1, 0.25}});
    DTSubpathPoints back;
    Value form = list.listRepresentation();
    back.loadListRepresentation(&form);
    EXPECT_TRUE(back.equalToSubpathPoints(list));
    back.loadListRepresentation(nullptr);
    EXPECT_EQ(back.points(), (std::vector<VAPoint>{{0, 0}, {0, 0}}));
}
