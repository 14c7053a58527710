#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKHTMLExporter.h"
#include "App/ZKHTMLTemplatesController.h"
#include "App/ZKStatusBoardExporter.h"
#include "App/tests/AppTestSupport.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/UserDefaults.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zk {
namespace {

namespace fs = std::filesystem;

class ReportTest : public test::ScratchHomeTest {
protected:
    void SetUp() override
    {
        test::ScratchHomeTest::SetUp();
        document_ = make<ZKDocument>();
        plan_ = std::make_unique<ExamplePlan>(*document_->project());
        ZKHTMLTemplatesController::sharedController().resetHTMLTemplates();
    }
    void TearDown() override
    {
        plan_.reset();
        document_ = nullptr;
        UserDefaults::standardUserDefaults().removeObjectForKey(HTMLTemplateBookmarksKey);
        ZKHTMLTemplatesController::sharedController().resetHTMLTemplates();
        test::ScratchHomeTest::TearDown();
    }
    fs::path exportAs(const std::string& type, const std::string& name)
    {
        fs::path path = folder_ / name;
        Error error;
        EXPECT_TRUE(document_->saveToURL(path, type, ZKDocument::SaveOperation::Export, &error))
            << error.localizedDescription;
        return path;
    }

    Ref<ZKDocument> document_;
    std::unique_ptr<ExamplePlan> plan_;
};

// The status board lists the milestones, in plan order, under the plan's
// title; Python's json module reads it back.
TEST_F(ReportTest, StatusBoardIsJSONOfTheMilestones)
{
    plan_->edit([&] {
        plan_->taskNamed("Lease signed")->setTitle("Lease \"signed\"\n\\ \u00e9\t");
        plan_->taskNamed("Moved in")->setTitle("Office ready");
    });
    fs::path path = exportAs(ZKStatusBoardType, "board.json");
    if (!test::hasPython())
        GTEST_SKIP() << "python3 is not installed";
    const char* check = "import json, sys\n"
                        "doc = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                        "assert list(doc) == ['graph'], doc\n"
                        "graph = doc['graph']\n"
                        "assert graph['title'] == 'Office move', graph\n"
                        "titles = [s['title'] for s in graph['datasequences']]\n"
                        "assert titles == ['Lease \"signed\"\\n\\\\ \\u00e9\\t', 'Office ready', 'Network ready',\n"
                        "                  'Packing done', 'Office ready', 'Project complete'], titles\n"
                        "assert all(list(s) == ['title'] for s in graph['datasequences'])\n";
    EXPECT_EQ(test::runProgram({"python3", "-c", check, path.string()}), 0);

    // Without milestones the list is empty.
    Ref<ZKDocument> empty = make<ZKDocument>();
    fs::path none = folder_ / "none.json";
    Error error;
    ASSERT_TRUE(empty->saveToURL(none, ZKStatusBoardType, ZKDocument::SaveOperation::Export, &error));
    const char* empties = "import json, sys\n"
                          "graph = json.load(open(sys.argv[1]))['graph']\n"
                          "assert graph == {'title': 'Untitled', 'datasequences': []}, graph\n";
    EXPECT_EQ(test::runProgram({"python3", "-c", empties, none.string()}), 0);
}

// The HTML report of the standard template is well-formed HTML whose text
// holds the plan's titles as text, however they look.
TEST_F(ReportTest, HTMLReportCarriesPlanTextsAsText)
{
    plan_->edit([&] {
        plan_->taskNamed("Lease signed")->setTitle("<script>alert('x')</script> & co");
        plan_->scenario().rootResource()->childResources()[0]->setName("<b>Ann</b>");
    });
    fs::path path = exportAs(ZKHTML, "report.html");
    if (!test::hasPython())
        GTEST_SKIP() << "python3 is not installed";
    const char* check =
        "import sys\n"
        "from html.parser import HTMLParser\n"
        "class P(HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(convert_charrefs=True)\n"
        "        self.tags, self.text, self.stack, self.cells = [], [], [], 0\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        self.tags.append(tag)\n"
        "        if tag not in ('meta', 'br', 'img', 'link'): self.stack.append(tag)\n"
        "        if tag == 'td': self.cells += 1\n"
        "    def handle_startendtag(self, tag, attrs): self.tags.append(tag)\n"
        "    def handle_endtag(self, tag):\n"
        "        assert self.stack and self.stack[-1] == tag, (tag, self.stack[-5:])\n"
        "        self.stack.pop()\n"
        "    def handle_data(self, data): self.text.append(data)\n"
        "p = P()\n"
        "p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
        "assert not p.stack, p.stack\n"
        "assert 'script' not in p.tags and 'b' not in p.tags, set(p.tags)\n"
        "text = ''.join(p.text)\n"
        "assert \"<script>alert('x')</script> & co\" in text\n"
        "assert '<b>Ann</b>' in text\n"
        "assert 'Office move' in text and 'Packing done' in text\n"
        "assert p.cells > 39 * 8, p.cells\n";
    EXPECT_EQ(test::runProgram({"python3", "-c", check, path.string()}), 0);
}

TEST_F(ReportTest, HTMLTemplateList)
{
    ZKHTMLTemplatesController& templates = ZKHTMLTemplatesController::sharedController();
    std::optional<fs::path> standard = templates.defaultTemplateURL();
    ASSERT_TRUE(standard);
    EXPECT_TRUE(ZKHTMLTemplatesController::isFactoryTemplate(*standard));
    EXPECT_TRUE(ZKHTMLTemplatesController::templateURLisValid(*standard));

    // A folder the user adds is remembered; one without "index.html" is not
    // a template.
    fs::path mine = folder_ / "Mine";
    fs::create_directories(mine);
    EXPECT_FALSE(templates.addHTMLTemplateWithURL(mine));
    std::ofstream(mine / "index.html") << "<p>{@Project Title@}</p>";
    EXPECT_TRUE(templates.addHTMLTemplateWithURL(mine));
    templates.resetHTMLTemplates();
    EXPECT_EQ(templates.htmlTemplates().front(), mine);
    EXPECT_EQ(templates.URLForTemplateWithName("Mine"), mine);

    // A remembered folder that is gone is forgotten when the list is built.
    fs::remove_all(mine);
    templates.resetHTMLTemplates();
    EXPECT_FALSE(templates.URLForTemplateWithName("Mine"));
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey(HTMLTemplateBookmarksKey).arrayValue().empty());

    // A copy in the user's data folder is listed; removing it moves it to
    // the trash.
    fs::path copy = fs::path(std::getenv("XDG_DATA_HOME")) / "zarvik" / "HTMLTemplates" / "Copy";
    fs::create_directories(copy.parent_path());
    Error error;
    ASSERT_TRUE(templates.copyTemplate(*standard, copy, &error)) << error.localizedDescription;
    EXPECT_TRUE(ZKHTMLTemplatesController::isURLInSandbox(copy));
    EXPECT_EQ(templates.URLForTemplateWithName("Copy"), copy);
    templates.removeHTMLTemplateWithURL(copy);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files" / "Copy" / "index.html"));
    EXPECT_FALSE(templates.URLForTemplateWithName("Copy"));

    // An export names its template by path.
    fs::path plain = folder_ / "Plain";
    fs::create_directories(plain);
    std::ofstream(plain / "index.html") << "<h1>{@Project Title@}</h1>";
    document_->setExportSettings({{"templatePath", Value(plain.string())}});
    fs::path out = exportAs(ZKHTML, "plain.html");
    std::ifstream in(out);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(html, "<h1>Office move</h1>");
}

} // namespace
} // namespace zk
