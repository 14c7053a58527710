// Saving plans as MS Project XML through XmlExportTool, checked two ways:
// - round trips: a plan exported and imported back gives the same plan
//   package as before (every MSPDI file of the shared test data imported
//   first; the bundled example plan and the rich test plan as they are),
//   apart from the fields listed with the reason the file cannot carry them;
// - an independent reader (MPXJ's dump, when Java is there) reads every file
//   the export writes as we wrote it: tasks, dates, durations, work, links
//   with lags, calendars with exceptions, resources and assignments.

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKMSPDIImporter.h"
#include "App/ZKMSPExporter.h"
#include "App/tests/AppTestSupport.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/RunLoop.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace zk {
namespace {

namespace fs = std::filesystem;

// Fields a round trip through MS Project XML does not keep, and why.
const std::map<std::string, std::string> kNotCarried = {
    {"priority", "written scaled from the plan's range onto MS Project's 0 to 1000"},
    {"lead-time@elapsed", "lags are written in working time; the elapsed form is not written"},
    {"leveled-start", "written as a start-no-earlier-than constraint on the levelled start, which is what comes "
                      "back"},
    {"recalculate", "MS Project's task type holds only fixed units, duration or work"},
    {"splittable", "read back only when MS Project says a task may not split"},
    {"schedule", "every MS Project resource has a calendar of its own, so each comes back with a schedule that "
                 "inherits the same days"},
    {"hammock", "MS Project has no hammock tasks: one comes back as an ordinary task"},
    {"fixed-duration", "MS Project's task type holds only fixed units, duration or work"},
    {"equipment", "MS Project has work and material resources: equipment comes back as staff"},
    {"one constraint", "an MS Project task holds one constraint: of several locks and limits of a task, the first "
                       "that applies in the scheduling direction is written"},
    {"split", "the parts of a split task travel as timephased work of its assignments; the import reads them "
              "only from assignments to a resource"},
};

Ref<ZKDocument> openPlan(const fs::path& path, Error* error)
{
    Ref<ZKDocument> document = ZKDocument::openDocument(path, error);
    if (document)
        RunLoop::main().runUntilIdle();
    return document;
}

// The actual scenario's file of a package.
fs::path actualScenarioFile(const fs::path& package)
{
    Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((package / "__TOC.xml").string(), nullptr);
    std::string name = toc->rootElement()->stringValueForXQuery("project/scenario[@name='Actual']/@filename", nullptr)
                           .value_or("");
    return package / name;
}

// Every task and resource of a scenario as field -> text, for comparing two
// plans: simple children by name, links and assignments by their target.
using Fields = std::map<std::string, std::string>;
std::map<std::string, Fields> planFields(const fs::path& package)
{
    Ref<HNMSPCXMLDocument> document = newXmlDocFromUrlStripNamespace(actualScenarioFile(package).string(), nullptr);
    std::map<std::string, Fields> items;
    MSPENode root = xmlDocGetRootElement(document->xmlDoc());
    for (MSPENode item = root->children; item; item = item->next) {
        if (!mspeIsNamed(item, "task") && !mspeIsNamed(item, "resource"))
            continue;
        Fields& fields = items[mspeAttribute(item, "id").value_or("?")];
        for (MSPENode child = item->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            std::string name = reinterpret_cast<const char*>(child->name);
            if (name == "prerequisite-task") {
                std::string key = name + ":" + mspeAttribute(child, "idref").value_or("");
                fields[key] = mspeAttribute(child, "kind").value_or("FS");
                if (MSPENode lead = mspeChild(child, "lead-time")) {
                    fields[key + "/lead-time"] = mspeText(lead);
                    if (mspeAttribute(lead, "elapsed"))
                        fields["lead-time@elapsed"] += key + " ";
                }
            } else if (name == "assignment") {
                fields[name + ":" + mspeAttribute(child, "idref").value_or("")] = mspeAttribute(child, "units").value_or("1");
            } else if (name == "child-task" || name == "child-resource") {
                fields[name] += mspeAttribute(child, "idref").value_or("") + " ";
            } else if (name == "schedule" || name == "note" || name == "user-data") {
                fields[name] = "present";
            } else {
                fields[name] = mspeText(child);
            }
        }
    }
    return items;
}

struct Comparison {
    std::map<std::string, size_t> notCarried;
    std::string unexpected;
};

// The fields of the tasks (and, with `resources`, the staff) in both plans.
Comparison comparePlans(const fs::path& before, const fs::path& after, bool resources)
{
    std::map<std::string, Fields> first = planFields(before);
    std::map<std::string, Fields> second = planFields(after);
    Comparison comparison;
    // The parts of split tasks.
    std::set<std::string> pieces;
    for (const auto& [id, fields] : first)
        if (fields.count("split") && fields.count("child-task")) {
            std::istringstream words(fields.at("child-task"));
            for (std::string piece; words >> piece;)
                pieces.insert(piece);
        }
    auto reasonFor = [&](const std::string& id, const std::string& name, const std::string& left) -> std::string {
        if (name == "type" && left == "hammock")
            return "hammock";
        if (name == "type" && left == "Equipment")
            return "equipment";
        static const std::set<std::string> constraints = {"locked-start-date", "locked-end-date",
                                                          "start-constraint-date", "end-constraint-date",
                                                          "start-no-earlier-than", "end-no-later-than"};
        if (constraints.count(name)) {
            const Fields& fields = first.at(id);
            // A levelled start is written as a start-no-earlier-than limit.
            if (left == "<none>" && fields.count("leveled-start"))
                return "leveled-start";
            int kinds = 0;
            for (const char* kind : {"locked-start-date", "locked-end-date", "start-constraint-date",
                                     "end-constraint-date"})
                kinds += fields.count(kind) ? 1 : 0;
            if (kinds > 1)
                return "one constraint";
        }
        if ((name == "split" || name == "child-task") && first.at(id).count("split"))
            return "split";
        return kNotCarried.count(name) ? name : std::string();
    };
    for (const auto& [id, fields] : first) {
        if (id.empty() || (id[0] == 'r' && !resources) || (id[0] == 'r' && fields.count("type") &&
                                                           fields.at("type") == "Group"))
            continue;
        auto other = second.find(id);
        if (other == second.end() && pieces.count(id)) {
            ++comparison.notCarried["split"];
            continue;
        }
        if (other == second.end()) {
            comparison.unexpected += "    " + id + " is missing after the round trip\n";
            continue;
        }
        std::set<std::string> names;
        for (const auto& entry : fields)
            names.insert(entry.first);
        for (const auto& entry : other->second)
            names.insert(entry.first);
        for (const std::string& name : names) {
            auto a = fields.find(name);
            auto b = other->second.find(name);
            std::string left = a == fields.end() ? "<none>" : a->second;
            std::string right = b == other->second.end() ? "<none>" : b->second;
            if (left == right)
                continue;
            if (std::string reason = reasonFor(id, name, left); !reason.empty()) {
                ++comparison.notCarried[reason];
                continue;
            }
            comparison.unexpected += "    " + id + " " + name + ": " + left + " -> " + right + "\n";
        }
    }
    return comparison;
}

// One record of the independent reader's dump: its kind and fields.
struct DumpRecord {
    std::string kind;
    std::map<std::string, std::string> fields;
};

std::vector<DumpRecord> parseDump(const std::string& text)
{
    std::vector<DumpRecord> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        DumpRecord record;
        size_t at = line.find(' ');
        record.kind = line.substr(0, at);
        while (at != std::string::npos && at < line.size()) {
            size_t start = at + 1;
            size_t equals = line.find('=', start);
            if (equals == std::string::npos)
                break;
            std::string key = line.substr(start, equals - start);
            size_t end;
            if (line[equals + 1] == '"') {
                end = line.find('"', equals + 2);
                record.fields[key] = line.substr(equals + 2, end - equals - 2);
                at = line.find(' ', end);
            } else {
                end = line.find(' ', equals);
                record.fields[key] = line.substr(equals + 1, end == std::string::npos ? end : end - equals - 1);
                at = end;
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::string hoursText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%gh", std::round(seconds / 36.0) / 100.0);
    return text;
}

// Whether the reader's hours ("10.6667h") are the seconds, to a hundredth.
bool sameHours(const std::string& dumped, double seconds)
{
    if (dumped.empty() || dumped.back() != 'h')
        return false;
    return std::fabs(std::atof(dumped.c_str()) - seconds / 3600.0) < 0.01;
}

// The independent reader's dumps of the files, all read in one Java start
// (most of the time a small file takes is the start): FILE.dump beside each
// FILE holds what the reader printed, its errors included.
void dumpAll(const std::vector<fs::path>& files)
{
    const fs::path reader = fs::path(ZK_MPPDUMP).parent_path();
    std::vector<std::string> command = {"java", "-XX:ActiveProcessorCount=2", "-XX:+UseSerialGC",
                                        "-XX:TieredStopAtLevel=1", "-cp",
                                        (reader / "mppdump.jar").string() +
                                            ":/usr/share/java/poi.jar:/usr/share/java/commons-collections4.jar"
                                            ":/usr/share/java/jaxb-api.jar:/usr/share/java/jaxb-runtime.jar",
                                        ZK_MPPDUMP_ALL, "--no-meta"};
    for (const fs::path& file : files)
        command.push_back(file.string());
    test::runProgram(command);
}

std::string dumpOf(const fs::path& file)
{
    fs::path out = file;
    out += ".dump";
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool haveIndependentReader()
{
    // The reader's batch runs as a Java source program: the JDK's compiler.
    static const bool java = test::runProgram({"sh", "-c", "command -v javac >/dev/null"}) == 0 &&
                             fs::exists(ZK_MPPDUMP);
    return java;
}

// What the independent reader found in a file we wrote against what we
// wrote; the disagreements, one a line.
std::string compareWithDump(const fs::path& file)
{
    Ref<HNMSPCXMLDocument> mspdi = newXmlDocFromUrlStripNamespace(file.string(), nullptr);
    MSPENode project = xmlDocGetRootElement(mspdi->xmlDoc());
    const std::string dumped = dumpOf(file);
    std::vector<DumpRecord> dump = parseDump(dumped);
    std::string disagreements;
    std::map<std::string, const DumpRecord*> tasks, resources;
    std::set<std::string> links, assignments, exceptions;
    for (const DumpRecord& record : dump) {
        if (record.kind == "task")
            tasks[record.fields.at("uid")] = &record;
        else if (record.kind == "resource")
            resources[record.fields.at("uid")] = &record;
        else if (record.kind == "link")
            links.insert(record.fields.at("pred") + ">" + record.fields.at("succ") + " " + record.fields.at("type") +
                         " " + record.fields.at("lag"));
        else if (record.kind == "assignment")
            assignments.insert(record.fields.at("task") + ":" + record.fields.at("resource") + " " +
                               hoursText(std::atof(record.fields.at("work").c_str()) * 3600));
        else if (record.kind == "calendar.exception")
            exceptions.insert(record.fields.at("uid") + " " + record.fields.at("from") + " " + record.fields.at("to") +
                              " " + record.fields.at("working"));
    }
    auto expect = [&](bool same, const std::string& what) {
        if (!same)
            disagreements += "    " + what + "\n";
    };
    static const char* const kLinkTypes[] = {"FF", "FS", "SF", "SS"};
    for (MSPENode task : mspeChildren(mspeChild(project, "Tasks"), "Task")) {
        std::string uid = mspeChildText(task, "UID").value_or("");
        auto found = tasks.find(uid);
        if (found == tasks.end()) {
            expect(false, "task " + uid + " not read");
            continue;
        }
        const auto& fields = found->second->fields;
        if (uid != "0")
            expect(fields.at("name") == mspeChildText(task, "Name").value_or("-"), "task " + uid + " name");
        expect(fields.at("start") == mspeChildText(task, "Start").value_or("-"), "task " + uid + " start");
        expect(fields.at("finish") == mspeChildText(task, "Finish").value_or("-"), "task " + uid + " finish");
        double duration = HNMSPIDateTimeUtilities::mspdiToMppDuration(mspeChildText(task, "Duration").value_or(""));
        expect(sameHours(fields.at("duration"), duration) || (duration == 0 && fields.at("duration") == "0d"),
               "task " + uid + " duration " + fields.at("duration") + " against " + hoursText(duration));
        double work = HNMSPIDateTimeUtilities::mspdiToMppDuration(mspeChildText(task, "Work").value_or(""));
        expect(sameHours(fields.at("work"), work), "task " + uid + " work " + fields.at("work") + " against " +
                                                         hoursText(work));
        for (MSPENode link : mspeChildren(task, "PredecessorLink")) {
            int type = int(mspeNumber(mspeChildText(link, "Type").value_or("1")));
            double lag = mspeNumber(mspeChildText(link, "LinkLag").value_or("0"));
            std::string lagText = mspeChildText(link, "LagFormat").value_or("") == "19"
                                      ? std::to_string(long(lag)) + "%"
                                      : hoursText(lag * 6);
            std::string key = mspeChildText(link, "PredecessorUID").value_or("") + ">" + uid + " " +
                              kLinkTypes[type & 3] + " " + lagText;
            expect(links.count(key) > 0, "link " + key);
        }
    }
    for (MSPENode resource : mspeChildren(mspeChild(project, "Resources"), "Resource")) {
        std::string uid = mspeChildText(resource, "UID").value_or("");
        auto found = resources.find(uid);
        expect(found != resources.end() &&
                   (uid == "0" || found->second->fields.at("name") == mspeChildText(resource, "Name").value_or("-")),
               "resource " + uid);
    }
    for (MSPENode assignment : mspeChildren(mspeChild(project, "Assignments"), "Assignment")) {
        std::string resource = mspeChildText(assignment, "ResourceUID").value_or("");
        if (resource == "-65535")
            continue;
        double work = HNMSPIDateTimeUtilities::mspdiToMppDuration(mspeChildText(assignment, "Work").value_or(""));
        std::string key = mspeChildText(assignment, "TaskUID").value_or("") + ":" + resource + " " + hoursText(work);
        expect(assignments.count(key) > 0, "assignment " + key);
    }
    for (MSPENode calendar : mspeChildren(mspeChild(project, "Calendars"), "Calendar"))
        for (MSPENode exception : mspeChildren(mspeChild(calendar, "Exceptions"), "Exception")) {
            MSPENode period = mspeChild(exception, "TimePeriod");
            std::string key = mspeChildText(calendar, "UID").value_or("") + " " +
                              mspeChildText(period, "FromDate").value_or("").substr(0, 10) + " " +
                              mspeChildText(period, "ToDate").value_or("").substr(0, 10) + " " +
                              (mspeChildText(exception, "DayWorking").value_or("") == "1" ? "yes" : "no");
            expect(exceptions.count(key) > 0, "calendar exception " + key);
        }
    return disagreements;
}

class MSPDIExportTest : public test::ScratchHomeTest {
protected:
    // Exports the document as MS Project XML, imports that back, and writes
    // both plans as packages; false when a step failed.
    bool roundTrip(ZKDocument& document, const std::string& name, fs::path& before, fs::path& after, fs::path& xml)
    {
        Error error;
        before = folder_ / (name + "-before.zklx");
        after = folder_ / (name + "-after.zklx");
        xml = folder_ / (name + ".xml");
        // Written with writeToPath: an export (saveToURL) of a plan opened
        // from an MS Project file writes the package form back over the file
        // it came from.
        EXPECT_TRUE(document.writeToPath(before, ZKZarvik2DocumentType, &error)) << error.localizedDescription;
        if (!document.saveToURL(xml, ZKMSPDIDocumentType, ZKDocument::SaveOperation::Export, &error)) {
            ADD_FAILURE() << error.localizedDescription << "\n" << error.userInfo[kZKExportLogKey];
            return false;
        }
        Ref<ZKDocument> back = openPlan(xml, &error);
        if (!back) {
            ADD_FAILURE() << error.localizedDescription << "\n" << error.userInfo[kZKImportLogKey];
            return false;
        }
        EXPECT_TRUE(back->writeToPath(after, ZKZarvik2DocumentType, &error)) << error.localizedDescription;
        return true;
    }

    void checkPlan(ZKDocument& document, const std::string& name, bool resources)
    {
        fs::path before, after, xml;
        if (!roundTrip(document, name, before, after, xml))
            return;
        Comparison comparison;
        try {
            comparison = comparePlans(before, after, resources);
        } catch (const std::exception& exception) {
            ADD_FAILURE() << "the packages " << before << " and " << after << " cannot be read: " << exception.what();
            return;
        }
        EXPECT_EQ(comparison.unexpected, "") << name;
        for (const auto& [field, count] : comparison.notCarried)
            std::printf("%s: %zu x %s (%s)\n", name.c_str(), count, field.c_str(), kNotCarried.at(field).c_str());
        written_.push_back(xml);
    }

    // Every file the test wrote, read by the independent reader in one go.
    void checkWithIndependentReader()
    {
        if (!haveIndependentReader() || written_.empty())
            return;
        dumpAll(written_);
        for (const fs::path& xml : written_) {
            try {
                EXPECT_EQ(compareWithDump(xml), "") << "the independent reader differs on " << xml;
            } catch (const std::exception& exception) {
                ADD_FAILURE() << xml << " cannot be read: " << exception.what();
            }
        }
    }

    std::vector<fs::path> written_;
};

TEST_F(MSPDIExportTest, TheExampleAndTheRichPlanComeBackTheSame)
{
    for (const char* path : {ZK_EXAMPLE_PLAN, ZK_RICH_PLAN}) {
        SCOPED_TRACE(path);
        // A copy: opening a plan may write to it.
        fs::path copy = folder_ / "source" / fs::path(path).filename();
        fs::create_directories(copy.parent_path());
        fs::copy(path, copy, fs::copy_options::recursive);
        Error error;
        Ref<ZKDocument> document = openPlan(copy, &error);
        ASSERT_TRUE(document) << error.localizedDescription;
        checkPlan(*document, fs::path(path).stem().string(), true);
    }
    checkWithIndependentReader();
}

TEST_F(MSPDIExportTest, EveryMSPDIFileOfTheTestDataComesBackTheSame)
{
    fs::path data = fs::path(ZK_SHARED_TESTDATA_DIR);
    if (!fs::exists(data))
        GTEST_SKIP() << "no shared test data at " << data;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Error error;
        Ref<ZKDocument> document = openPlan(file, &error);
        ASSERT_TRUE(document) << error.localizedDescription;
        checkPlan(*document, file.stem().string(), true);
    }
    checkWithIndependentReader();
}

// The filter runs as a child process with a time limit: one that runs too
// long is stopped and the export fails, never reporting success.
TEST_F(MSPDIExportTest, AFilterThatRunsTooLongIsStopped)
{
    fs::path copy = folder_ / "RichPlan.zklx";
    fs::copy(ZK_RICH_PLAN, copy, fs::copy_options::recursive);
    Error error;
    Ref<ZKDocument> document = openPlan(copy, &error);
    ASSERT_TRUE(document) << error.localizedDescription;
    // The scratch package of a failed export stays, inside the test's folder.
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string savedTmpdir = tmpdir ? tmpdir : "";
    ::setenv("TMPDIR", folder_.c_str(), 1);
    const double limit = ZKMSPExporter::timeLimitSeconds();
    ZKMSPExporter::setTimeLimitSeconds(0.001);
    EXPECT_FALSE(document->saveToURL(folder_ / "late.xml", ZKMSPDIDocumentType, ZKDocument::SaveOperation::Export,
                                     &error));
    ZKMSPExporter::setTimeLimitSeconds(limit);
    if (tmpdir)
        ::setenv("TMPDIR", savedTmpdir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_NE(error.userInfo[kZKExportLogKey].find("was stopped after running longer than"), std::string::npos)
        << error.userInfo[kZKExportLogKey];
    EXPECT_FALSE(fs::exists(folder_ / "late.xml"));
}

} // namespace
} // namespace zk
