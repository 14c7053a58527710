#include "Model/Formatting/ZKHTMLTemplater.h"
#include "Model/tests/CurrentLocale.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zk {
namespace {

// A report as a browser sees it: libxml2's HTML parser, then the names of
// all elements and the texts of the elements with a given name.
class ParsedHTML {
public:
    explicit ParsedHTML(const std::string& html)
        : document_(htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8",
                                   HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
                    xmlFreeDoc)
    {
    }

    bool parsed() const { return bool(document_); }
    std::vector<std::string> elementNames() const
    {
        std::vector<std::string> names;
        walk(xmlDocGetRootElement(document_.get()), [&](xmlNode* node) { names.emplace_back(name(node)); });
        return names;
    }
    std::vector<std::string> textsOf(const std::string& element) const
    {
        std::vector<std::string> texts;
        walk(xmlDocGetRootElement(document_.get()), [&](xmlNode* node) {
            if (name(node) != element)
                return;
            xmlChar* content = xmlNodeGetContent(node);
            texts.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
            xmlFree(content);
        });
        return texts;
    }

private:
    static std::string name(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }
    template <class Visit>
    static void walk(xmlNode* node, const Visit& visit)
    {
        for (; node; node = node->next) {
            if (node->type == XML_ELEMENT_NODE) {
                visit(node);
                walk(node->children, visit);
            }
        }
    }

    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document_;
};

class HTMLTemplaterTest : public test::PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            project->setTitle("Plan <A&B>");
            actual->setName("Actual");
            group = titled(ZKTask::Group, "Phase");
            first = titled(ZKTask::StandardTask, "<script>alert(1)</script>", group);
            second = titled(ZKTask::StandardTask, "Build \"it\"", group);
            ZKDependency::dependencyWithPrerequisite(first, second);
            bob = addResource(0);
            bob->setName("<i>Bob</i>");
            eve = addResource(0);
            eve->setName("Eve");
            ZKAssignment::assignmentWithTask(second, 1.0, bob);
            ZKAssignment::assignmentWithTask(first, 1.0, bob);
            ZKAssignment::assignmentWithTask(second, 1.0, eve);
        });
        templater->setActualScenario(actual);
    }

    Ref<ZKTask> titled(uint64_t type, const std::string& title, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(type, parent);
        task->setTitle(title);
        return task;
    }

    std::string fill(std::string text)
    {
        templater->setTemplate(std::move(text));
        return templater->resultingHTML();
    }

    Ref<ZKHTMLTemplater> templater = make<ZKHTMLTemplater>();
    Ref<ZKTask> group, first, second;
    Ref<ZKResource> bob, eve;
};

TEST_F(HTMLTemplaterTest, PlanTextsComeOutAsTextNotMarkup)
{
    edit([&] { first->setNotes(Value("Watch <b>this</b> & that")); });
    const std::string html = fill("<html><head><title>{@Project Title@}</title></head><body><ul>"
                                  "{@Tasks@}<li>{@Title@}</li><p>{@Notes@}</p>{@/Tasks@}</ul>"
                                  "<ol>{@Resources@}<li>{@Resource@}</li>{@/Resources@}</ol></body></html>");
    ParsedHTML parsed(html);
    ASSERT_TRUE(parsed.parsed()) << html;
    for (const std::string& element : parsed.elementNames())
        EXPECT_TRUE(element != "script" && element != "b" && element != "i") << element << " in " << html;
    EXPECT_EQ(parsed.textsOf("title"), std::vector<std::string>{"Plan <A&B>"});
    // The root row shows the project title.
    EXPECT_EQ(parsed.textsOf("li"), (std::vector<std::string>{"Plan <A&B>", "Phase", "<script>alert(1)</script>",
                                                             "Build \"it\"", "<i>Bob</i>", "Eve"}));
    EXPECT_EQ(parsed.textsOf("p")[2], "Watch <b>this</b> & that");
}

TEST_F(HTMLTemplaterTest, GroupsWriteTheirRowsInContext)
{
    EXPECT_EQ(fill("  \n<h1>Report</h1>\n"), "<h1>Report</h1>\n");
    EXPECT_EQ(fill("{@Title@}"), "Actual");

    // Only matching tasks are written, though their ancestors are visited.
    templater->setMatchingTasks(ZKProjectItem::ItemSet{second.get()});
    EXPECT_EQ(fill("{@Tasks@}[{@Title@}]{@/Tasks@}"), "[Build &quot;it&quot;]");
    // Assignment rows of a matching task only, per resource.
    EXPECT_EQ(fill("{@Resources@}{@Resource@}:{@Assignments@}({@Title@}){@/Assignments@};{@/Resources@}"),
              "&lt;i&gt;Bob&lt;/i&gt;:(Build &quot;it&quot;);Eve:(Build &quot;it&quot;);");
    templater->setMatchingTasks(std::nullopt);
    // Every assignment, sorted by its task's start; later resources are not
    // affected by the rows of earlier ones.
    EXPECT_EQ(fill("{@Resources@}{@Assignments@}({@Title@}){@/Assignments@};{@/Resources@}"),
              "(&lt;script&gt;alert(1)&lt;/script&gt;)(Build &quot;it&quot;);(Build &quot;it&quot;);");

    EXPECT_EQ(fill("{@Tasks@}[{@Dependencies@}]{@/Tasks@}"), "[][][][1.1]");
    EXPECT_EQ(fill("{@ProjectTask@}{@Title@}{@/ProjectTask@}"), "Plan &lt;A&amp;B&gt;");
    EXPECT_EQ(fill("{@Milestones@}{@Title@}{@/Milestones@}x"), "x");
}

TEST_F(HTMLTemplaterTest, ErrorsAndUnknownIdentifiers)
{
    EXPECT_EQ(fill("<p>Start</p>{@Tasks@}<li>{@Title@}</li>"),
              "<p>Start</p><p><pre>template error: expected group tag terminator '{@/Tasks@}' not found</pre><p>");
    EXPECT_EQ(fill("a {@Title"), "a <p><pre>template error: token terminator '@}' not found</pre><p>");
    EXPECT_EQ(fill("{@Nothing Here@}"), "<span class=\"data-missing\">None</span>");
    EXPECT_EQ(fill("{@Resources@}[{@Nothing Here@}]{@/Resources@}"), "[][]");
    EXPECT_EQ(fill("{@ProjectCalendarPath@}"), "javascript:alert('No Project Milestones')");
    EXPECT_EQ(fill("{@TaskReportPath@}"), "Plan%20%3CA%26B%3E.html");

    std::vector<std::string> logged;
    LogSink previous = setLogSink([&](LogLevel, const std::string& message) { logged.push_back(message); });
    const std::string deprecated = fill("{@TaskReportName@}");
    setLogSink(previous);
    EXPECT_EQ(deprecated, "Actual");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("superceded by TaskReportPath"), std::string::npos) << logged[0];
}

TEST_F(HTMLTemplaterTest, LinksStyleSheetAndDate)
{
    edit([&] { eve->setName("Eve \"E\" / Ops"); });
    const std::string eveFile = std::to_string(eve->objectId()) + " Eve \"E\" : Ops.ics";

    // Links of each resource row, with names as text and files encoded.
    const std::string rows = fill("{@Resources@}<p>{@ResourceCalendarLink@}|{@ResourceToDoLink@}</p>{@/Resources@}");
    ParsedHTML parsedRows(rows);
    EXPECT_EQ(parsedRows.textsOf("p"), (std::vector<std::string>{"Calendar for <i>Bob</i>|To-do list for <i>Bob</i>",
                                                                 "Calendar for Eve \"E\" / Ops|To-do list for Eve \"E\" / Ops"}));
    EXPECT_NE(rows.find("href=\"calendars/" + std::to_string(eve->objectId()) + "%20Eve%20%22E%22%20%3A%20Ops.ics\""),
              std::string::npos)
        << rows;

    // The table rows keep the file name whole inside its attribute.
    const std::string table = fill("<table>{@ResourceData@}</table>");
    EXPECT_NE(table.find("href=\"calendars/" + ZKHTMLTemplater::safeHTMLStringForString(eveFile) + "\""),
              std::string::npos)
        << table;
    EXPECT_EQ(ParsedHTML(table).textsOf("td").size(), 6u);

    EXPECT_EQ(fill("{@ProjectCalendarLink@}"),
              "<img class=\"icon\" src=\"include/milestone.png\" alt=\"iCalendar\" /><br />No Project Milestones");

    const std::filesystem::path sheet = std::filesystem::temp_directory_path() / "zk-report-test.css";
    {
        std::ofstream out(sheet);
        out << "li { color: red; }";
    }
    templater->setStylesheetURL(sheet);
    EXPECT_EQ(fill("{@ApplyStyleSheet default@}"), "<style type=\"text/css\">\nli { color: red; }\n</style>");
    templater->setShouldEmbedStylesheet(false);
    EXPECT_EQ(fill("{@ApplyStyleSheet default@}"),
              "<link rel=\"stylesheet\" href=\"file://" + sheet.string() + "\" type=\"text/css\" />");
    std::filesystem::remove(sheet);

    // Today as ICU writes a short date in the user's locale.
    test::CurrentLocale german("de_DE");
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale("de_DE")));
    icu::UnicodeString today;
    format->format(icu::Calendar::getNow(), today);
    std::string expected;
    today.toUTF8String(expected);
    EXPECT_EQ(fill("{@Date@}"), expected);
}

TEST_F(HTMLTemplaterTest, DelegateAnswersRawHTMLForItsIdentifiers)
{
    struct Delegate : ZKHTMLTemplaterDelegate {
        std::optional<std::string> htmlForTemplater(const ZKHTMLTemplater&, std::string_view tag) override
        {
            if (tag == "Chart")
                return std::string("<img src=\"chart.png\">");
            return std::nullopt;
        }
    } delegate;
    templater->setDelegate(&delegate);
    EXPECT_EQ(fill("{@Chart@}|{@Title@}"), "<img src=\"chart.png\">|Actual");
}

} // namespace
} // namespace zk
