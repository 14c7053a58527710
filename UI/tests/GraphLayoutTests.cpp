#include "UI/ZKGraphLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace zk;

namespace {

TEST(GraphLayout, DotLaysOutLeftToRightAndNamesEveryNode)
{
    Error error;
    auto layout = layoutGraph("strict digraph G { rankdir = LR; node [shape=box]; n1 [group=g0]; n2 [group=g0]; "
                              "n1:e -> n2:w; }",
                              "dot", 10, &error);
    ASSERT_TRUE(layout) << error.localizedDescription;
    const ZKGraphLayoutNode* first = layout->nodeNamed("n1");
    const ZKGraphLayoutNode* second = layout->nodeNamed("n2");
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->frame.maxX(), second->frame.minX());  // the prerequisite stands left
    EXPECT_EQ(first->frame.size, (Size{54, 36}));       // dot's default box: 0.75 by 0.5 inches
    ASSERT_EQ(layout->edges.size(), 1u);
    EXPECT_GE(layout->edges[0].points.size(), 4u);
    EXPECT_TRUE(Rect(Point{0, 0}, layout->size).contains(first->frame.origin));
}

TEST(GraphLayout, QuotedIdentifiersCannotChangeTheGraph)
{
    // A name that tries to close the graph and add a node of its own stays
    // one node with exactly that name.
    std::string hostile = "x\"; evil [label=\"pwned\"]; \"y\\";
    Error error;
    auto layout = layoutGraph("digraph G { " + dotQuotedID(hostile) + "; }", "dot", 10, &error);
    ASSERT_TRUE(layout) << error.localizedDescription;
    ASSERT_EQ(layout->nodes.size(), 1u);
    EXPECT_EQ(layout->nodes[0].name, hostile);
    EXPECT_EQ(dotQuotedID("a\nb"), "\"a\\nb\"");
}

TEST(GraphLayout, FailuresAreReportedNotSwallowed)
{
    struct Case { std::string dot; std::string engine; const char* says; } cases[] = {
        {"digraph { a -> }", "dot", "the layout failed"},
        {"digraph { a }", "sh", "unknown layout engine 'sh'"},
        {"digraph { a }", "/bin/dot", "unknown layout engine"},
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(layoutGraph(c.dot, c.engine, 10, &error));
        EXPECT_NE(error.localizedDescription.find(c.says), std::string::npos) << error.localizedDescription;
    }
}

TEST(GraphLayout, ALayoutOverTheTimeLimitIsStopped)
{
    // A large dense graph keeps dot busy far longer than the limit.
    std::string dot = "digraph G { ";
    for (int i = 0; i < 400; ++i)
        for (int j = 1; j <= 12; ++j)
            dot += "n" + std::to_string(i) + " -> n" + std::to_string((i * 7 + j * 13) % 400) + "; ";
    dot += "}";
    Error error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(layoutGraph(dot, "dot", 0.2, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(error.localizedDescription.find("longer than"), std::string::npos) << error.localizedDescription;
}

TEST(GraphLayout, PlainAnswersAreCheckedLineByLine)
{
    Error error;
    auto layout = parsePlainGraphLayout("graph 1 2 1\nnode \"a b\" 1 0.5 1 0.5 x solid box black lightgrey\nstop\n", &error);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->nodes[0].name, "a b");
    EXPECT_EQ(layout->nodes[0].frame, Rect(36, 18, 72, 36));
    EXPECT_FALSE(parsePlainGraphLayout("graph 1 2 1\nnode a x 0.5 1 0.5\nstop\n", &error));
    EXPECT_NE(error.localizedDescription.find("line 2"), std::string::npos);
    EXPECT_FALSE(parsePlainGraphLayout("graph 1 2 1\n", &error));
}

} // namespace
