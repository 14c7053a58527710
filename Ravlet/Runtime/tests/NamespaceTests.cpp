// Dotted constructor names.
#include "Ravlet/Runtime/Namespace.h"
#include "Ravlet/Runtime/Runtime.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zk::Ravlet::test {

TEST(NamespaceTest, SplitsIntoComponentsAndParents)
{
    Namespace type("FileWrapper.Type");
    EXPECT_EQ(type.components(), (std::vector<std::string>{"FileWrapper", "Type"}));
    EXPECT_EQ(type.lastComponent(), "Type");
    ASSERT_TRUE(type.parent());
    EXPECT_EQ(type.parent()->stringRepresentation(), "FileWrapper");
    EXPECT_FALSE(type.parent()->parent());

    Namespace deep("A.B.C");
    EXPECT_EQ(deep.parent()->stringRepresentation(), "A.B");
    EXPECT_EQ(deep.parent()->components().size(), 2u);

    // Equality, hashing and order follow the whole name.
    std::unordered_set<Namespace> names{Namespace("A.B"), *deep.parent()};
    EXPECT_EQ(names.size(), 1u);
    EXPECT_LT(Namespace("A.B"), Namespace("A.B.C"));
    EXPECT_LT(Namespace("Color"), Namespace("a"));
}

TEST(NamespaceTest, RefusesNamesScriptsCannotWrite)
{
    for (const char* bad : {"", ".", "A.", ".A", "A..B", "1A", "A.2", "A B", "A-B", "A.B\xC3\xA9"})
        EXPECT_FALSE(Namespace::parse(bad)) << '"' << bad << '"';
    for (const char* good : {"_Array", "$x", "A1.b_2", "Tools.Widget"})
        EXPECT_TRUE(Namespace::parse(good)) << good;
}

namespace {
class Gauge : public DirectObject {
    RVL_SCRIPT_CLASS(Gauge)
public:
    using DirectObject::DirectObject;
};
RVL_DEFINE_SCRIPT_CLASS(Gauge, DirectObject, nullptr)
} // namespace

TEST(NamespaceDeathTest, RegisteringAnInvalidNameStops)
{
    EXPECT_DEATH(Runtime::Configuration().add(Gauge::classInfo(), "Bad.Name."), "not a valid constructor name");
}

} // namespace zk::Ravlet::test
