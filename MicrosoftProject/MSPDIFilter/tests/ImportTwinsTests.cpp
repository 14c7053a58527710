// The MPP and the MS Project XML import of the same plan: every plan of the
// shared data that MS Project saved as MPP and, with the same version, as
// XML is imported from both files, and the two plan packages must agree on
// every field both formats carry (tasks, outline, dates, durations, work,
// links and lags, resources, assignments, calendars and their exceptions,
// constraints). A field that differs is accepted only with a reason found in
// the two files' content: a field the XML save does not hold, or a value the
// two saves hold differently.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"
#include "MicrosoftProject/MPPFilter/tests/ImportTestSupport.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/MSPIXMLImporter.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace zk {
namespace {

namespace fs = std::filesystem;


// Every task and resource of a package's edited scenario as path -> value:
// the item's elements by name (links and assignments by their target,
// repeated elements numbered), attributes and texts as values.
using Fields = std::map<std::string, std::string>;

std::string attributesOf(xmlNode* node)
{
    std::string text;
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
        text += std::string(reinterpret_cast<const char*>(attribute->name)) + "=" +
                reinterpret_cast<const char*>(value) + " ";
        xmlFree(value);
    }
    return text;
}

std::string attributeOf(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The time off or overtime of a schedule's calendar as the days and daily
// ranges it covers: a one-off event as each of its days with its range (the
// XML import cuts such events at the end of each week, the MPP import keeps
// them whole), a recurring event as its first and last day, range and rule.
// Ranges are read to the minute: the XML import ends a whole day at
// 23:59:59, the MPP import at the minute the file gives, 23:59.
std::string calendarDays(xmlNode* calendar)
{
    std::multiset<std::string> days;
    for (xmlNode* event = calendar->children; event; event = event->next) {
        if (event->type != XML_ELEMENT_NODE)
            continue;
        const std::string start = attributeOf(event, "start"), end = attributeOf(event, "end");
        const std::string rule = attributeOf(event, "rrule");
        if (start.size() < 16 || end.size() < 16) {
            days.insert("unreadable " + start + " " + end);
            continue;
        }
        const std::string range = start.substr(11, 5) + "-" + end.substr(11, 5);
        if (start.substr(11, 5) == end.substr(11, 5))
            continue;
        if (!rule.empty()) {
            days.insert(start.substr(0, 10) + ".." + end.substr(0, 10) + " " + range + " " + rule);
            continue;
        }
        auto day = [](const std::string& text) {
            return Calendar::daysFromCivil(std::atoi(text.c_str()), std::atoi(text.c_str() + 5),
                                           std::atoi(text.c_str() + 8));
        };
        for (int64_t d = day(start), last = std::min(day(end), day(start) + 40000); d <= last; ++d) {
            const Calendar::CivilDate civil = Calendar::civilFromDays(d);
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(civil.year), int(civil.month), int(civil.day));
            days.insert(std::string(text) + " " + range);
        }
    }
    std::string text;
    for (const std::string& day : days)
        text += day + "; ";
    return text;
}

void flatten(xmlNode* parent, const std::string& path, Fields& fields)
{
    std::map<std::string, int> seen;
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        std::string name = reinterpret_cast<const char*>(child->name);
        if (xmlChar* idref = xmlGetProp(child, reinterpret_cast<const xmlChar*>("idref"))) {
            name += ":" + std::string(reinterpret_cast<const char*>(idref));
            xmlFree(idref);
        }
        if (name == "calendar" && path.size() >= 8 && path.compare(path.size() - 8, 8, "schedule") == 0) {
            fields[path + "/calendar:" + attributeOf(child, "name")] =
                attributesOf(child) + "| " + calendarDays(child);
            continue;
        }
        if (int count = seen[name]++; count > 0)
            name += "[" + std::to_string(count) + "]";
        const std::string key = path.empty() ? name : path + "/" + name;
        bool hasElements = false;
        for (xmlNode* grandchild = child->children; grandchild; grandchild = grandchild->next)
            hasElements = hasElements || grandchild->type == XML_ELEMENT_NODE;
        std::string value = attributesOf(child);
        if (!hasElements) {
            xmlChar* text = xmlNodeGetContent(child);
            value += reinterpret_cast<const char*>(text);
            xmlFree(text);
        }
        fields[key] = value;
        if (hasElements)
            flatten(child, key, fields);
    }
}

std::map<std::string, Fields> packageItems(const fs::path& package)
{
    Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((package / "__TOC.xml").string(), nullptr);
    const std::string scenario =
        toc->rootElement()->stringValueForXQuery("project/scenario[@name='Actual']/@filename", nullptr).value_or("");
    Ref<HNMSPCXMLDocument> document = newXmlDocFromUrlStripNamespace((package / scenario).string(), nullptr);
    std::map<std::string, Fields> items;
    for (xmlNode* item = xmlDocGetRootElement(document->xmlDoc())->children; item; item = item->next) {
        if (item->type != XML_ELEMENT_NODE)
            continue;
        xmlChar* id = xmlGetProp(item, reinterpret_cast<const xmlChar*>("id"));
        if (!id)
            continue;
        flatten(item, "", items[reinterpret_cast<const char*>(id)]);
        xmlFree(id);
    }
    return items;
}

std::optional<fs::path> importMpp(const fs::path& file, const fs::path& folder)
{
    Error error;
    return importMppFile({file, test::templatePackage(), folder, true, nullptr}, &error);
}

std::optional<fs::path> importMspdi(const fs::path& file, const fs::path& folder)
{
    MSPIXMLImporter importer({{kInfoZKLXTemplateUrl, test::templatePackage().string()},
                              {kInfoMSPProjectName, file.stem().string()}});
    const fs::path package = folder / (file.stem().string() + ".zklx");
    if (!importer.importFromMspdiURL(file, package))
        return std::nullopt;
    return importer.destination();
}

// The tasks ("t<UID>") that a file holds as scheduled by hand: for an MPP
// file as the MPP reader reads them, for an XML file its "Manual" elements.
std::set<std::string> manualTasks(const fs::path& file)
{
    std::set<std::string> manual;
    if (file.extension() == ".xml") {
        Ref<HNMSPCXMLDocument> document = newXmlDocFromUrlStripNamespace(file.string(), nullptr);
        Error error;
        for (const Value& value : document->rootElement()->objectsForXQuery("Tasks/Task[Manual='1']/UID", &error))
            if (Ref<HNMSPCXMLElement> uid = xqObjectAs<HNMSPCXMLElement>(value))
                manual.insert("t" + uid->stringValue().value_or("?"));
        return manual;
    }
    Ref<SSLRoot> root = make<SSLRoot>(file.c_str());
    Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(file.string()).getMppReader(*root, true, nullptr);
    HNMSPIMPPAbsProjectReader* project = reader ? reader->projectReader() : nullptr;
    if (!project)
        return manual;
    Error error;
    for (const Value& value : project->objectsForXQuery("Tasks/Task", &error)) {
        Ref<Object> object = value.objectValue();
        auto* task = dynamic_cast<HNMSPIXQuery*>(object.get());
        Error read;
        if (task && task->boolValueForXQuery("Manual", &read) && !read.isSet())
            manual.insert("t" + task->stringValueForXQuery("UID", &read).value_or("?"));
    }
    return manual;
}

// The fields of a task that follow from its scheduling mode: a task
// scheduled by hand comes in with its dates locked, one scheduled
// automatically with its start as a limit.
bool followsSchedulingMode(const std::string& name)
{
    static const std::set<std::string> fields = {"locked-start-date", "locked-end-date", "start-no-earlier-than",
                                                 "leveled-start", "start-constraint-date", "end-constraint-date"};
    return fields.count(name) > 0;
}

// Costs are numbers: "0" and "0.00" are the same rate, and no fixed cost is
// a fixed cost of 0.
bool sameCost(const std::string& name, const std::string& a, const std::string& b)
{
    static const std::set<std::string> costs = {"static-cost", "cost-per-hour", "cost-per-use"};
    if (!costs.count(name))
        return false;
    auto number = [](const std::string& text) { return text == "<none>" ? 0.0 : std::strtod(text.c_str(), nullptr); };
    return number(a) == number(b);
}

// Differences of the two imports not yet mended, each with its cause; the
// test lists them and fails on any other.
struct OpenDifference {
    const char* field;
    const char* cause;
};
// None is open at present.
const std::vector<OpenDifference> kOpenDifferences = {};

// Flag custom fields come only from the XML import: the MPP reader does
// not read them. A "user-data" entry that the MPP import lacks is such a
// field when the XML import's key at its place names a flag.
const char* const kFlagFieldsCause = "flag custom fields: the MPP reader does not read them";

bool isXmlOnlyFlagField(const Fields& fromXml, const std::string& name, const std::string& fromMpp)
{
    if (fromMpp != "<none>" || name.rfind("user-data/", 0) != 0)
        return false;
    std::string key = name;
    if (const size_t at = key.find("/string"); at != std::string::npos)
        key.replace(at, 7, "/key");
    const auto found = fromXml.find(key);
    return found != fromXml.end() && found->second.find("_FLAG") != std::string::npos;
}

const char* openCause(const std::string& name)
{
    for (const OpenDifference& open : kOpenDifferences)
        if (const size_t length = std::strlen(open.field);
            name.compare(0, length, open.field) == 0 &&
            (name.size() == length || std::strchr("/:[", name[length]) != nullptr))
            return open.cause;
    return nullptr;
}

// The MPP files saved by the version that saved the XML file.
std::vector<fs::path> mppTwins(const fs::path& xml)
{
    std::string stem = xml.stem().string();
    const std::string prefix = stem.substr(0, stem.size() - std::string("mspdi").size());
    std::vector<fs::path> twins;
    for (const fs::directory_entry& entry : fs::directory_iterator(xml.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".mpp" && name.rfind(prefix + "mpp", 0) == 0 &&
            name.find("mpp8") == std::string::npos)
            twins.push_back(entry.path());
    }
    std::sort(twins.begin(), twins.end());
    return twins;
}

TEST(MppAndXmlImports, GiveTheSamePlan)
{
    std::vector<fs::path> xmlFiles;
    for (const char* folder : {"mpp", "mpp-more"}) {
        const fs::path root = fs::path(ZK_SHARED_TESTDATA_DIR) / folder;
        if (!fs::is_directory(root))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.path().extension() == ".xml")
                xmlFiles.push_back(entry.path());
    }
    if (xmlFiles.empty())
        GTEST_SKIP() << "the shared MPP test data is not there";
    std::sort(xmlFiles.begin(), xmlFiles.end());
    const LogLevel level = minimumLogLevel();
    setMinimumLogLevel(LogLevel::Warning);
    test::ScratchFolder scratch;
    int compared = 0;
    int modeDifferences = 0;
    std::map<const char*, int> open;
    for (const fs::path& xml : xmlFiles) {
        SCOPED_TRACE(xml.filename().string());
        std::optional<fs::path> fromXml = importMspdi(xml, scratch.path());
        ASSERT_TRUE(fromXml);
        const std::map<std::string, Fields> xmlItems = packageItems(*fromXml);
        for (const fs::path& mpp : mppTwins(xml)) {
            SCOPED_TRACE(mpp.filename().string());
            std::optional<fs::path> fromMpp = importMpp(mpp, scratch.path());
            ASSERT_TRUE(fromMpp);
            const std::map<std::string, Fields> mppItems = packageItems(*fromMpp);
            std::set<std::string> ids;
            for (const auto& entry : xmlItems)
                ids.insert(entry.first);
            for (const auto& entry : mppItems)
                ids.insert(entry.first);
            // Fields that follow from a scheduling mode the two files hold
            // differently: MPP 12 files cannot hold tasks scheduled by hand,
            // and the MPP 14 saves of MS Project 2010 and 2013 hold the tasks
            // of some plans as scheduled by hand where the XML save of the
            // same version holds them as scheduled automatically.
            std::set<std::string> modeDiffers;
            {
                const std::set<std::string> inXml = manualTasks(xml), inMpp = manualTasks(mpp);
                std::set_symmetric_difference(inXml.begin(), inXml.end(), inMpp.begin(), inMpp.end(),
                                              std::inserter(modeDiffers, modeDiffers.end()));
            }
            std::string unexplained;
            for (const std::string& id : ids) {
                static const Fields none;
                const Fields& left = xmlItems.count(id) ? xmlItems.at(id) : none;
                const Fields& right = mppItems.count(id) ? mppItems.at(id) : none;
                std::set<std::string> names;
                for (const auto& entry : left)
                    names.insert(entry.first);
                for (const auto& entry : right)
                    names.insert(entry.first);
                for (const std::string& name : names) {
                    const std::string a = left.count(name) ? left.at(name) : "<none>";
                    const std::string b = right.count(name) ? right.at(name) : "<none>";
                    if (a == b || sameCost(name, a, b))
                        continue;
                    // An empty custom data element is none.
                    if (name == "user-data" && (a.empty() || b.empty()) && (a == "<none>" || b == "<none>"))
                        continue;
                    if (modeDiffers.count(id) && followsSchedulingMode(name)) {
                        ++modeDifferences;
                        continue;
                    }
                    if (isXmlOnlyFlagField(left, name, b)) {
                        ++open[kFlagFieldsCause];
                        continue;
                    }
                    if (const char* cause = openCause(name)) {
                        ++open[cause];
                        continue;
                    }
                    unexplained += "    " + id + " " + name + ": " + a + " | " + b + "\n";
                }
            }
            EXPECT_EQ(unexplained, "") << xml.filename() << " against " << mpp.filename();
            ++compared;
        }
    }
    setMinimumLogLevel(level);
    EXPECT_GT(compared, 0);
    std::printf("%d pairs of MPP and XML files compared; %d fields differ by the tasks' scheduling mode\n", compared,
                modeDifferences);
    for (const auto& [cause, count] : open)
        std::printf("not yet agreed, %d fields: %s\n", count, cause);
}

} // namespace
} // namespace zk
