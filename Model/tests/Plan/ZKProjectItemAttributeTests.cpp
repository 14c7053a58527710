#include "Model/Formatting/ZKIdentityFormatter.h"
#include "Model/Plan/ZKProjectItemAttributeSet.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Model/Plan/ZKUserDataProjectItemAttribute.h"
#include "Model/tests/ProjectItemFixture.h"
#include "Platform/Foundation/StringTable.h"

#include <gtest/gtest.h>

#include <charconv>

namespace zk {
namespace {

using test::FakeScenario;
using test::TestItem;

// Shows numbers as whole hours ("8h") and reads only that form back.
// Remembers the scenario it was made for.
class HoursFormatter : public Formatter {
public:
    explicit HoursFormatter(ZKScenario* scenario) : scenario(scenario) {}

    std::string stringForObjectValue(const Value& value) const override
    {
        return value.isNumber() ? std::to_string(value.integerValue()) + "h" : "";
    }
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override
    {
        long hours = 0;
        auto [end, ec] = std::from_chars(forString.data(), forString.data() + forString.size(), hours);
        if (ec != std::errc() || std::string_view(end, forString.data() + forString.size() - end) != "h") {
            if (errorDescription)
                *errorDescription = "not a number of hours";
            return false;
        }
        *obj = Value(double(hours));
        return true;
    }

    ZKScenario* scenario;
};

ZKProjectItemAttribute::FormatterForScenario hours()
{
    return [](ZKScenario* scenario) -> Ref<Formatter> { return make<HoursFormatter>(scenario); };
}

class ProjectItemAttributeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenario->hasUndo = false;
        scenario->keys = {"Owner", "Cost.Center", "@home"};
        task->setScenario(scenario.get());
    }

    Ref<FakeScenario> scenario = make<FakeScenario>();
    Ref<TestItem> task = test::item("Design", 1);
};

TEST(IdentityFormatterTest, DescribesValuesAndReadsTextsAsThemselves)
{
    const Ref<ZKIdentityFormatter>& identity = ZKIdentityFormatter::identity();
    EXPECT_EQ(identity.get(), ZKIdentityFormatter::identity().get());

    struct Case {
        Value value;
        std::string text;
    } cases[] = {
        {Value(), ""},
        {Value("Design review"), "Design review"},
        {Value(true), "1"},
        {Value(-42), "-42"},
        {Value(1.5), "1.5"},
        {Value(2.0), "2"},
        {Value(SystemDate(86400)), "2001-01-02 00:00:00 +0000"},
        {Value(Data{0x01, 0xab, 0x02, 0x03, 0xff}), "<01ab0203 ff>"},
        {Value(ValueArray{Value(1), Value("a")}), "(1, a)"},
        {Value(ValueDictionary{{"b", Value(2)}, {"a", Value("x")}}), "{a = x; b = 2; }"},
        {Value(Ref<Object>(make<ZKTextStorage>("Note text", nullptr))), "Note text"},
        {Value(Ref<Object>(make<Object>())), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(identity->stringForObjectValue(c.value), c.text) << c.text;

    Value parsed;
    EXPECT_TRUE(identity->getObjectValue(&parsed, "12 days", nullptr));
    EXPECT_EQ(parsed, Value("12 days"));
    EXPECT_EQ(identity->editingStringForObjectValue(Value(3)), "3");
}

TEST_F(ProjectItemAttributeTest, WithoutFormatterValuesPassThroughTheIdentityFormatter)
{
    Ref<ZKProjectItemAttributeSet> set = make<ZKProjectItemAttributeSet>();
    set->addAttributesForIdentifierToKeyDictionary({{"Title", "title"}, {"Effort", "effort"}});
    Ref<ZKProjectItemAttribute> title = set->attributeWithIdentifier("Title");
    Ref<ZKProjectItemAttribute> effort = set->attributeWithIdentifier("Effort");

    EXPECT_EQ(title->stringValueForProjectItem(*task), "Design");
    EXPECT_EQ(effort->stringValueForProjectItem(*task), "8");
    EXPECT_EQ(title->formatterForScenario()(nullptr), ZKIdentityFormatter::identity());
    EXPECT_EQ(title->formatterForScenario()(scenario.get()), ZKIdentityFormatter::identity());

    EXPECT_TRUE(title->setStringValue("Build", *task));
    EXPECT_EQ(task->title(), "Build");
}

TEST_F(ProjectItemAttributeTest, FormatterIsMadeForTheItemsScenario)
{
    Ref<ZKProjectItemAttribute> effort = ZKProjectItemAttribute::attributeWithIdentifier("Effort", "effort");
    ZKScenario* seen = nullptr;
    effort->setFormatterForScenario([&seen](ZKScenario* s) -> Ref<Formatter> {
        seen = s;
        return make<HoursFormatter>(s);
    });

    EXPECT_EQ(effort->stringValueForProjectItem(*task), "8h");
    EXPECT_EQ(seen, scenario.get());
    EXPECT_TRUE(effort->setStringValue("12h", *task));
    EXPECT_EQ(task->effort(), 12);

    Ref<TestItem> loose = test::item("Loose");
    EXPECT_EQ(effort->stringValueForProjectItem(*loose), "8h");
    EXPECT_EQ(seen, nullptr);
    auto maker = effort->formatterForScenario();
    EXPECT_EQ(static_cast<HoursFormatter&>(*maker(scenario.get())).scenario, scenario.get());
}

TEST_F(ProjectItemAttributeTest, RejectedTextChangesNothing)
{
    Ref<ZKProjectItemAttribute> effort = ZKProjectItemAttribute::attributeWithIdentifier("Effort", "effort");
    effort->setFormatterForScenario(hours());
    int changes = scenario->engine->willCount;

    for (const char* text : {"soon", "", "12", "12 h", "12hh"}) {
        EXPECT_FALSE(effort->setStringValue(text, *task)) << text;
        EXPECT_EQ(task->effort(), 8) << text;
    }
    EXPECT_EQ(scenario->engine->willCount, changes);

    // A maker with nothing to offer (no project yet) formats to "" and
    // accepts no text.
    effort->setFormatterForScenario([](ZKScenario*) -> Ref<Formatter> { return nullptr; });
    EXPECT_EQ(effort->stringValueForProjectItem(*task), "");
    EXPECT_FALSE(effort->setStringValue("12h", *task));
    EXPECT_EQ(task->effort(), 8);
}

TEST_F(ProjectItemAttributeTest, UserDataAttributeReadsAndWritesTheCustomValue)
{
    for (const char* key : {"Owner", "Cost.Center", "@home"}) {
        Ref<ZKProjectItemAttribute> attribute = ZKProjectItemAttribute::userDataAttributeNamed(key);
        ASSERT_NE(dynamicRefCast<ZKUserDataProjectItemAttribute>(attribute), nullptr);
        EXPECT_EQ(attribute->identifier(), key);
        EXPECT_EQ(attribute->keyPath(), key);

        EXPECT_TRUE(attribute->setStringValue(std::string("Ann of ") + key, *task)) << key;
        EXPECT_EQ(task->userDataForKey(key), std::string("Ann of ") + key);
        EXPECT_EQ(attribute->stringValueForProjectItem(*task), std::string("Ann of ") + key);
    }
    EXPECT_EQ(task->userDataForKey("Cost"), "");
}

TEST(ProjectItemAttributeLabelTest, PlainLabelsAreLocalizedUserDataLabelsAreNot)
{
    StringTable::registerTable("ZarvikModel", {{"ZKAttributeTestWorkLeft", "Work left"}});
    Ref<ZKProjectItemAttribute> plain =
        ZKProjectItemAttribute::attributeWithIdentifier("ZKAttributeTestWorkLeft", "effortRemaining");
    Ref<ZKProjectItemAttribute> custom = ZKProjectItemAttribute::userDataAttributeNamed("ZKAttributeTestWorkLeft");
    Ref<ZKProjectItemAttribute> untranslated =
        ZKProjectItemAttribute::attributeWithIdentifier("ZKAttributeTestNoEntry", "x");

    EXPECT_EQ(plain->localizedLabel(), "Work left");
    EXPECT_EQ(custom->localizedLabel(), "ZKAttributeTestWorkLeft");
    EXPECT_EQ(untranslated->localizedLabel(), "ZKAttributeTestNoEntry");

    Ref<ZKProjectItemAttributeSet> set = make<ZKProjectItemAttributeSet>();
    set->addAttribute(plain);
    set->addAttribute(custom);
    set->addAttribute(ZKProjectItemAttribute::attributeWithIdentifier("Work left", "other"));
    EXPECT_EQ(set->attributeWithLocalizedLabel("Work left"), plain);
    EXPECT_EQ(set->attributeWithLocalizedLabel("ZKAttributeTestWorkLeft"), custom);
    EXPECT_EQ(set->attributeWithLocalizedLabel("Nothing"), nullptr);
}

// Two attributes for one identifier, as the task set has for effort: the
// shown value and the raw seconds.
class AttributeSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set->addAttributesForIdentifierToKeyDictionary({{"Title", "title"}, {"Effort", "effortNumber"}});
        set->addAttribute(second);
        set->addAttributesForKeys({"ev_cost", "mc_cost"});
        first = set->attributeWithKeyPath("effortNumber");
    }

    std::string list() const
    {
        std::string s;
        for (const auto& attribute : set->allAttributes())
            s += attribute->identifier() + ":" + attribute->keyPath() + " ";
        return s;
    }

    Ref<ZKProjectItemAttributeSet> set = make<ZKProjectItemAttributeSet>();
    Ref<ZKProjectItemAttribute> first;
    Ref<ZKProjectItemAttribute> second = ZKProjectItemAttribute::attributeWithIdentifier("Effort", "effort");
};

TEST_F(AttributeSetTest, LooksUpByIdentifierAndKeyPathAndKeepsEveryAttributeInOrder)
{
    EXPECT_EQ(list(), "Title:title Effort:effortNumber Effort:effort ev_cost:ev_cost mc_cost:mc_cost ");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(set->attributeWithIdentifier("Effort"), second);
    EXPECT_EQ(set->attributeWithKeyPath("effort"), second);
    EXPECT_EQ(set->attributeWithIdentifier("mc_cost")->keyPath(), "mc_cost");
    EXPECT_EQ(set->attributeWithIdentifier("title"), nullptr);
    EXPECT_EQ(set->attributeWithKeyPath("Title"), nullptr);
}

TEST_F(AttributeSetTest, FormatterGoesToTheAttributeTheIdentifierFindsNow)
{
    set->setFormatterForIdentifiers({"Effort", "Unknown", "mc_cost"}, hours());
    Ref<TestItem> task = test::item("Design");

    EXPECT_EQ(second->stringValueForProjectItem(*task), "8h");
    EXPECT_EQ(set->attributeWithIdentifier("mc_cost")->formatterForScenario()(nullptr)->stringForObjectValue(Value(3)),
              "3h");
    EXPECT_EQ(first->formatterForScenario()(nullptr), ZKIdentityFormatter::identity());
    EXPECT_EQ(set->attributeWithIdentifier("Unknown"), nullptr);
}

TEST_F(AttributeSetTest, RemovingAnAttributeLeavesLookupsOnTheAttributesStillListed)
{
    // The later attribute goes: its identifier finds the earlier one again.
    set->removeAttribute(second);
    EXPECT_EQ(list(), "Title:title Effort:effortNumber ev_cost:ev_cost mc_cost:mc_cost ");
    EXPECT_EQ(set->attributeWithIdentifier("Effort"), first);
    EXPECT_EQ(set->attributeWithKeyPath("effort"), nullptr);

    // The last one for the identifier goes: nothing is found.
    set->removeAttribute(first);
    EXPECT_EQ(set->attributeWithIdentifier("Effort"), nullptr);
    EXPECT_EQ(set->attributeWithKeyPath("effortNumber"), nullptr);

    // An attribute not in the set changes nothing.
    set->removeAttribute(second);
    set->removeAttribute(ZKProjectItemAttribute::attributeWithIdentifier("Title", "title"));
    EXPECT_EQ(list(), "Title:title ev_cost:ev_cost mc_cost:mc_cost ");
    EXPECT_NE(set->attributeWithIdentifier("Title"), nullptr);
}

TEST_F(AttributeSetTest, RemovingTheEarlierOfTwoKeepsTheLaterFound)
{
    set->removeAttribute(first);
    EXPECT_EQ(set->attributeWithIdentifier("Effort"), second);
    EXPECT_EQ(set->attributeWithKeyPath("effort"), second);
    EXPECT_EQ(set->attributeWithKeyPath("effortNumber"), nullptr);

    // Removing through a reference into the set's own list.
    set->removeAttribute(set->allAttributes().front());
    EXPECT_EQ(list(), "Effort:effort ev_cost:ev_cost mc_cost:mc_cost ");
    EXPECT_EQ(set->attributeWithIdentifier("Title"), nullptr);
}

} // namespace
} // namespace zk
