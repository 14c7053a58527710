#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

using namespace zk;

namespace {

// Same names, attributes (in order) and children, recursively.
::testing::AssertionResult sameTree(const VFXMLElement& a, const VFXMLElement& b, std::string path = "")
{
    path += "/" + a.name();
    if (a.name() != b.name())
        return ::testing::AssertionFailure() << path << ": name " << b.name();
    if (a.attributes() != b.attributes())
        return ::testing::AssertionFailure() << path << ": attributes differ";
    if (a.children().size() != b.children().size())
        return ::testing::AssertionFailure() << path << ": " << a.children().size() << " vs "
                                             << b.children().size() << " children";
    for (size_t i = 0; i < a.children().size(); ++i) {
        const VFXMLChild &x = a.children()[i], &y = b.children()[i];
        if (x.isText() != y.isText())
            return ::testing::AssertionFailure() << path << ": child " << i << " differs in kind";
        if (x.isText() && x.text() != y.text())
            return ::testing::AssertionFailure() << path << ": text \"" << x.text() << "\" vs \"" << y.text() << "\"";
        if (x.isElement())
            if (auto r = sameTree(*x.element(), *y.element(), path); !r)
                return r;
    }
    return ::testing::AssertionSuccess();
}

Ref<VFXMLDocument> reread(const VFXMLDocument& written, VFXMLWhitespaceBehavior behavior = {})
{
    Error error;
    Ref<VFXMLDocument> read = VFXMLDocument::withData(written.xmlData(), &error, std::move(behavior));
    EXPECT_TRUE(read) << error.description() << "\n" << written.xmlString();
    return read;
}

float floatFrom(const std::string& s)
{
    float f = 0;
    std::from_chars(s.data(), s.data() + s.size(), f);
    return f;
}

} // namespace

TEST(VFXMLDocument, WrittenDocumentReadsBackUnchanged)
{
    VFXMLDocument doc("calendars", "urn:example:plan");
    doc.topElement()->setAttribute("version", int32_t(-2147483647 - 1));
    Ref<VFXMLElement> calendar = doc.pushElement("calendar");
    calendar->setAttribute("name", "Time \"Off\" & <more>\tx\ny\rz");
    calendar->setAttribute("editable", "yes");
    calendar->setAttribute("ratio", Value(0.1));
    calendar->setAttribute("when", Value(SystemDate(86400.5)));
    calendar->setAttribute("flag", Value(true));
    calendar->setAttribute("gone", Value("x"));
    calendar->setAttribute("gone", Value());
    Ref<VFXMLElement> event = doc.pushElement("event");
    event->setAttribute("sd", int32_t(100));
    event->setAttribute("st", 32400.0f);
    doc.appendString("Line one\r\nline two ]]> & <tag>");
    doc.popElement();
    doc.pushElement("event");
    doc.appendString("   ");  // a blank title is the element's only child, so it stays
    doc.popElement();
    doc.appendElement("initial-value", 0.25f);
    doc.appendElementContainingDouble("fixed-duration", 1.0 / 3);
    doc.popElement();
    doc.popElement();  // popping past the root keeps the root on top
    EXPECT_EQ(doc.topElement(), doc.rootElement());

    Ref<VFXMLDocument> read = reread(doc);
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameTree(*doc.rootElement(), *read->rootElement())) << doc.xmlString();
    EXPECT_EQ(read->rootElement()->attributeNamed("xmlns"), "urn:example:plan");
    EXPECT_FALSE(read->rootElement()->firstChildNamed("calendar")->attributeNamed("gone"));
    std::string third = VFCharacterDataFromElement(read->rootElement()->firstChildNamed("calendar")->firstChildNamed("fixed-duration"));
    double d = 0;
    std::from_chars(third.data(), third.data() + third.size(), d);
    EXPECT_EQ(d, 1.0 / 3);
}

TEST(VFXMLDocument, SinglePrecisionAttributesReadBackToTheSameFloat)
{
    const float values[] = {0.1f, 32400.0f, 61200.5f, 1e-7f, 3.4028235e38f, std::numeric_limits<float>::denorm_min(),
                            -0.0f, 16777217.0f, 86399.99f};
    VFXMLDocument doc("values");
    for (float v : values)
        doc.pushElement("v")->setAttribute("x", v), doc.popElement();
    Ref<VFXMLDocument> read = reread(doc);
    ASSERT_TRUE(read);
    size_t i = 0;
    for (const VFXMLChild& c : read->rootElement()->children()) {
        float back = floatFrom(*c.element()->attributeNamed("x"));
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(values[i])) << values[i];
        ++i;
    }
    EXPECT_EQ(i, std::size(values));
    EXPECT_EQ(VFXMLStringFromFloat(32400.0f), "32400");
    EXPECT_EQ(VFXMLStringFromFloat(0.1f), "0.1");
}

TEST(VFXMLDocument, WhitespacePolicyDecidesWhichBlankTextsSurvive)
{
    // A title with blanks around an element: kept only where whitespace is
    // preserved; indentation never shows up as text.
    auto write = [](VFXMLWhitespaceBehavior behavior) {
        VFXMLDocument doc("task", {}, behavior);
        doc.pushElement("title");
        doc.appendString("  ");
        doc.pushElement("b");
        doc.appendString("bold");
        doc.popElement();
        doc.appendString("  ");
        doc.popElement();
        doc.pushElement("notes");
        doc.pushElement("p");
        doc.popElement();
        doc.popElement();
        return doc.xmlData();
    };
    VFXMLWhitespaceBehavior preserve;
    preserve.setBehavior(VFXMLPreserveWhitespace, "title");

    Ref<VFXMLDocument> kept = VFXMLDocument::withData(write(preserve), nullptr, preserve);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rootElement()->firstChildNamed("title")->children().size(), 3u);
    EXPECT_EQ(kept->rootElement()->children().size(), 2u);  // indentation among elements dropped
    EXPECT_TRUE(kept->rootElement()->firstChildNamed("notes")->children().size() == 1);

    Ref<VFXMLDocument> dropped = VFXMLDocument::withData(write(preserve), nullptr);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->rootElement()->firstChildNamed("title")->children().size(), 1u);
}

TEST(VFXMLDocument, TextsXMLCannotHoldAreReplacedNotLost)
{
    VFXMLDocument doc("t");
    doc.appendString(std::string("bell\x07 bad\xff end"));
    Ref<VFXMLDocument> read = reread(doc);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rootElement()->characterData(), "bell\uFFFD bad\uFFFD end");
}

TEST(VFXMLDocument, InvalidRootNameIsAnError)
{
    Error error;
    VFXMLDocument doc("1bad name", {}, {}, &error);
    EXPECT_EQ(error.domain, VFXMLErrorDomain);
    EXPECT_FALSE(doc.rootElement());
}

TEST(VFXMLDocument, MalformedDocumentsGiveErrorsWithLines)
{
    Error error;
    EXPECT_FALSE(VFXMLDocument::withString("<a>\n<b></a>", &error));
    EXPECT_EQ(error.domain, VFXMLErrorDomain);
    EXPECT_EQ(error.localizedDescription.rfind("line 2:", 0), 0u) << error.localizedDescription;
    for (const char* xml : {"", "   ", "<a></a><b/>", "<a x='1' x='2'/>", "\xef\xbb\xbf<a>\xff</a>"})
        EXPECT_FALSE(VFXMLDocument::withString(xml, nullptr)) << xml;
}

TEST(VFXMLDocument, EntitiesAndDTDsAreNeitherFetchedNorExpanded)
{
    const std::string dir = ZK_TEST_DATA_DIR;
    // An external entity naming a local file, an external DTD that would add
    // an attribute and an entity, a nested internal entity bomb.
    const std::string externalEntity = "<!DOCTYPE calendar [<!ENTITY secret SYSTEM \"file://" + dir +
                                       "/secret.txt\">]><calendar>&secret;</calendar>";
    const std::string externalDTD =
        "<!DOCTYPE calendar SYSTEM \"file://" + dir + "/defaults.dtd\"><calendar name=\"x\">&secret;</calendar>";
    const std::string bomb = R"(<!DOCTYPE r [
<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
]><r a="&e;">&e;</r>)";
    for (const std::string& xml : {externalEntity, externalDTD, bomb}) {
        Error error;
        Ref<VFXMLDocument> doc = VFXMLDocument::withString(xml, &error);
        EXPECT_FALSE(doc) << xml;
        EXPECT_EQ(error.localizedDescription.find("SECRET"), std::string::npos);
    }

    // Without the entity the document reads, and the external DTD's default
    // attribute is not applied.
    Ref<VFXMLDocument> doc = VFXMLDocument::withString(
        "<!DOCTYPE calendar SYSTEM \"file://" + dir + "/defaults.dtd\"><calendar name=\"x\"/>", nullptr);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->rootElement()->attributeNamed("injected"));
    EXPECT_EQ(doc->rootElement()->attributes().size(), 1u);
}

// The tree as one line: elements with their attributes, texts in quotes.
std::string spelled(const VFXMLElement& e)
{
    std::string out = "<" + e.name();
    for (const auto& [name, value] : e.attributes())
        out += " " + name + "=" + value;
    out += ">";
    for (const VFXMLChild& c : e.children())
        out += c.isElement() ? spelled(*c.element()) : "'" + c.text() + "'";
    return out + "</>";
}

TEST(VFXMLDocument, ReadsTheTreeTheMarkupSpells)
{
    const std::string dtd = "<!DOCTYPE a [<!ENTITY e \"x\"><!ENTITY f \"&e;\"><!ENTITY m \"<c/>\">"
                            "<!ATTLIST a d CDATA \"dflt\">]>\n";
    struct Case {
        std::string xml;
        std::string expected;  // the spelled tree, or the error text
    } cases[] = {
        // Namespace declarations first, as written; references decoded.
        {"<a xmlns='u' xmlns:p='v' p:x='1' y='&amp;&#38;&lt;&#x26;#38;' z='&quot;&apos;'/>",
         "<a xmlns=u xmlns:p=v x=1 y=&&<&#38; z=\"'></>"},
        // A prefix without a namespace keeps the qualified name.
        {"<a q:x='1'><q:b/></a>", "<a q:x=1><q:b></></>"},
        // Comments and processing instructions do not split a text; CDATA
        // and character references join it.
        {"<a>one<!--c-->two<?pi x?><![CDATA[<3>]]>&amp;&#10;</a>", "<a>'onetwo<3>&\n'</>"},
        {"<a>\n  <b/>\n  text\n  <c> </c>\n</a>", "<a><b></>'\n  text\n  '<c>' '</></>"},
        {"<a xmlns:p='v' p:id='1' id='2'/>", "<a xmlns:p=v id=2></>"},
        // A DTD's attribute defaults are not applied.
        {dtd + "<a/>", "<a></>"},
        // Entity references are refused with the line of their element,
        // the reference the document wrote named.
        {dtd + "<a>\n<b>&e;</b></a>", "line 3: the entity reference \"&e;\" is not allowed."},
        {dtd + "<a\n v='1'\n w='&e;'/>", "line 4: the entity reference \"&e;\" is not allowed."},
        {dtd + "<a><b>x&m;y</b></a>", "line 2: the entity reference \"&m;\" is not allowed."},
        {dtd + "<a b='&f;'>&e;</a>", "line 2: the entity reference \"&f;\" is not allowed."},
        // Not well-formed: libxml2's reason comes before any refusal.
        {dtd + "<a>&e;</a><b/>", "line 2: Extra content at the end of the document"},
    };
    for (const Case& c : cases) {
        Error error;
        Ref<VFXMLDocument> doc = VFXMLDocument::withString(c.xml, &error);
        EXPECT_EQ(doc ? spelled(*doc->rootElement()) : error.localizedDescription, c.expected) << c.xml;
    }
}

TEST(VFXMLCursor, OpensOnlyTheNextChildOfTheGivenName)
{
    Ref<VFXMLDocument> doc = VFXMLDocument::withString(R"(<time-varying-value>
  <initial-value>1.5</initial-value>
  <value day-number="10">0</value>
  <value day-number="12"><unread/>2</value>
  <other/>
  <value day-number="20">3</value>
</time-varying-value>)",
                                                       nullptr);
    ASSERT_TRUE(doc);
    VFXMLCursor cursor = doc->cursor();
    EXPECT_EQ(cursor.currentElement()->name(), "time-varying-value");
    EXPECT_FALSE(cursor.openNextChildElementNamed("value"));  // the next child is initial-value
    ASSERT_TRUE(cursor.openNextChildElementNamed("initial-value"));
    EXPECT_EQ(VFCharacterDataFromElement(cursor.currentElement()), "1.5");
    cursor.closeElement();

    std::vector<std::string> days;
    while (cursor.openNextChildElementNamed("value")) {
        days.push_back(cursor.attributeNamed("day-number").value_or("?"));
        cursor.closeElement();  // skips <unread/>
    }
    EXPECT_EQ(days, (std::vector<std::string>{"10", "12"}));
    EXPECT_EQ(cursor.peekNextChildElement()->name(), "other");
    ASSERT_TRUE(cursor.nextChild());  // skip <other/>
    EXPECT_TRUE(cursor.openNextChildElementNamed("value"));
    EXPECT_EQ(cursor.depth(), 1u);
    cursor.closeElement();
    EXPECT_FALSE(cursor.openNextChildElement());
    cursor.closeElement();  // at the start element: stays
    EXPECT_EQ(cursor.currentElement()->name(), "time-varying-value");
}
