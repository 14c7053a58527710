#include "DataTypes/TYFrameworkExtensions.h"
#include "DataTypes/TYSortDescriptor.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "TreeItem.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

class Styled : public Object, public TYAttributedStringValue {
public:
    explicit Styled(std::string text) : text_(std::move(text)) {}
    std::string plainString() const override { return text_; }

private:
    std::string text_;
};

std::set<std::string> keysOf(const char* format)
{
    Error error;
    Ref<Predicate> predicate = Predicate::predicateWithFormat(format, &error);
    EXPECT_TRUE(predicate) << format;
    std::set<std::string> keys;
    if (predicate)
        TYAddReferencedKeys(*predicate, keys);
    return keys;
}

TEST(ReferencedKeys, ComparisonsCompoundsAndConstants)
{
    EXPECT_EQ(keysOf("priority > 500 AND name CONTAINS 'x'"), (std::set<std::string>{"name", "priority"}));
    EXPECT_EQ(keysOf("NOT (effort < duration) OR TRUEPREDICATE"), (std::set<std::string>{"duration", "effort"}));
    EXPECT_EQ(keysOf("children[SIZE] > 0"), (std::set<std::string>{"children"}));
    EXPECT_TRUE(keysOf("FALSEPREDICATE").empty());
    EXPECT_TRUE(keysOf("1 == 1").empty());
}

TEST(SearchTerms, MatchIgnoringCaseAndComposition)
{
    struct Case {
        Value value;
        const char* term;
        bool matches;
    } cases[] = {
        {Value("Design Review"), "design", true},
        {Value("DESIGN"), "sign", true},
        {Value("Caf\u00e9 opening"), "CAFE\u0301", true},  // composed text, decomposed term
        {Value("Cafe\u0301"), "caf\u00e9", true},          // and the other way round
        {Value("Caf\u00e9"), "cafe", false},               // the accent is not dropped
        {Value("\u00c9t\u00e9"), "\u00e9t\u00e9", true},
        {Value(""), "a", false},
        {Value("abc"), "", false},
        {Value(42), "4", false},
        {Value(Ref<Object>(make<Styled>("Kick-off Meeting"))), "meeting", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TYValueMatchesStringSearchTerm(c.value, c.term), c.matches) << c.term;
}

TEST(AccessibilityValue, StringsNumbersTextAndDescriptions)
{
    EXPECT_EQ(TYAccessibilityValue(Value("x")), Value("x"));
    EXPECT_EQ(TYAccessibilityValue(Value(3.5)), Value(3.5));
    EXPECT_EQ(TYAccessibilityValue(Value(Ref<Object>(make<Styled>("plain")))), Value("plain"));
    EXPECT_EQ(TYAccessibilityValue(Value(SystemDate(0))), Value("2001-01-01 00:00:00 +0000"));
    EXPECT_EQ(TYAccessibilityValue(Value(ValueArray{Value(1), Value("a")})), Value("(1, a)"));
}

TEST(AssociatedTreeController, ControllerNodeAndOtherObjects)
{
    auto content = make<test::TreeItem>("root");
    content->add("a");
    auto controller = make<test::ItemTreeController>();
    controller->setContent(content);
    EXPECT_EQ(TYAssociatedTreeController(controller.get()), controller.get());
    EXPECT_EQ(TYAssociatedTreeController(controller->rootNode()->childNodeAtIndex(0)), controller.get());
    EXPECT_EQ(TYAssociatedTreeController(content.get()), nullptr);
    EXPECT_EQ(TYAssociatedTreeController(nullptr), nullptr);
}

TEST(UndoExtensions, EndingGroupsAndDisabledRegistration)
{
    RunLoop loop;
    UndoManager undo(&loop);
    undo.setGroupsByEvent(false);
    EXPECT_FALSE(TYEndUndoGroupRemovingIfEmpty(undo));

    undo.beginUndoGrouping();
    EXPECT_TRUE(TYEndUndoGroupRemovingIfEmpty(undo));
    EXPECT_FALSE(undo.canUndo()) << "an empty group leaves no step";

    int runs = 0;
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.disableUndoRegistration();
    undo.registerUndo([&] { ++runs; });  // dropped while disabled
    undo.enableUndoRegistration();
    undo.registerUndo([&] { ++runs; });
    TYEndAnyOpenUndoGroups(undo);
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.undo();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace zk
