#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zk {
namespace {

Ref<HNMSPCXMLDocument> parse(std::string_view xml)
{
    Error error;
    Ref<HNMSPCXMLDocument> document = HNMSPCXMLDocument::withXMLString(xml, 0, &error);
    EXPECT_TRUE(document) << error.description();
    return document;
}

void expectFailure(auto&& operation, const std::string& message)
{
    try {
        operation();
        ADD_FAILURE() << "no failure, expected: " << message;
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(HNMSPCXMLNode, SingleObjectReportsNoneSeveralAndBadPaths)
{
    auto document = parse("<r><t>1</t><t>2</t><t>3</t></r>");
    auto root = document->rootElement();
    Error error;
    auto last = xqObjectAs<HNMSPCXMLNode>(root->singleObjectForXQuery("t", &error));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->stringValue(), "3");
    EXPECT_EQ(error.domain, kZKMSPXQueryErrorDomain);
    EXPECT_EQ(error.code, 2);

    for (const char* path : {"missing", "t[", "///"}) {
        Error e;
        EXPECT_TRUE(root->singleObjectForXQuery(path, &e).isNull()) << path;
        EXPECT_EQ(e.code, 1) << path;
    }
    Error xpathError;
    EXPECT_EQ(root->nodesForXPath("t[", &xpathError), std::nullopt);
    EXPECT_EQ(xpathError.domain, MSPCXMLErrorDomain);
    EXPECT_NE(xpathError.code, 0);

    expectFailure([&] { root->stringValueForXQuery("t", ValueDictionary{{"k", Value("v")}}, nullptr); },
                  "Multiple elements found for xquery 't' with constants {k = v} sent to element 'r'.");
    EXPECT_EQ(root->stringValueForXQuery("none", ValueDictionary{}, &error), std::nullopt);
}

TEST(HNMSPCXMLNode, ValueConversions)
{
    auto document = parse("<r><a> Yes \n</a><b>0</b><c>2</c><d>42abc</d><e>-1.5e2x</e><w>maybe</w><x>abc</x></r>");
    auto root = document->rootElement();
    EXPECT_TRUE(root->boolValueForXQuery("a", nullptr));
    EXPECT_FALSE(root->boolValueForXQuery("b", nullptr));
    EXPECT_TRUE(root->boolValueForXQuery("c", nullptr));
    EXPECT_EQ(root->intValueForXQuery("d", nullptr), 42);
    EXPECT_DOUBLE_EQ(root->floatValueForXQuery("e", nullptr), -150.0);
    EXPECT_EQ(root->intValueForXQuery("missing", nullptr), 0);
    expectFailure([&] { root->boolValueForXQuery("w", nullptr); },
                  "Failed to get boolean value from XML node: <w>maybe</w>");
    expectFailure([&] { root->intValueForXQuery("x", nullptr); }, "Failed to get int value from XML node: <x>abc</x>");
    expectFailure([&] { root->floatValueForXQuery("x", nullptr); },
                  "Failed to get float value from XML node: <x>abc</x>");
}

TEST(HNMSPCXMLNode, DefaultNamespaceHidesUnprefixedSteps)
{
    auto withDefault = parse("<Project xmlns=\"urn:p\"><Tasks><Task/></Tasks></Project>");
    EXPECT_TRUE(withDefault->rootElement()->objectsForXQuery("Tasks/Task", nullptr).empty());
    auto withPrefix = parse("<p:Project xmlns:p=\"urn:p\"><p:Tasks><p:Task/></p:Tasks></p:Project>");
    EXPECT_EQ(withPrefix->rootElement()->objectsForXQuery("p:Tasks/p:Task", nullptr).size(), 1u);
}

TEST(HNMSPCXMLNode, TextIsStoredAsGivenAndEscapedWhenWritten)
{
    auto element = HNMSPCXMLNode::elementWithName("n");
    element->addChildElementWithName("old");
    element->setStringValue("a < b & c");
    EXPECT_EQ(element->stringValue(), "a < b & c");
    EXPECT_EQ(element->childCount(), 1u);
    EXPECT_EQ(element->XMLString(), "<n>a &lt; b &amp; c</n>");

    auto ns = HNMSPCXMLNode::namespaceWithName("p", "urn:x");
    ns->setStringValue("urn:a&b");
    EXPECT_EQ(ns->stringValue(), "urn:a&b");
    EXPECT_EQ(ns->XMLString(), "xmlns:p=\"urn:a&amp;b\"");
}

TEST(HNMSPCXMLNode, EmptyElementsFollowTheOptions)
{
    auto element = HNMSPCXMLNode::elementWithName("a");
    element->addChildElementWithName("b");
    EXPECT_EQ(element->XMLString(), "<a><b></b></a>");
    EXPECT_EQ(element->XMLStringWithOptions(HNMSPCXMLNodeCompactEmptyElement), "<a><b/></a>");
    EXPECT_EQ(element->XMLStringWithOptions(HNMSPCXMLNodePrettyPrint | HNMSPCXMLNodeCompactEmptyElement),
              "<a>\n  <b/>\n</a>");
}

TEST(HNMSPCXMLElement, InsertsAtChildKindIndexes)
{
    auto element = HNMSPCXMLNode::elementWithName("a");
    element->addChildElementWithName("x");
    element->addChildElementWithName("z");
    element->insertChildElementWithName("y", 1);
    element->insertComment("end", 3);
    EXPECT_EQ(element->XMLString(), "<a><x></x><y></y><z></z><!--end--></a>");
    expectFailure([&] { element->insertChild(HNMSPCXMLNode::elementWithName("w"), 5); }, "index (5) beyond bounds (5)");
    expectFailure([&] { element->childAtIndex(4); }, "index (4) beyond bounds (4)");
    element->removeChildAtIndex(0);
    element->replaceChildAtIndex(0, HNMSPCXMLNode::textWithStringValue("t"));
    EXPECT_EQ(element->XMLString(), "<a>t<z></z><!--end--></a>");
}

TEST(HNMSPCXMLElement, AddingNeedsAParentlessNodeOfTheRightKind)
{
    auto a = HNMSPCXMLNode::elementWithName("a");
    auto b = HNMSPCXMLNode::elementWithName("b");
    auto child = a->addChildElementWithName("c");
    expectFailure([&] { b->addChild(child); }, "Cannot add a child that has a parent; detach or copy first");
    expectFailure([&] { b->addChild(HNMSPCXMLNode::attributeWithName("x", "1")); },
                  "Elements can only have text, elements, processing instructions, and comments as children");
    expectFailure([&] { b->addAttribute(HNMSPCXMLNode::elementWithName("x")); }, "Not an attribute");
    expectFailure([&] { b->addNamespace(HNMSPCXMLNode::elementWithName("x")); }, "Not a namespace");
    child->detach();
    b->addChild(child);
    EXPECT_EQ(child->parent().get(), b.get());
    EXPECT_EQ(a->childCount(), 0u);
    expectFailure([&] { HNMSPCXMLNode::textWithStringValue("t")->setAttributeWithName("x", "1"); },
                  "Sent message setAttributeWithName:stringValue: to an object which is not MSPCXMLElement.");
}

TEST(HNMSPCXMLElement, SetAttributeWithNameKeepsOrMakes)
{
    auto element = HNMSPCXMLElement::elementWithXMLString("<a k=\"v\"/>", nullptr);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->setAttributeWithName("k")->stringValue(), "v");
    EXPECT_EQ(element->setAttributeWithName("n")->stringValue(), std::nullopt);
    element->setAttributeWithName("k", "w");
    element->addAttribute(HNMSPCXMLNode::attributeWithName("n", "1"));
    EXPECT_EQ(element->XMLString(), "<a k=\"w\" n=\"1\"></a>");
}

TEST(HNMSPCXMLNode, WrappersAreUniqueAndOutliveTheirTree)
{
    auto document = parse("<r><a><b>text</b></a><a/></r>");
    auto root = document->rootElement();
    auto b = xqObjectAs<HNMSPCXMLNode>(root->singleObjectForXQuery("a/b", nullptr));
    EXPECT_EQ(b->parent().get(), b->parent().get());
    EXPECT_EQ(root.get(), document->rootElement().get());
    EXPECT_EQ(b->XPath(), "/r[1]/a[1]/b[1]");
    EXPECT_EQ(root->childAtIndex(1)->XPath(), "/r[1]/a[2]");
    EXPECT_EQ(b->level(), 3u);
    EXPECT_EQ(b->nextNode()->kind(), HNMSPCXMLTextKind);
    EXPECT_EQ(b->nextNode()->nextNode()->XPath(), "/r[1]/a[2]");

    // Removing a held child only unlinks it; destroying the tree spares it.
    root->removeChildAtIndex(0);
    document.reset();
    root.reset();
    EXPECT_FALSE(b->parent());
    EXPECT_EQ(b->stringValue(), "text");
    // A detached tree can still be queried, and is left as it was.
    auto holder = HNMSPCXMLNode::elementWithName("h");
    holder->addChild(b);
    EXPECT_EQ(holder->stringValueForXQuery("b", nullptr), "text");
    EXPECT_FALSE(holder->rootDocument());
    EXPECT_FALSE(holder->parent());
}

TEST(HNMSPCXMLNode, DetachedElementsKeepInheritedNamespaces)
{
    auto document = parse("<p:r xmlns:p=\"urn:p\"><p:a><p:b/></p:a></p:r>");
    auto a = document->rootElement()->childAtIndex(0);
    a->detach();
    document.reset();
    EXPECT_EQ(a->URI(), "urn:p");
    EXPECT_EQ(a->XMLString(), "<p:a xmlns:p=\"urn:p\"><p:b></p:b></p:a>");
    auto copy = a->copy();
    EXPECT_EQ(copy->XMLString(), a->XMLString());
    EXPECT_NE(copy.get(), a.get());
}

TEST(HNMSPCXMLElement, NamespacesAndLookupByName)
{
    auto element = HNMSPCXMLElement::elementWithXMLString(
        "<r xmlns=\"urn:d\" xmlns:x=\"urn:x\"><x:c/><c/><x:c/></r>", nullptr);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->namespaces().size(), 2u);
    EXPECT_EQ(element->namespaceForPrefix("")->stringValue(), "urn:d");
    EXPECT_EQ(element->resolvePrefixForNamespaceURI("urn:x"), "x");
    EXPECT_EQ(element->resolveNamespaceForName("x:c")->stringValue(), "urn:x");
    EXPECT_FALSE(element->resolveNamespaceForName("c"));
    EXPECT_EQ(element->elementsForLocalName("c", "urn:x").size(), 2u);
    EXPECT_EQ(element->elementsForName("c").size(), 3u);
    EXPECT_TRUE(element->elementsForName("").empty());
    element->removeNamespaceForPrefix("");
    EXPECT_EQ(element->URI(), std::nullopt);
    EXPECT_EQ(element->XMLStringWithOptions(HNMSPCXMLNodeCompactEmptyElement),
              "<r xmlns:x=\"urn:x\"><x:c/><c/><x:c/></r>");
}

TEST(HNMSPCXMLDocument, ParsingAndItsErrors)
{
    struct Case {
        const char* xml;
        long code;
    } failures[] = {
        {"", MSPCXMLNoDataError},
        {"<a>", MSPCXMLNotParsableError},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", MSPCXMLNotParsableError},
        {"<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>", -1},
    };
    for (const auto& c : failures) {
        Error error;
        auto document = HNMSPCXMLDocument::withXMLString(c.xml, 0, &error);
        if (c.code < 0) {
            ASSERT_TRUE(document) << c.xml;
            EXPECT_EQ(document->rootElement()->XMLString(), "<a></a>");
            continue;
        }
        EXPECT_FALSE(document) << c.xml;
        EXPECT_EQ(error.domain, MSPCXMLErrorDomain);
        EXPECT_EQ(error.code, c.code) << c.xml;
    }
    auto blanks = parse("<a>\n  <b/>\n</a>");
    EXPECT_EQ(blanks->rootElement()->childCount(), 1u);
}

TEST(HNMSPCXMLDocument, DeclarationFollowsTheDocumentFields)
{
    auto document = HNMSPCXMLDocument::withRootElement(nullptr);
    EXPECT_FALSE(document->rootElement());
    document->setRootElement(HNMSPCXMLNode::elementWithName("scenario"));
    document->setVersion("1.0");
    document->setCharacterEncoding("UTF-8");
    document->setStandalone(false);
    EXPECT_EQ(document->XMLString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<scenario></scenario>");
    document->setCharacterEncoding(std::nullopt);
    EXPECT_EQ(document->XMLString(), "<?xml version=\"1.0\" standalone=\"no\"?>\n<scenario></scenario>");
    auto replaced = document->rootElement();
    document->setRootElement(HNMSPCXMLNode::elementWithName("other"));
    EXPECT_FALSE(replaced->parent());
    EXPECT_EQ(document->rootElement()->name(), "other");
}

TEST(HNMSPCXMLDocument, CutsTheRootDefaultNamespace)
{
    struct Case {
        const char* text;
        std::optional<std::string> xmlns;
        const char* result;
    } cases[] = {
        {"<?xml version=\"1.0\"?><scenario xmlns=\"urn:z\" id=\"s\"><task/></scenario>", "urn:z",
         "<?xml version=\"1.0\"?><scenario  id=\"s\"><task/></scenario>"},
        {"<?xml version=\"1.0\"?><s xmlns:p=\"urn:p\"><t xmlns=\"urn:t\"/></s>", std::nullopt,
         "<?xml version=\"1.0\"?><s xmlns:p=\"urn:p\"><t xmlns=\"urn:t\"/></s>"},
        {"<?xml version=\"1.0\"?><!-- c --><s xmlns=\"urn:s\"/>", std::nullopt,
         "<?xml version=\"1.0\"?><!-- c --><s xmlns=\"urn:s\"/>"},
        {"<?xml version=\"1.0\"?><s xmlns = \"urn:a\"><t xmlns=\"urn:t\"/></s>", "urn:a",
         "<?xml version=\"1.0\"?><s ><t xmlns=\"urn:t\"/></s>"},
    };
    for (const auto& c : cases) {
        std::optional<std::string> xmlns = "stale";
        EXPECT_EQ(HNMSPCXMLDocument::stringByCuttingDefaultNamespace(c.text, &xmlns), c.result) << c.text;
        EXPECT_EQ(xmlns, c.xmlns) << c.text;
    }
}

} // namespace
} // namespace zk
