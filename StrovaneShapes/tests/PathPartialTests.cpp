#include "StrovaneShapes/Shapes/PartialPaths.h"

#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

// Move (0,0), lines to (10,0), (10,10), (0,10), close.
VABezierPath closedSquare()
{
    VABezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    path.lineTo({10, 10});
    path.lineTo({0, 10});
    path.closePath();
    return path;
}

std::vector<VAPoint> endPoints(const VABezierPath& path)
{
    std::vector<VAPoint> points;
    for (size_t i = 0; i < path.elementCount(); ++i)
        points.push_back(path.elementEndPoint(i));
    return points;
}

} // namespace

TEST(PathPartial, forwardWrapsThroughTheClose)
{
    VABezierPath square = closedSquare();
    VABezierPath piece;
    ASSERT_TRUE(addPartialPath(square, {3, 0.5}, {1, 0.5}, false, true, piece));
    std::vector<VAPoint> expected{{5, 10}, {0, 10}, {0, 0}, {5, 0}};
    EXPECT_EQ(endPoints(piece), expected);
    EXPECT_EQ(piece.elementTypeAt(2), VAElementType::LineTo); // the close, as a line

    // End before start in one segment: the whole loop around.
    VABezierPath loop;
    ASSERT_TRUE(addPartialPath(square, {2, 0.5}, {2, 0.25}, false, true, loop));
    std::vector<VAPoint> around{{10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 2.5}};
    EXPECT_EQ(endPoints(loop), around);
    // With force-wrap, also when the end lies after the start.
    VABezierPath forced;
    ASSERT_TRUE(addPartialPath(square, {2, 0.25}, {2, 0.5}, true, true, forced));
    EXPECT_EQ(forced.elementCount(), 6u);
}

TEST(PathPartial, reverseAndCurves)
{
    VABezierPath square = closedSquare();
    VABezierPath back;
    ASSERT_TRUE(addReversePartialPath(square, {1, 0.5}, {3, 0.5}, false, true, back));
    std::vector<VAPoint> expected{{5, 0}, {0, 0}, {0, 10}, {5, 10}};
    EXPECT_EQ(endPoints(back), expected);

    VABezierPath curve;
    curve.moveTo({0, 0});
    curve.curveTo({0, 30}, {30, 30}, {30, 0});
    VABezierPath forward, reverse;
    ASSERT_TRUE(addPartialPath(curve, {1, 0.2}, {1, 0.7}, false, true, forward));
    ASSERT_TRUE(addReversePartialPath(curve, {1, 0.7}, {1, 0.2}, false, true, reverse));
    VAPoint whole[4] = {{0, 0}, {0, 30}, {30, 30}, {30, 0}};
    VAPoint piece[4] = {forward.elementAt(0).points[0], forward.elementAt(1).points[0], forward.elementAt(1).points[1],
                        forward.elementAt(1).points[2]};
    for (double u : {0.0, 0.3, 1.0}) {
        VAPoint a = VACurvePoint(piece, u), b = VACurvePoint(whole, 0.2 + 0.5 * u);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
    }
    EXPECT_EQ(reverse.reversed().elementAt(1).points[2], forward.elementAt(1).points[2]);
}

TEST(PathPartial, refusedAndDegeneratePositions)
{
    VABezierPath square = closedSquare();
    VABezierPath piece;
    EXPECT_FALSE(addPartialPath(square, {5, 0}, {1, 0}, false, true, piece));
    EXPECT_FALSE(addReversePartialPath(square, {-1, 0}, {1, 0}, false, true, piece));
    EXPECT_TRUE(piece.isEmpty());

    // An end on the subpath's move is never reached walking forwards: the
    // walk gives up instead of going round for ever.
    ScopedLogCapture log;
    EXPECT_TRUE(addPartialPath(square, {2, 0.5}, {0, 0}, true, true, piece));
    EXPECT_FALSE(log.lines().empty());
}

TEST(PathPartial, cleanupCompletedClosedPath)
{
    for (auto [gap, closes] : {std::pair{0.005, true}, std::pair{0.02, false}}) {
        VABezierPath path;
        path.moveTo({0, 0});
        path.lineTo({10, 0});
        path.lineTo({10, 10});
        path.lineTo({gap, 0});
        VABezierPath cleaned = cleanupCompletedClosedPath(path);
        EXPECT_EQ(cleaned.elementTypeAt(cleaned.elementCount() - 1) == VAElementType::ClosePath, closes);
        EXPECT_EQ(cleaned.elementCount(), 4u);
    }
}

TEST(PathPartial, elementPositions)
{
    VABezierPath elbow;
    elbow.moveTo({0, 0});
    elbow.lineTo({10, 0});
    elbow.curveTo({10, 10}, {20, 10}, {20, 0});
    VABezierPath piece;
    VAPoint end = addPartialPathFrom(elbow, 0.25, 0.75, true, piece);
    EXPECT_EQ(piece.elementTypeAt(0), VAElementType::MoveTo);
    EXPECT_EQ(piece.elementAt(0).points[0], (VAPoint{5, 0}));
    VAPoint expected = elbow.pointAtElementPosition(0.75);
    EXPECT_NEAR(end.x, expected.x, 1e-12);
    EXPECT_NEAR(end.y, expected.y, 1e-12);
    EXPECT_EQ(piece.elementCount(), 3u);

    // From 0.8 round to 0.2: the second piece continues without a move.
    VABezierPath wrapped;
    addPartialPathFrom(elbow, 0.8, 0.2, true, wrapped);
    size_t moves = 0;
    for (const VAPathElement& element : wrapped.elements())
        moves += element.type == VAElementType::MoveTo;
    EXPECT_EQ(moves, 1u);

    VABezierPath back;
    VAPoint start = addReversePartialPathFrom(elbow, 0.75, 0.25, true, back);
    EXPECT_EQ(start, (VAPoint{5, 0}));
    VAPoint first = back.elementAt(0).points[0];
    EXPECT_NEAR(first.x, expected.x, 1e-12);
    EXPECT_NEAR(first.y, expected.y, 1e-12);
}
