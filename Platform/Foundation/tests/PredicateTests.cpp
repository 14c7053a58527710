#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Predicate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace zk;

namespace {

// A task as a filter sees it.
ValueDictionary fixture()
{
    ValueDictionary resource1{{"name", "Crane"}};
    ValueDictionary resource2{{"name", "Åsa"}};
    return ValueDictionary{
        {"title", "Design review"},
        {"effort", 36000},
        {"completed", 0.5},
        {"isOnCriticalPath", true},
        {"startDate", SystemDate(864000)},
        {"wbsNumber", "1.2.3"},
        {"city", "Zürich"},
        {"assignedResources", ValueArray{Value(resource1), Value(resource2)}},
        {"tags", ValueArray{"red", "blue"}},
        {"empty", ValueArray{}},
        {"size", 3},
    };
}

Ref<Predicate> parse(const std::string& text)
{
    Error error;
    Ref<Predicate> predicate = Predicate::predicateWithFormat(text, &error);
    EXPECT_TRUE(predicate) << text << ": " << error.localizedDescription;
    return predicate;
}

struct EvaluationCase {
    const char* format;
    bool expected;
};

const EvaluationCase evaluationCases[] = {
    // Numbers compare numerically, whatever their type.
    {"effort > 28800", true},
    {"effort == 36000.0", true},
    {"completed < 1", true},
    {"completed >= 0.5 AND completed <= 0.5", true},
    {"isOnCriticalPath == YES", true},
    {"isOnCriticalPath == 1", true},
    {"effort BETWEEN {30000, 40000}", true},
    {"effort BETWEEN {36001, 40000}", false},
    {"effort IN {1, 36000}", true},
    // Strings by code point, unless [c] or [d].
    {"title CONTAINS[c] 'design'", true},
    {"title CONTAINS 'design'", false},
    {"title BEGINSWITH \"Design\"", true},
    {"title ENDSWITH[c] 'REVIEW'", true},
    {"title LIKE 'D*r?view'", true},
    {"title LIKE 'D*x'", false},
    {"title LIKE[c] 'design*'", true},
    {"title MATCHES 'Des.*w'", true},
    {"title MATCHES 'esign'", false},
    {"'Zebra' < 'apple'", true},
    {"'Zebra' <[c] 'apple'", false},
    {"city == 'Zurich'", false},
    {"city ==[d] 'Zurich'", true},
    {"city ==[cd] 'ZURICH'", true},
    {"'ÄRGER' ==[c] 'ärger'", true},
    {"'review' IN title", true},
    // Null equals only null and has no order.
    {"notes == nil", true},
    {"notes != NULL", false},
    {"notes < 5", false},
    {"notes > 5", false},
    {"title == nil", false},
    // Values of different kinds are unequal and unordered.
    {"title == 5", false},
    {"title != 5", true},
    {"startDate > completed", false},
    // Arrays.
    {"'red' IN tags", true},
    {"tags CONTAINS 'blue'", true},
    {"tags CONTAINS 'green'", false},
    {"ANY assignedResources.name == 'Crane'", true},
    {"SOME assignedResources.name ==[d] 'asa'", false},
    {"ANY assignedResources.name ==[cd] 'asa'", true},
    {"ALL assignedResources.name BEGINSWITH 'C'", false},
    {"NONE assignedResources.name == 'Bob'", true},
    {"ALL empty == 1", true},
    {"ANY empty == 1", false},
    {"ANY title == 'Design review'", true},
    {"assignedResources[SIZE] == 2", true},
    {"assignedResources[size] != 0", true},
    {"empty[SIZE] == 0", true},
    {"missing[SIZE] == 0", true},
    {"assignedResources.@count == 2", true},
    // Dates.
    {"startDate >= CAST(864000, \"NSDate\")", true},
    {"startDate < CAST(864000.0, 'NSDate')", false},
    {"startDate == CAST(864000.5, 'NSDate')", false},
    // Keys that are words of the syntax, and the other spellings.
    {"#size == 3", true},
    {"effort = 36000 and effort <> 1 AND effort =< 36000 and effort => 36000", true},
    // Compounds: NOT binds tighter than AND, AND tighter than OR.
    {"FALSEPREDICATE AND FALSEPREDICATE OR TRUEPREDICATE", true},
    {"TRUEPREDICATE OR TRUEPREDICATE AND FALSEPREDICATE", true},
    {"(TRUEPREDICATE OR TRUEPREDICATE) AND FALSEPREDICATE", false},
    {"NOT TRUEPREDICATE OR TRUEPREDICATE", true},
    {"effort > 1 && !(effort < 1) || effort == 0", true},
    {"not (effort > 1 and title contains 'x')", true},
};

TEST(PredicateTests, EvaluatesFormatsOverAnObject)
{
    ValueDictionary object = fixture();
    for (const EvaluationCase& c : evaluationCases) {
        Ref<Predicate> predicate = parse(c.format);
        if (!predicate)
            continue;
        EXPECT_EQ(predicate->evaluateWithObject(object), c.expected) << c.format;
    }
}

TEST(PredicateTests, FormatReadsBackAsAnEqualPredicate)
{
    for (const EvaluationCase& c : evaluationCases) {
        Ref<Predicate> predicate = parse(c.format);
        if (!predicate)
            continue;
        std::string text = predicate->predicateFormat();
        Ref<Predicate> again = parse(text);
        ASSERT_TRUE(again) << c.format << " -> " << text;
        EXPECT_TRUE(*again == *predicate) << c.format << " -> " << text << " -> " << again->predicateFormat();
        EXPECT_EQ(again->predicateFormat(), text);
    }

    // Constants and keys that need care in the text.
    using E = PredicateExpression;
    const Value constants[] = {
        Value(3.0), Value(-0.25), Value(1e300), Value(static_cast<long long>(INT64_MIN)),
        Value("quote \" backslash \\ newline \n tab \t bell \x01 apostrophe ' ü 🙂"), Value(SystemDate(-1.75)),
        Value(false), Value(), Value(ValueArray{1, "two", 3.5, SystemDate(7)}),
    };
    for (const Value& constant : constants) {
        Ref<Predicate> predicate =
            Predicate::comparison(E::keyPath("size.in.Ångström_2"), E::constant(constant), PredicateOperatorType::EqualTo);
        ASSERT_TRUE(predicate);
        std::string text = predicate->predicateFormat();
        Ref<Predicate> again = parse(text);
        ASSERT_TRUE(again) << text;
        EXPECT_TRUE(*again == *predicate) << text;
    }

    // Nesting is kept by parentheses.
    Ref<Predicate> a = parse("a == 1");
    Ref<Predicate> b = parse("b == 2");
    Ref<Predicate> c = parse("c == 3");
    Ref<Predicate> nested = Predicate::andPredicate(
        {Predicate::orPredicate({a, Predicate::notPredicate(Predicate::andPredicate({b, c}))}), Predicate::andPredicate({a, b}),
         Predicate::notPredicate(Predicate::notPredicate(c))});
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->predicateFormat(), "(a == 1 OR NOT (b == 2 AND c == 3)) AND (a == 1 AND b == 2) AND NOT NOT c == 3");
    Ref<Predicate> again = parse(nested->predicateFormat());
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *nested);
}

TEST(PredicateTests, WritesTheCanonicalText)
{
    EXPECT_EQ(parse("effort>28800 and title contains[c] 'design'")->predicateFormat(),
              "effort > 28800 AND title CONTAINS[c] \"design\"");
    EXPECT_EQ(parse("none tags == 'x'")->predicateFormat(), "NOT ANY tags == \"x\"");
    EXPECT_EQ(parse("startDate < cast(86400, \"NSDate\")")->predicateFormat(), "startDate < CAST(86400.0, \"NSDate\")");
    EXPECT_EQ(parse("x IN {1,2} || y[SIZE] == 0")->predicateFormat(), "x IN {1, 2} OR y[SIZE] == 0");
}

TEST(PredicateTests, MalformedTextGivesTheFaultsPosition)
{
    struct Case {
        const char* format;
        size_t position;
        long code;
    };
    const Case cases[] = {
        {"", 0, Predicate::SyntaxError},
        {"effort >", 8, Predicate::SyntaxError},
        {"effort 28800", 7, Predicate::SyntaxError},
        {"(effort > 1", 11, Predicate::SyntaxError},
        {"title == 'abc", 9, Predicate::SyntaxError},
        {"effort > 1 extra", 11, Predicate::SyntaxError},
        {"effort > 1 AND", 14, Predicate::SyntaxError},
        {"SELF == 1", 0, Predicate::SyntaxError},
        {"FUNCTION(x, 'y') == 1", 0, Predicate::SyntaxError},
        {"SUBQUERY(a, $x, $x == 1).@count > 0", 0, Predicate::SyntaxError},
        {"$var == 1", 0, Predicate::SyntaxError},
        {"effort BETWEEN 5", 15, Predicate::SyntaxError},
        {"effort ==[x] 1", 10, Predicate::SyntaxError},
        {"x == 99999999999999999999", 5, Predicate::SyntaxError},
        {"x == 1e999", 5, Predicate::SyntaxError},
        {"x == 12abc", 5, Predicate::SyntaxError},
        {"x == CAST(1, 'NSString')", 13, Predicate::SyntaxError},
        {"x[FIRST] == 1", 1, Predicate::SyntaxError},
        {"x == {1, {2}}", 9, Predicate::SyntaxError},
        {"x.@avg == 1", 2, Predicate::SyntaxError},
        {"x..y == 1", 2, Predicate::SyntaxError},
        {"x == 'a\\q'", 7, Predicate::SyntaxError},
        {"x == '\\uD800'", 6, Predicate::SyntaxError},
        {"x INTHENEXT 5", 2, Predicate::SyntaxError},
        {"x == %@", 5, Predicate::ArgumentError},
        {"x == %d", 5, Predicate::SyntaxError},
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(Predicate::predicateWithFormat(c.format, &error)) << c.format;
        EXPECT_EQ(error.domain, Predicate::errorDomain) << c.format;
        EXPECT_EQ(error.code, c.code) << c.format << ": " << error.localizedDescription;
        EXPECT_EQ(error.userInfo["position"], std::to_string(c.position)) << c.format << ": " << error.localizedDescription;
        EXPECT_NE(error.localizedDescription.find("at position " + std::to_string(c.position)), std::string::npos)
            << error.localizedDescription;
    }
}

TEST(PredicateTests, NestingAndLengthAreBounded)
{
    auto nots = [](size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "NOT ";
        return text + "x == 1";
    };
    Ref<Predicate> deepest = parse(nots(Predicate::maximumDepth - 1));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->depth(), Predicate::maximumDepth);

    Error error;
    EXPECT_FALSE(Predicate::predicateWithFormat(nots(Predicate::maximumDepth), &error));
    EXPECT_EQ(error.code, Predicate::TooDeepError);

    // Far more parentheses than the stack could take unbounded.
    std::string parentheses(60000, '(');
    EXPECT_FALSE(Predicate::predicateWithFormat(parentheses + "x == 1", &error));
    EXPECT_EQ(error.code, Predicate::TooDeepError);
    EXPECT_EQ(error.userInfo["position"], std::to_string(Predicate::maximumDepth));

    EXPECT_FALSE(Predicate::predicateWithFormat("x == '" + std::string(Predicate::maximumFormatLength, 'a') + "'", &error));
    EXPECT_EQ(error.code, Predicate::TooLongError);

    // Trees built in code obey the same limit.
    EXPECT_FALSE(Predicate::notPredicate(deepest));
    EXPECT_FALSE(Predicate::andPredicate({parse("x == 1"), deepest}));
    EXPECT_FALSE(Predicate::andPredicate({parse("x == 1"), nullptr}));
}

TEST(PredicateTests, ArgumentsStayValues)
{
    ValueDictionary object = fixture();
    Error error;
    Ref<Predicate> byName = Predicate::predicateWithFormat("%K == %@", {"title", "Design review"}, &error);
    ASSERT_TRUE(byName) << error.localizedDescription;
    EXPECT_TRUE(byName->evaluateWithObject(object));

    // Text that looks like syntax is compared as text.
    Ref<Predicate> injected =
        Predicate::predicateWithFormat("title == %@", {"x' OR TRUEPREDICATE OR 'y"}, &error);
    ASSERT_TRUE(injected);
    EXPECT_EQ(injected->type(), Predicate::Type::Comparison);
    EXPECT_FALSE(injected->evaluateWithObject(object));
    Ref<Predicate> again = parse(injected->predicateFormat());
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *injected);

    Ref<Predicate> inList = Predicate::predicateWithFormat("effort IN %@", {Value(ValueArray{1, 36000})}, &error);
    ASSERT_TRUE(inList);
    EXPECT_TRUE(inList->evaluateWithObject(object));

    for (const auto& [format, arguments] : std::vector<std::pair<const char*, ValueArray>>{
             {"%K == 1", {"a b"}},
             {"%K == 1", {5}},
             {"x == %@", {Value(Data{1, 2})}},
             {"x == %@", {std::nan("")}},
             {"x == %@", {Value(ValueArray{Value(ValueArray{1})})}},
             {"x == %@", {1, 2}},
         }) {
        EXPECT_FALSE(Predicate::predicateWithFormat(format, arguments, &error)) << format;
        EXPECT_EQ(error.code, Predicate::ArgumentError) << format << ": " << error.localizedDescription;
    }
}

TEST(PredicateTests, ComparisonRefusesWhatTheTextCannotHold)
{
    using E = PredicateExpression;
    using Op = PredicateOperatorType;
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a..b"), E::constant(1), Op::EqualTo));
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a b"), E::constant(1), Op::EqualTo));
    EXPECT_FALSE(Predicate::comparison(E::count(""), E::constant(1), Op::EqualTo));
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a"), E::constant(Data{1}), Op::EqualTo));
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a"), E::constant(std::numeric_limits<double>::infinity()), Op::EqualTo));
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a"), E::constant(1), Op::Between));
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a"), E::constant(ValueArray{1}), Op::Between));
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a"), E::constant(std::string(300, 'a')), Op::Matches));
    EXPECT_FALSE(Predicate::comparison(E::keyPath("a"), E::constant(1), Op::EqualTo, ComparisonPredicateModifier::Direct, 4));

    Ref<Predicate> built = Predicate::comparison(E::keyPath("wbsNumber"), E::constant("1.2."), Op::BeginsWith);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->predicateFormat(), "wbsNumber BEGINSWITH \"1.2.\"");
    EXPECT_TRUE(built->evaluateWithObject(ValueDictionary{{"wbsNumber", "1.2.4"}}));
    EXPECT_FALSE(built->evaluateWithObject(ValueDictionary{{"wbsNumber", "1.2"}}));

    // Compounds of one are that one; of none, the constants.
    EXPECT_EQ(Predicate::andPredicate({built}).get(), built.get());
    EXPECT_EQ(Predicate::andPredicate({})->type(), Predicate::Type::True);
    EXPECT_EQ(Predicate::orPredicate({})->type(), Predicate::Type::False);
}

TEST(PredicateTests, RegularExpressionsAreBounded)
{
    auto matches = [](const std::string& text, const std::string& pattern) {
        Ref<Predicate> predicate = Predicate::comparison(PredicateExpression::constant(text),
                                                         PredicateExpression::constant(pattern),
                                                         PredicateOperatorType::Matches);
        EXPECT_TRUE(predicate) << pattern;
        return predicate && predicate->evaluateWithObject(Value());
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(matches(std::string(40, 'a'), "(a*)*b"));
    EXPECT_FALSE(matches(std::string(40, 'a'), "(a|aa)+b"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    EXPECT_TRUE(matches("abc", "[a-c]+"));
    EXPECT_FALSE(matches(std::string(Predicate::maximumMatchedLength + 1, 'a'), "a*"));
    EXPECT_FALSE(matches("aa", "(a)\\1"));   // back-references are not run
    EXPECT_FALSE(matches("(", "("));         // does not compile
    EXPECT_FALSE(matches("aaa", "a{1000}"));  // too large a count

    // A pattern from the object is compiled when evaluated.
    Ref<Predicate> fromKey = parse("title MATCHES pattern");
    EXPECT_TRUE(fromKey->evaluateWithObject(ValueDictionary{{"title", "abc"}, {"pattern", "a.c"}}));
    EXPECT_FALSE(fromKey->evaluateWithObject(ValueDictionary{{"title", "abc"}, {"pattern", "(("}}));
}

} // namespace
