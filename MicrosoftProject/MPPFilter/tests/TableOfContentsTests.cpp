// What an import writes into the package's table of contents: the scenario
// entries of the actual plan and its baselines, the identifier counters, the
// title, the currency and duration formats and the window's scenarios and
// expanded groups.

#include "ImportTestSupport.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPImporter.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"

#include <cstdlib>

namespace zk {
namespace {

namespace fs = std::filesystem;

// A template with a window, its scenario in a file of another name and no
// title or currency format.
void writeTemplate(const fs::path& package)
{
    fs::create_directories(package);
    std::ofstream(package / "__TOC.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<zarvik xmlns=\"http://www.varoworks.com/namespace/Zarvik/v2\" file-format-version=\"2\">"
           "<window x=\"0\" y=\"0\" w=\"10\" h=\"10\"><editing-scenario>s0</editing-scenario><view>task</view>"
           "<status-display>basic</status-display><task-view><split-view-divider-position>1</split-view-divider-position>"
           "<outline x=\"0\" y=\"0\" w=\"1\" h=\"1\"><expanded-items idrefs=\"t-1\"/></outline></task-view></window>"
           "<project><next-task-id>40</next-task-id><next-resource-id>1</next-resource-id>"
           "<scenario id=\"s0\" name=\"Actual\" filename=\"s0.xml\"/><critical-path-slack>0</critical-path-slack>"
           "<duration-format/><effort-format/><subscribe-refresh>0</subscribe-refresh><leveling/></project></zarvik>\n";
    std::ofstream(package / "s0.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<scenario xmlns=\"http://www.varoworks.com/namespace/Zarvik/v2\" id=\"s0\"><critical-path name=\"c\"/></scenario>\n";
}

std::string attribute(const Ref<HNMSPCXMLElement>& element, const char* name)
{
    Ref<HNMSPCXMLNode> node = element ? element->attributeForName(name) : nullptr;
    return node ? node->stringValue().value_or("") : "(none)";
}

TEST(ImportTableOfContents, ScenariosCountersFormatsAndWindow)
{
    fs::path file =
        fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp-more" / "task-baselines" / "task-baselines-project2010-mpp14.mpp";
    if (!fs::exists(file))
        GTEST_SKIP() << "the shared MPP test data is not there";
    test::ScratchFolder folder;
    writeTemplate(folder.path() / "T.zklx");
    HNMSPIMPPImporter importer({{kInfoZKLXTemplateUrl, Value((folder.path() / "T.zklx").string())},
                                {kInfoMSPProjectName, Value("Plan")}},
                               [](const std::string&) {});
    Error error;
    ASSERT_TRUE(importer.importFromMppURL(file, folder.path() / "Plan.zklx", true, &error)) << error.description();
    fs::path package = folder.path() / "Plan.zklx";
    EXPECT_FALSE(fs::exists(package / "s0.xml"));

    Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((package / "__TOC.xml").string(), nullptr);
    Ref<HNMSPCXMLElement> project = mspiChildElement(*toc->rootElement(), "project");
    Ref<HNMSPCXMLElement> window = mspiChildElement(*toc->rootElement(), "window");
    ASSERT_TRUE(project && window);
    EXPECT_EQ(mspiChildElement(*project, "title")->stringValue(), "task-baselines-project2010-mpp14");
    EXPECT_EQ(mspiChildElement(*project, "next-task-id")->stringValue(), "111");
    EXPECT_EQ(mspiChildElement(*project, "currency-format")->previousSibling()->name(), "critical-path-slack");
    EXPECT_EQ(mspiChildElement(*project, "currency-format")->stringValue(), "\u00a31,234.56");
    EXPECT_EQ(attribute(mspiChildElement(*project, "duration-format"), "hours-per-month"), "160");
    EXPECT_EQ(attribute(mspiChildElement(*project, "effort-format"), "hours-per-year"), "1920");

    // Every scenario entry names a written file holding that scenario.
    std::vector<Ref<HNMSPCXMLElement>> scenarios = project->elementsForName("scenario");
    ASSERT_GE(scenarios.size(), 2u);
    EXPECT_EQ(attribute(scenarios.front(), "name"), "Actual");
    EXPECT_EQ(attribute(scenarios.front(), "filename"), "Actual.xml");
    EXPECT_EQ(attribute(scenarios[1], "name"), "Baseline");
    for (const Ref<HNMSPCXMLElement>& scenario : scenarios) {
        fs::path member = package / attribute(scenario, "filename");
        ASSERT_TRUE(fs::exists(member)) << member;
        Ref<HNMSPCXMLDocument> document = newXmlDocFromUrlStripNamespace(member.string(), nullptr);
        EXPECT_EQ(attribute(document->rootElement(), "id"), attribute(scenario, "id"));
        EXPECT_EQ(attribute(mspiChildElement(*document->rootElement(), "top-task"), "idref"), "t-1");
    }

    EXPECT_EQ(mspiChildElement(*window, "editing-scenario")->stringValue(), attribute(scenarios.front(), "id"));
    Ref<HNMSPCXMLElement> comparison = mspiChildElement(*window, "comparison-scenario");
    ASSERT_TRUE(comparison);
    EXPECT_EQ(comparison->previousSibling()->name(), "editing-scenario");
    EXPECT_EQ(comparison->stringValue(), attribute(scenarios.back(), "id"));
    Ref<HNMSPCXMLElement> outline = mspiChildElement(*mspiChildElement(*window, "task-view"), "outline");
    EXPECT_EQ(outline->elementsForName("expanded-items").size(), 1u);
}

} // namespace
} // namespace zk
