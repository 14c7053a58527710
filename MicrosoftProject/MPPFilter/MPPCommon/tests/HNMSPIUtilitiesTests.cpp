#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zk {
namespace {

struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder()
    {
        path = std::filesystem::temp_directory_path() / ("mppcommon-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

const char* kScenario = R"(<?xml version="1.0" encoding="UTF-8"?>
<scenario xmlns="urn:zarvik" id="s1">
  <top-resource idref="r-1"/>
  <resource id="r-1"><type>Group</type></resource>
  <top-task idref="t-1"/>
  <task id="t-1"><type>group</type></task>
  <task id="t-2"><type>task</type></task>
</scenario>)";

TEST(HNMSPIUtilities, LoadsScenariosWithoutTheirDefaultNamespace)
{
    TemporaryFolder folder;
    std::optional<std::string> xmlns;
    auto document = newXmlDocFromUrlStripNamespace(folder.write("a.xml", kScenario), &xmlns);
    EXPECT_EQ(xmlns, "urn:zarvik");
    EXPECT_EQ(document->rootElement()->objectsForXQuery("task", nullptr).size(), 2u);
    // Stripped of its one namespace, the scenario no longer passes the test
    // that the written documents (which carry it) pass.
    EXPECT_FALSE(isWellFormedZklxDoc(*document));
    auto written = newXmlDocFromUrl(folder.write("b.xml", kScenario));
    EXPECT_FALSE(written->rootElement()->objectsForXQuery("task", nullptr).size());

    std::string prefixed = std::string(kScenario);
    prefixed.replace(prefixed.find("xmlns="), 6, "xmlns:z=");
    auto withPrefix = newXmlDocFromUrl(folder.write("c.xml", prefixed));
    EXPECT_TRUE(isWellFormedZklxDoc(*withPrefix));
    auto broken = newXmlDocFromUrl(folder.write("d.xml", std::string(prefixed).replace(prefixed.find("\"t-1\"><type>group"), 17, "\"t-1\"><type>Group")));
    EXPECT_FALSE(isWellFormedZklxDoc(*broken));

    try {
        newXmlDocFromUrlStripNamespace(folder.write("e.xml", "<a>"), nullptr);
        ADD_FAILURE();
    } catch (const MSPEXMLException& e) {
        EXPECT_STREQ(e.what(),
                     "MSPEXMLExporter.newXmlDocFromUrlStripNamespace: Failed to build XML DOM from source data.");
    }
    EXPECT_THROW(newXmlDocFromUrl((folder.path / "missing.xml").string()), MSPEXMLException);
}

TEST(HNMSPIUtilities, NoteTextJoinsRunsByParagraph)
{
    auto note = HNMSPCXMLElement::elementWithXMLString(
        "<note><text><p><run><lit>a</lit></run><run><b/></run><run><lit>b</lit></run></p>"
        "<p><run><lit>c</lit><lit>d</lit></run></p></text></note>",
        nullptr);
    EXPECT_EQ(newNotesFromZKLXNote(*note), "ab\nd\n");
    auto empty = HNMSPCXMLElement::elementWithXMLString("<note><text/></note>", nullptr);
    EXPECT_EQ(newNotesFromZKLXNote(*empty), "");
    auto none = HNMSPCXMLElement::elementWithXMLString("<note/>", nullptr);
    EXPECT_EQ(newNotesFromZKLXNote(*none), std::nullopt);
}

TEST(HNMSPIUtilities, TextCleanUp)
{
    EXPECT_EQ(filterInvalidXmlCharacters("a\x01\x08\x0b\x0c\x0e\x0f\x14\x1e\t\n\r\x10\x1f\xc3\xa9z"),
              "a\t\n\r\x10\x1f\xc3\xa9z");

    std::string text(254, 'x');
    text += "\xF0\x9F\x98\x80";  // U+1F600: the 255th and 256th UTF-16 units
    text += "tail";
    EXPECT_EQ(truncateUnicodeString(text, 0, 255), std::string(254, 'x') + "\xF0\x9F\x98\x80");
    EXPECT_EQ(truncateUnicodeString("abe\xCC\x81z", 0, 3), "abe\xCC\x81");
    EXPECT_EQ(truncateUnicodeString("short", 0, 255), "short");
    EXPECT_THROW(truncateUnicodeString("ab", 3, 1), std::out_of_range);

    EXPECT_EQ(spaceAllocatedForUnicode(""), 4u);
    EXPECT_EQ(spaceAllocatedForUnicode("a"), 4u);
    EXPECT_EQ(spaceAllocatedForUnicode("ab"), 8u);
    EXPECT_EQ(spaceAllocatedForUnicode("\xF0\x9F\x98\x80"), 8u);
    EXPECT_EQ(directoryFromFilePath("/Users/a/plan.zklx/Actual.xml"), "Users/a/plan.zklx");
    EXPECT_EQ(stringFromWchar(wcharFromString("Tâche \xF0\x9F\x98\x80").c_str()), "Tâche \xF0\x9F\x98\x80");
    EXPECT_EQ(mspAppNameFromMspVersion(14), "MS Project 2010");
    EXPECT_EQ(mspAppNameFromMspVersion(15), "MS Project ????");
}

TEST(HNMSPIUtilities, BooleanTexts)
{
    struct Case {
        const char* text;
        bool value;
        bool error;
    } cases[] = {
        {"  YES", true, false}, {"False\n", false, false}, {"no", false, false},
        {"2", true, false},     {"0", false, false},       {"12abc", false, true},
        {"", false, true},      {"maybe", false, true},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_EQ(boolValueFromString(c.text, &error), c.value) << c.text;
        EXPECT_EQ(error.isSet(), c.error) << c.text;
        if (c.error) {
            EXPECT_EQ(error.domain, kZKMSPGeneralErrorDomain);
            EXPECT_EQ(error.code, 2);
            EXPECT_EQ(error.localizedDescription,
                      "Failed to get boolean value from string: \"" + std::string(c.text) + "\"");
        }
    }
}

TEST(HNMSPIUtilities, IdentifiersAndNotPortedErrors)
{
    std::string a = HNMSPIUtilities::VFXMLCreateID(), b = HNMSPIUtilities::VFXMLCreateID();
    EXPECT_NE(a, b);
    for (const auto& id : {a, b}) {
        ASSERT_EQ(id.size(), 11u);
        EXPECT_EQ(id.substr(6), "aaaaa");
        EXPECT_NE(std::string("abcdefgh").find(id[5]), std::string::npos);
    }
    Error error = notPortedXQueryError("/src/x/Adapter.cpp", 42, "Must implement in subclass.");
    EXPECT_EQ(error.code, 100);
    EXPECT_EQ(error.localizedDescription, "NOT PORTED XQUERY (Adapter.cpp [42]): Must implement in subclass.");
}

TEST(HNMSPIUtilities, DumpsDocuments)
{
    TemporaryFolder folder;
    auto document = HNMSPCXMLDocument::withRootElement(HNMSPCXMLNode::elementWithName("a"));
    HNMSPIUtilities::dumpXMLDocument(*document, folder.path.string(), "", 2);
    HNMSPIUtilities::dumpXMLDocument(*document, (folder.path / "missing").string(), "x");
    std::ifstream in(folder.path / "ZKMSPDIFilterDump" / "ZKMSPDIFilter_dump(2).xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<?xml version=\"1.0\"?>\n<a/>");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "missing"));
}

} // namespace
} // namespace zk

namespace zk {
namespace {

MPPDataStreamParams taskLikeParams()
{
    MPPDataStreamParams p;
    p.hasPropsStream = true;
    p.hasFixedStream = true;
    p.fixed = {int32_t(0xFADFADBA), 47, 206, 768};
    p.hasFixed2Stream = true;
    p.fixed2 = {int32_t(0xFADFADBA), 92, 0, 0};
    p.firstFixedIndex = 3;
    p.hasVarStream = true;
    p.var = {int32_t(0xFADF0001), 12};
    return p;
}

TEST(DataStreamParams, FlatNamesReadTheGroupedFields)
{
    MPPDataStreamParams p = taskLikeParams();
    EXPECT_EQ(p.leadingFlag(), 1);
    EXPECT_TRUE(p.hasFixedData() && p.hasFixed2Data() && p.hasVarData());
    EXPECT_EQ(p.fixedMetaItemSize(), 47);
    EXPECT_EQ(p.fixedDataMinItemSize(), 206);
    EXPECT_EQ(p.fixed2MetaItemSize(), 92);
    EXPECT_EQ(p.firstIndex(), 3);
    EXPECT_EQ(p.varMetaMagic(), int32_t(0xFADF0001));
    EXPECT_EQ(p.varMetaItemSize(), 12);
}

TEST(DataStreamParams, EqualityComparesOnlyTheBlocksTheFirstRecordHas)
{
    const MPPDataStreamParams base = taskLikeParams();
    EXPECT_TRUE(HNMSPIUtilities::dataStreamParams(base, base));

    struct Case {
        const char* what;
        void (*change)(MPPDataStreamParams&);
        bool equal;
    };
    const Case cases[] = {
        {"var item size", [](MPPDataStreamParams& p) { p.var.metaStreamItemSize = 8; }, true},
        {"leading flag", [](MPPDataStreamParams& p) { p.hasPropsStream = false; }, false},
        {"first index", [](MPPDataStreamParams& p) { p.firstFixedIndex = 0; }, false},
        {"fixed max size", [](MPPDataStreamParams& p) { p.fixed.dataStreamMaxItemSize = 0; }, false},
        {"fixed-2 magic", [](MPPDataStreamParams& p) { p.fixed2.metaStreamMagicNumber = 1; }, false},
        {"var magic", [](MPPDataStreamParams& p) { p.var.metaStreamMagicNumber = 1; }, false},
    };
    for (const Case& c : cases) {
        MPPDataStreamParams other = base;
        c.change(other);
        EXPECT_EQ(HNMSPIUtilities::dataStreamParams(base, other), c.equal) << c.what;
    }

    // Without a fixed-2 block its values are not looked at.
    MPPDataStreamParams noFixed2 = base, otherNoFixed2 = base;
    noFixed2.hasFixed2Stream = otherNoFixed2.hasFixed2Stream = false;
    otherNoFixed2.fixed2 = {};
    EXPECT_TRUE(HNMSPIUtilities::dataStreamParams(noFixed2, otherNoFixed2));
}

TEST(DataStreamParams, DebugTextListsEveryField)
{
    const std::string text = HNMSPIUtilities::stringFromDataStreamParams(taskLikeParams());
    EXPECT_EQ(text.rfind("MPPDataStreamParams (0x", 0), 0u) << text;
    for (const char* line : {"\n  hasPropsStream=YES\n  hasFixedStream=YES\n    fixed.metaStreamMagicNumber=FADFADBA\n",
                             "    fixed.metaStreamItemSize=47\n    fixed.dataStreamMinItemSize=206\n",
                             "    fixed.dataStreamMaxItemSize=768\n  hasFixed2Stream=YES\n",
                             "    fixed2.metaStreamItemSize=92\n    fixed2.dataStreamMinItemSize=0\n",
                             "  firstFixedIndex=3\n  hasVarStream=YES\n    var.metaStreamMagicNumber=FADF0001"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_EQ(text.substr(text.size() - 8), "FADF0001");
}

} // namespace
} // namespace zk
