#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

namespace {

// An object whose keys hold whatever value is stored under them.
class Record : public VFObject {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    ValueDictionary values;
};

const PropertyTable& Record::classPropertyTable()
{
    auto builder = PropertyTable::Builder<Record>("Record", &VFObject::classPropertyTable());
    for (const char* key : {"name", "count", "flag", "when", "blob", "ratio"}) {
        std::string k = key;
        builder.property(
            key, [k](const Record& r) { return r.values.count(k) ? r.values.at(k) : Value(); },
            [k](Record& r, const Value& v) {
                if (v.isNull())
                    r.values.erase(k);
                else
                    r.values[k] = v;
            });
    }
    static const PropertyTable table = builder.build();
    return table;
}

Ref<VFXMLDocument> parseTypedXML(std::string_view xml)
{
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(xml, &error);
    EXPECT_TRUE(document) << error.localizedDescription;
    return document;
}

std::string rootBody(const VFXMLDocument& document)
{
    std::string text = document.xmlString();
    return text.substr(text.find('\n') + 1);
}

} // namespace

TEST(TypedXML, BooleanElementsReadByTheirText)
{
    struct Case {
        const char* xml;
        bool expected;
    } cases[] = {
        {"<r><b/></r>", true},           {"<r><b>true</b></r>", true},  {"<r><b>1</b></r>", true},
        {"<r><b>yes</b></r>", false},    {"<r><b>false</b></r>", false}, {"<r><b>TRUE</b></r>", false},
    };
    for (const Case& c : cases) {
        Ref<VFXMLDocument> d = parseTypedXML(c.xml);
        VFXMLCursor cursor = d->cursor();
        EXPECT_EQ(readBool(nullptr, {}, cursor, "b"), c.expected) << c.xml;
        EXPECT_FALSE(cursor.peekNextChild()) << c.xml << ": the element is taken";
    }
}

TEST(TypedXML, BooleanAttributesAreExactlyTrueOrOne)
{
    Ref<VFXMLDocument> d = parseTypedXML(R"(<r a="1" b="true" c="TRUE" d="yes"/>)");
    VFXMLCursor cursor = d->cursor();
    for (auto [name, expected] : {std::pair{"a", true}, {"b", true}, {"c", false}, {"d", false}, {"absent", false}}) {
        EXPECT_EQ(readBoolFromCursor(cursor, name), expected) << name;
        EXPECT_EQ(readBoolFromCursorAttributeName(nullptr, {}, cursor, name), expected) << name;
    }
}

TEST(TypedXML, ForwardReadingPassesTextAndCommentsButNotStrayElements)
{
    Ref<VFXMLDocument> d = parseTypedXML("<r><p>text<!-- note --><a>1</a><stray/><b>2</b></p><c>3</c></r>");
    VFXMLCursor cursor = d->cursor();
    ASSERT_TRUE(cursor.openNextChildElementNamed("p"));
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "a"), 1);
    // "stray" stands before "b": b is hidden, and stays hidden for every
    // reader until p is closed.
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "b"), std::nullopt);
    EXPECT_EQ(readStringStoringWithKey(nullptr, {}, cursor, "b"), std::nullopt);
    EXPECT_FALSE(readBool(nullptr, {}, cursor, "b"));
    EXPECT_EQ(SkipToNextChildElement(cursor)->name(), "stray");
    cursor.closeElement();
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "c"), 3);
    EXPECT_EQ(SkipToNextChildElement(cursor), nullptr);
}

TEST(TypedXML, NumberTextsReadLeniently)
{
    Ref<VFXMLDocument> d = parseTypedXML("<r><i>12abc</i><i>abc</i><i>-7</i><i>99999999999</i><i/>"
                                 "<f>2.5e1x</f><f>nope</f></r>");
    VFXMLCursor cursor = d->cursor();
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "i"), 12);
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "i"), 0);
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "i"), -7);
    // Beyond 32 bits the value is clamped, never wrapped.
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "i"), 2147483647);
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "i"), std::nullopt);
    EXPECT_EQ(readDoubleNumber(nullptr, {}, cursor, "f"), 25.0) << "the empty element was taken";
    EXPECT_EQ(readFloatNumber(nullptr, {}, cursor, "f"), 0.0f);
}

TEST(TypedXML, ReadersStoreUnderTheKey)
{
    Ref<VFXMLDocument> d = parseTypedXML("<r><name>Ann</name><count>4</count><flag/><when>2001-01-02T00:00:00Z</when>"
                                 "<when></when><when>not a date</when></r>");
    Ref<Record> record = make<Record>();
    VFXMLCursor cursor = d->cursor();
    EXPECT_EQ(readStringStoringWithKey(record.get(), "name", cursor, "name"), "Ann");
    EXPECT_EQ(readIntegerNumber(record.get(), "count", cursor, "count"), 4);
    EXPECT_TRUE(readBool(record.get(), "flag", cursor, "flag"));
    EXPECT_EQ(readNSDateStoringWithKey(record.get(), "when", cursor, "when"), SystemDate(86400));
    EXPECT_EQ(record->values["name"], Value("Ann"));
    EXPECT_EQ(record->values["count"], Value(4));
    EXPECT_EQ(record->values["flag"], Value(true));
    EXPECT_EQ(record->values["when"], Value(SystemDate(86400)));
    // An empty date clears the key; an unreadable one is taken and stores
    // nothing.
    EXPECT_EQ(readNSDateStoringWithKey(record.get(), "when", cursor, "when"), std::nullopt);
    EXPECT_FALSE(record->values.count("when"));
    record->values["when"] = Value(SystemDate(5));
    EXPECT_EQ(readNSDateStoringWithKey(record.get(), "when", cursor, "when"), std::nullopt);
    EXPECT_EQ(record->values["when"], Value(SystemDate(5)));
    EXPECT_FALSE(cursor.peekNextChild());
}

TEST(TypedXML, WritersLeaveOutDefaultsAndCutIntegersTo32Bits)
{
    Ref<Record> record = make<Record>();
    record->values = {{"name", Value("")}, {"flag", Value(false)}, {"count", Value(0)}};
    VFXMLDocument empty("r");
    writeString(*record, "name", empty, "name");
    writeBool(*record, "flag", empty, "flag");
    writeOptionalIntegerNumber(*record, "count", empty, "count");
    writeRequiredIntegerNumber(*record, "missing", empty, "required");
    writeData(*record, "blob", empty, "blob");
    writeBoolValue(false, empty, "off");
    EXPECT_EQ(rootBody(empty), "<r>\n  <required>0</required>\n  <blob/>\n</r>\n");

    record->values = {{"name", Value("a<b")},
                      {"flag", Value(true)},
                      {"count", Value(int64_t(4294967296LL + 5))},
                      {"blob", Value(Data{1, 2, 3})}};
    VFXMLDocument full("r");
    writeString(*record, "name", full, "name");
    writeBool(*record, "flag", full, "flag");
    writeOptionalIntegerNumber(*record, "count", full, "count");
    writeData(*record, "blob", full, "blob");
    writeBoolValue(true, full, "on");
    writeFloatValue(0.5f, full, "half");
    writeDoubleValue(0.1, full, "tenth");
    EXPECT_EQ(rootBody(full), "<r on=\"true\" half=\"0.5\" tenth=\"0.1\">\n  <name>a&lt;b</name>\n  "
                              "<flag>true</flag>\n  <count>5</count>\n  <blob>AQID</blob>\n</r>\n");
}

TEST(TypedXML, DictionaryRoundTripsEveryKindWithTheSameBytes)
{
    ValueDictionary nested{{"inner", Value(ValueArray{Value(1), Value("two"), Value(ValueArray{})})}};
    ValueDictionary dictionary{
        {"b", Value(true)},       {"f", Value(false)},   {"i", Value(-42)},
        {"r", Value(0.1)},        {"s", Value("text")},  {"d", Value(SystemDate(86400.5))},
        {"n", Value(nested)},     {"x", Value(Data{0xff, 0})},
        {"big", Value(int64_t(4294967296LL + 7))},
    };
    VFXMLDocument written("plist");
    writeContentsXML(dictionary, written);

    Ref<VFXMLDocument> read = parseTypedXML(written.xmlString());
    ValueDictionary back;
    VFXMLCursor cursor = read->cursor();
    EXPECT_TRUE(readContentsXML(back, cursor));
    // Reals pass through single precision; integers through 32 bits.
    EXPECT_EQ(back["r"], Value(double(0.1f)));
    EXPECT_NE(back["r"], Value(0.1));
    EXPECT_EQ(back["big"], Value(7));
    EXPECT_EQ(back["d"], Value(SystemDate(86400.5)));
    EXPECT_EQ(back["n"], Value(nested));
    EXPECT_EQ(back["x"], Value(Data{0xff, 0}));
    EXPECT_EQ(back.size(), dictionary.size());

    VFXMLDocument again("plist");
    writeContentsXML(back, again);
    EXPECT_EQ(again.xmlString(), written.xmlString());

    VFXMLDocument ordered("plist");
    writeContentsXML(dictionary, ordered, {"s", "missing", "b"});
    EXPECT_EQ(rootBody(ordered), "<plist>\n  <key>s</key>\n  <string>text</string>\n  <key>b</key>\n"
                                 "  <bool>true</bool>\n</plist>\n");
}

TEST(TypedXML, DictionaryReaderCopesWithMalformedPairs)
{
    struct Case {
        const char* body;
        ValueDictionary expected;
    } cases[] = {
        // An empty integer gives no value and does not make the next
        // element the same key's value.
        {"<key>a</key><integer/><key>b</key><real>2</real>", {{"b", Value(2.0)}}},
        // A lone key (its value had no XML form) is dropped.
        {"<key>a</key><key>b</key><value>v</value>", {{"b", Value("v")}}},
        // A later pair of the same key wins.
        {"<key>a</key><integer>1</integer><key>a</key><integer>2</integer>", {{"a", Value(2)}}},
        // An unknown value element ends the dictionary.
        {"<key>a</key><mystery/><key>b</key><integer>1</integer>", {}},
        // Unknown elements inside an array are passed over; bad Base64 and
        // bad dates give no value.
        {"<key>a</key><array><mystery/><integer>3</integer></array><key>d</key><data>!!</data>"
         "<key>t</key><date>soon</date>",
         {{"a", Value(ValueArray{Value(3)})}}},
    };
    for (const Case& c : cases) {
        Ref<VFXMLDocument> d = parseTypedXML(std::string("<plist>") + c.body + "</plist>");
        ValueDictionary read;
        VFXMLCursor cursor = d->cursor();
        EXPECT_TRUE(readContentsXML(read, cursor));
        EXPECT_EQ(Value(read), Value(c.expected)) << c.body;
    }
}

TEST(TypedXML, ValuesWithoutXMLFormAreLeftOut)
{
    std::vector<std::string> logged;
    setLogSink([&](LogLevel, std::string_view line) { logged.emplace_back(line); });
    VFXMLDocument written("plist");
    writeContentsXML(ValueDictionary{{"o", Value(Ref<Object>(make<Record>()))}, {"s", Value("x")}}, written);
    setLogSink({});
    EXPECT_EQ(rootBody(written), "<plist>\n  <key>o</key>\n  <key>s</key>\n  <string>x</string>\n</plist>\n");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("NOTREACHED"), std::string::npos);
}

TEST(TypedXML, CommentsAreWrittenSafelyAndPassedOverWhenRead)
{
    Ref<VFXMLDocument> written = make<VFXMLDocument>("r");
    written->appendElement("a", std::string_view("1"));
    written->topElement()->appendChild(VFXMLComment("a -- b-"));
    written->appendElement("b", std::string_view("2"));
    EXPECT_NE(written->xmlString().find("<!--a - - b- -->"), std::string::npos) << written->xmlString();

    Ref<VFXMLDocument> read = parseTypedXML(written->xmlString());
    VFXMLCursor cursor = read->cursor();
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "a"), 1);
    EXPECT_EQ(readIntegerNumber(nullptr, {}, cursor, "b"), 2);

    // On a written tree the comment is a child of its own kind.
    VFXMLCursor onWritten = written->cursor();
    EXPECT_EQ(readIntegerNumber(nullptr, {}, onWritten, "a"), 1);
    ASSERT_TRUE(onWritten.peekNextChild());
    EXPECT_TRUE(onWritten.peekNextChild()->isComment());
    EXPECT_TRUE(onWritten.openNextChildElementNamed("b"));
}

TEST(TypedXML, DocumentUserObjectsAndOpenElement)
{
    VFXMLDocument document("r");
    document.setUserObject(Value("http://example.invalid/"), "base-url");
    EXPECT_EQ(document.userObjectForKey("base-url"), Value("http://example.invalid/"));
    document.setUserObject(Value(), "base-url");
    EXPECT_TRUE(document.userObjectForKey("base-url").isNull());

    Ref<VFXMLDocument> d = parseTypedXML("<r>t<a><b/></a></r>");
    VFXMLCursor cursor = d->cursor();
    cursor.nextChild();
    EXPECT_FALSE(cursor.openElement()) << "a text cannot be entered";
    cursor.nextChild();
    ASSERT_TRUE(cursor.openElement());
    EXPECT_EQ(cursor.currentElement()->name(), "a");
    EXPECT_TRUE(cursor.openNextChildElementNamed("b"));
}
