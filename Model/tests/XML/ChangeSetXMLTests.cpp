#include "Model/Plan/ZKTextStorage.h"
#include "Model/XML/ZKChangeSetXML.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

std::string writeSet(const VDChangeSet& set, const std::string& prefix)
{
    VFXMLDocument xml("log");
    xml.pushElement("task-change-set");
    ZKChangeSetXML::writeContentsXML(set, xml, prefix);
    xml.popElement();
    return xml.xmlString();
}

Ref<VDChangeSet> readSet(const std::string& text, const std::string& prefix, Error* error = nullptr)
{
    Ref<VFXMLDocument> doc = VFXMLDocument::withString(text, error);
    if (!doc)
        return nullptr;
    VFXMLCursor cursor(doc);
    if (!cursor.openNextChildElement())
        return nullptr;
    auto set = make<VDChangeSet>();
    return ZKChangeSetXML::readContentsXML(*set, cursor, prefix, error) ? set : nullptr;
}

const VDAttributeDifference& attr(const Ref<VDDifference>& d)
{
    EXPECT_TRUE(d->isAttributeDifference());
    return static_cast<const VDAttributeDifference&>(*d);
}

} // namespace

TEST(ChangeSetXML, EveryKindOfDifferenceRoundTrips)
{
    ValueDictionary dict{{"name", Value("a \"quoted\"; {x}")},
                         {"list", Value(ValueArray{Value("1"), Value(Data{0x00, 0xff})})},
                         {"inner", Value(ValueDictionary{{"k", Value("v")}})}};
    const std::string noteText = "Line {1}\\\nÄ ✓ 😀\tend";
    VDChangeSet set;
    set.setUser("ann", SystemDate(1000.5));
    set.setTimestamp(SystemDate(2000));
    set.addDifference(make<VDAttributeDifference>(3, "title", Value("Old"), Value("New")));
    set.addDifference(make<VDAttributeDifference>(-1, "cost", Value(2), Value(2.5)));
    set.addDifference(make<VDAttributeDifference>(3, "completed", Value(), Value(true)));
    set.addDifference(make<VDAttributeDifference>(3, "fixedDate", Value(SystemDate(12.25)), Value()));
    set.addDifference(make<VDAttributeDifference>(3, "userData", Value(dict), Value()));
    set.addDifference(make<VDAttributeDifference>(
        3, "notes", Value(), Value(Ref<Object>(make<ZKTextStorage>(noteText, nullptr)))));
    set.addDifference(make<VDAttributeDifference>(3, "empty", Value(), Value()));
    auto move = make<VDMoveDifference>(3, 1, 4, 0, -1);
    move->setResolved(true);
    set.addDifference(move);
    set.addDifference(
        make<VDInsertDifference>(5, ValueDictionary{{"title", Value("T")}}, "", false, true, 2, -1));
    set.addDifference(make<VDInsertDifference>(6, ValueDictionary{}, "", true, false, 0, 4));

    const std::string text = writeSet(set, "t");
    EXPECT_NE(text.find(R"(<change idref="t3" attribute="empty" type=""/>)"), std::string::npos) << text;
    Ref<VDChangeSet> back = readSet(text, "t");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->user(), std::optional<std::string>("ann"));
    EXPECT_EQ(back->date(), SystemDate(1000.5));
    EXPECT_EQ(back->timestamp(), SystemDate(2000));
    const auto& d = back->differences();
    ASSERT_EQ(d.size(), 10u);

    EXPECT_EQ(attr(d[0]).oldValue(), Value("Old"));
    EXPECT_EQ(attr(d[0]).newValue(), Value("New"));
    EXPECT_FALSE(d[0]->resolved());
    EXPECT_EQ(d[1]->objectId(), -1);
    EXPECT_EQ(attr(d[1]).oldValue(), Value(2.0)); // every number comes back a double
    EXPECT_EQ(attr(d[2]).oldValue(), Value());
    EXPECT_EQ(attr(d[2]).newValue(), Value(1.0));
    EXPECT_EQ(attr(d[3]).oldValue(), Value(SystemDate(12.25)));
    EXPECT_EQ(attr(d[4]).oldValue(), Value(dict));
    Ref<ZKTextStorage> note = dynamicRefCast<ZKTextStorage>(attr(d[5]).newValue().objectValue());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->string(), noteText);
    EXPECT_TRUE(attr(d[6]).oldValue().isNull() && attr(d[6]).newValue().isNull());

    ASSERT_TRUE(d[7]->isMoveDifference());
    const auto& m = static_cast<const VDMoveDifference&>(*d[7]);
    EXPECT_EQ(std::tuple(m.oldPosition(), m.oldParentId(), m.newPosition(), m.newParentId(), m.resolved()),
              std::tuple(int64_t(1), int64_t(4), int64_t(0), int64_t(-1), true));

    ASSERT_TRUE(d[8]->isInsertDifference());
    const auto& added = static_cast<const VDInsertDifference&>(*d[8]);
    EXPECT_FALSE(added.isDeletion());
    EXPECT_TRUE(added.isResurrection());
    EXPECT_EQ(std::pair(added.parentId(), added.position()), std::pair(int64_t(-1), int64_t(2)));
    EXPECT_EQ(added.insertionValueForAttributeKey("title"), Value("T"));
    EXPECT_EQ(added.className(), "ZKTask");
    const auto& deleted = static_cast<const VDInsertDifference&>(*d[9]);
    EXPECT_TRUE(deleted.isDeletion());
    EXPECT_TRUE(deleted.isResurrection()); // deletions always read back so
    EXPECT_EQ(std::pair(deleted.parentId(), deleted.position()), std::pair(int64_t(4), int64_t(0)));

    // Written again, the set is the same text.
    EXPECT_EQ(writeSet(*back, "t"), text);
}

TEST(ChangeSetXML, SetAttributesAndDifferenceKinds)
{
    VDChangeSet anonymous;
    anonymous.setDate(SystemDate(5));
    EXPECT_NE(writeSet(anonymous, "t").find("<task-change-set/>"), std::string::npos);

    Ref<VDChangeSet> set = readSet(R"(<log><s date="2001-01-01T00:01:00Z">
        <change idref="r7" attribute="a" from-position="1" to-position="2" type="string" to="x"/>
        <change idref="r7" from="r1" from-position="0" to="r2" to-position="3"/>
        <change idref="r8" to="r1" to-position="0"/>
      </s></log>)",
                                   "r");
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->user());
    EXPECT_EQ(set->timestamp(), SystemDate(60));
    ASSERT_EQ(set->differences().size(), 3u);
    EXPECT_TRUE(set->differences()[0]->isAttributeDifference());
    EXPECT_TRUE(set->differences()[1]->isMoveDifference());
    ASSERT_TRUE(set->differences()[2]->isInsertDifference());
    EXPECT_EQ(static_cast<const VDInsertDifference&>(*set->differences()[2]).className(), "ZKResource");
}

TEST(ChangeSetXML, IdentifiersAndMalformedChanges)
{
    struct Case {
        const char* text;
        const char* prefix;
        std::optional<int32_t> id;
    } cases[] = {{"t-1", "t", -1},  {"r7", "r", 7},          {"x12", "m", 12},
                 {"t", "t", {}},    {"tx", "t", {}},         {"t1 ", "t", {}},
                 {"r2147483648", "r", {}}, {"", "t", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(ZKChangeSetXML::objectIdFromString(c.text, c.prefix), c.id) << c.text;

    for (const char* change : {R"(<change attribute="a" type="string"/>)", R"(<change idref="tz" to="t1" to-position="0"/>)",
                               R"(<change idref="t2" from="t1" from-position="x" to="t1" to-position="0"/>)",
                               R"(<change idref="t2" to="t1"/>)"}) {
        Error error;
        EXPECT_FALSE(readSet(std::string("<log><s>") + change + "</s></log>", "t", &error)) << change;
        EXPECT_TRUE(error.isSet()) << change;
    }

    // Values that cannot be read give no value, not a failure.
    Ref<VDChangeSet> set = readSet(R"(<log><s>
        <change idref="t1" attribute="a" type="dict" to="{ unterminated"/>
        <change idref="t1" attribute="b" type="weird" to="x"/>
        <change idref="t1" attribute="c" type="textdata" to="bm90IHJ0Zg=="/>
        <change idref="t1" attribute="d" type="real" to="abc"/>
      </s></log>)",
                                   "t");
    ASSERT_TRUE(set);
    EXPECT_TRUE(attr(set->differences()[0]).newValue().isNull());
    EXPECT_TRUE(attr(set->differences()[1]).newValue().isNull());
    EXPECT_TRUE(attr(set->differences()[2]).newValue().isNull());
    EXPECT_EQ(attr(set->differences()[3]).newValue(), Value(0.0));
}
