// The reader tree (file reader, project reader, task and constraint readers)
// on small files made with our writer and on the MPP files of the shared
// reference data, checked against the MSPDI XML saved beside each of them.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPConstraintReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace zk {
namespace {

namespace fs = std::filesystem;

TEST(HNMSPIMPPReader, FileWithoutDataDirectoryOrSummaryHasNoProjectAndNoCodepage)
{
    test::ScratchCompoundFile file({{U"Props14", test::Bytes(16, 0)}});
    HNMSPIMPPReader reader(file.root().rootStorage(), &HNMSPIMPP14PropertyList::shared(), 14);
    EXPECT_EQ(reader.projectReader(), nullptr);
    EXPECT_EQ(reader.codepage(), 0);
    EXPECT_EQ(reader.summaryInfoReader(), nullptr);
    EXPECT_NE(reader.docPropsReader(), nullptr);
}

TEST(HNMSPIMPPDataDirectoryReader, RefusesUnknownStorageNames)
{
    test::ScratchCompoundFile file({});
    EXPECT_THROW(HNMSPIMPPDataDirectoryReader(file.root().rootStorage(), "TBkndFoo",
                                              &HNMSPIMPP14PropertyList::shared(), 14),
                 std::logic_error);
    HNMSPIMPPDataDirectoryReader empty(file.root().rootStorage(), "TBkndTask", &HNMSPIMPP14PropertyList::shared(), 14);
    EXPECT_FALSE(empty.uniqueIDs());
    EXPECT_FALSE(empty.isValidUID(0));
    EXPECT_EQ(empty.objectIDforUniqueID(7), -1);
}

TEST(HNMSPISingleExtendedAttribute, TextsOfEachKind)
{
    EXPECT_EQ(HNMSPISingleExtendedAttribute::withDouble(1.5, "TASK_COST1", nullptr)->stringValue(), "1.500000");
    EXPECT_EQ(HNMSPISingleExtendedAttribute::withDuration(28800000000, "TASK_DURATION1", nullptr)->stringValue(),
              "8:00:00");
    EXPECT_EQ(HNMSPISingleExtendedAttribute::withString("x", "TASK_TEXT1", nullptr)->stringValue(), "x");
    EXPECT_THROW(HNMSPISingleExtendedAttribute::withString("x", "TASK_TEXT1", nullptr)->number(), std::logic_error);
}

// Real files: tasks, outline, links.

std::optional<std::string> element(const std::string& xml, const std::string& name)
{
    return test::xmlField(xml, name);
}

// The seconds of a "PT<h>H<m>M<s>S" text, -1 when malformed.
int64_t seconds(const std::string& text)
{
    std::smatch m;
    static const std::regex pattern("PT(\\d+)H(\\d+)M(\\d+)S");
    if (!std::regex_match(text, m, pattern))
        return -1;
    return std::stoll(m[1]) * 3600 + std::stoll(m[2]) * 60 + std::stoll(m[3]);
}

struct XmlTask {
    std::string name;
    int outlineLevel = 0;
    std::vector<std::pair<int, int>> links; // predecessor UID, type
    std::string flags;                      // flags 1 to 20 as "0" and "1"
    // Baseline number -> its fields as the XML writes them.
    std::map<int32_t, std::map<std::string, std::string>> baselines;
};

// The field IDs of task flags 1 to 10 and 11 to 20 in MSPDI.
constexpr int32_t kFlag1FieldID = 188743752, kFlag11FieldID = 188743972;

std::map<int32_t, XmlTask> xmlTasks(const std::string& xml)
{
    std::map<int32_t, XmlTask> tasks;
    size_t at = xml.find("<Tasks>");
    size_t end = xml.find("</Tasks>");
    if (at == std::string::npos || end == std::string::npos)
        return tasks;
    for (const std::string& text : test::xmlBlocks(xml.substr(at, end - at), "Task")) {
        std::optional<std::string> uid = element(text, "UID");
        if (!uid || element(text, "IsNull") == "1")
            continue;
        XmlTask t;
        t.name = element(text, "Name").value_or("");
        t.outlineLevel = std::stoi(element(text, "OutlineLevel").value_or("0"));
        for (const std::string& link : test::xmlBlocks(text, "PredecessorLink"))
            t.links.emplace_back(std::stoi(element(link, "PredecessorUID").value_or("-1")),
                                 std::stoi(element(link, "Type").value_or("-1")));
        for (const std::string& fields : test::xmlBlocks(text, "Baseline")) {
            auto& values = t.baselines[std::stoi(element(fields, "Number").value_or("-1"))];
            for (const char* name : {"Start", "Finish", "Duration", "Work", "Cost"})
                if (auto value = element(fields, name))
                    values[name] = *value;
        }
        t.flags = std::string(20, '0');
        for (const std::string& attribute : test::xmlBlocks(text, "ExtendedAttribute")) {
            auto field = element(attribute, "FieldID");
            auto value = element(attribute, "Value");
            if (!field || !value)
                continue;
            int32_t id = std::stoi(*field);
            int32_t flag = id >= kFlag11FieldID ? id - kFlag11FieldID + 10 : id - kFlag1FieldID;
            if (flag >= 0 && flag < 20 && (id < kFlag1FieldID + 10 || id >= kFlag11FieldID))
                t.flags[size_t(flag)] = *value == "1" ? '1' : '0';
        }
        tasks[std::stoi(*uid)] = t;
    }
    return tasks;
}

TEST(MppReaderTree, TasksOutlineAndLinksMatchTheXmlSaves)
{
    if (test::realMppFolders().empty())
        GTEST_SKIP() << test::realMppFilesMissing();
    const std::regex fileName("([a-z-]+)-project(\\d+)-mpp(9|12|14)\\.mpp");
    int filesChecked = 0, linksChecked = 0, flagsChecked = 0, baselinesChecked = 0, packedBaselinesChecked = 0;
    for (const fs::path& path : test::realMppFiles()) {
        std::string leaf = path.filename().string();
        std::smatch m;
        if (!std::regex_match(leaf, m, fileName))
            continue;
        fs::path xmlPath = path.parent_path() / (m[1].str() + "-project" + m[2].str() + "-mspdi.xml");
        if (!fs::exists(xmlPath))
            continue;
        SCOPED_TRACE(leaf);
        std::ifstream in(xmlPath);
        std::stringstream text;
        text << in.rdbuf();
        std::map<int32_t, XmlTask> expected = xmlTasks(text.str());

        Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
        Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(path.string()).getMppReader(*root, true, nullptr);
        ASSERT_TRUE(reader);
        EXPECT_NE(reader->codepage(), 0);
        HNMSPIMPPProjectReader* project = reader->projectReader();
        ASSERT_TRUE(project);
        HNMSPIMPPTaskReader* tasks = project->taskReader();
        ASSERT_TRUE(tasks);

        std::vector<int32_t> uids = tasks->uniqueIDs().value_or(std::vector<int32_t>());
        int32_t lastID = -1;
        for (int32_t uid : uids) {
            int32_t id = 0;
            if (tasks->taskID(&id, uid, nullptr)) {
                EXPECT_LE(lastID, id) << "uid " << uid;
                lastID = id;
            }
        }
        for (const auto& [uid, task] : expected) {
            SCOPED_TRACE("task " + std::to_string(uid));
            EXPECT_TRUE(tasks->isValidUID(uid));
            if (uid != 0) {
                std::string name;
                EXPECT_TRUE(tasks->taskName(&name, uid, nullptr));
                EXPECT_EQ(name, task.name);
            }
            int16_t level = -1;
            EXPECT_TRUE(tasks->taskOutlineLevel(&level, uid, nullptr));
            EXPECT_EQ(level, task.outlineLevel);
            bool summary = false;
            EXPECT_TRUE(tasks->taskSummary(&summary, uid, nullptr));
            std::string flags;
            for (int8_t n = 1; n <= 20; ++n) {
                bool set = false;
                EXPECT_TRUE(tasks->taskFlag(&set, n, uid, nullptr)) << "flag " << int(n);
                flags += set ? '1' : '0';
            }
            EXPECT_EQ(flags, task.flags);
            flagsChecked += int(std::count(flags.begin(), flags.end(), '1'));
            if (task.outlineLevel >= 1) {
                EXPECT_TRUE(tasks->parentTaskMap().count(uid));
            }

            // Baselines: the values of each field the XML gives, read with
            // the baseline selected (format 9 keeps baselines 1 to 10 in a
            // packed block of its own).
            for (const auto& [number, values] : task.baselines) {
                if (number < 0 || number > 10)
                    continue;
                SCOPED_TRACE("baseline " + std::to_string(number));
                tasks->setBaselineNumber(number);
                for (const auto& [name, value] : values) {
                    std::string found = "(none)";
                    SystemDate date;
                    int64_t span = 0;
                    double cost = 0;
                    if (name == "Start" && tasks->taskStart(&date, uid, nullptr))
                        found = xqDateText(date);
                    else if (name == "Finish" && tasks->taskFinish(&date, uid, nullptr))
                        found = xqDateText(date);
                    else if (name == "Duration" && tasks->taskDuration(&span, uid, nullptr))
                        found = std::to_string(span / 1000000);
                    else if (name == "Work" && tasks->taskWork(&span, uid, nullptr))
                        found = std::to_string(span / 1000000);
                    else if (name == "Cost" && tasks->taskCost(&cost, uid, nullptr))
                        found = std::to_string(std::llround(cost * 100));
                    std::string want = value;
                    if (name == "Duration" || name == "Work")
                        want = std::to_string(seconds(value));
                    EXPECT_EQ(found, want) << name;
                    ++baselinesChecked;
                    packedBaselinesChecked += number > 0 && tasks->MPPPropertyList()->mppVersion() == 9;
                }
            }
            tasks->setBaselineNumber(-1);

            std::vector<std::pair<int, int>> links;
            if (HNMSPIMPPConstraintReader* constraints = project->constraintReader()) {
                auto found = constraints->taskPredcessorMap().find(uid);
                if (found != constraints->taskPredcessorMap().end())
                    for (const auto& link : found->second)
                        links.emplace_back(link->preTaskUID(), link->relType());
            }
            std::sort(links.begin(), links.end());
            std::vector<std::pair<int, int>> want = task.links;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(links, want);
            linksChecked += int(want.size());
        }
        ++filesChecked;
    }
    EXPECT_GT(filesChecked, 20);
    EXPECT_GT(linksChecked, 10);
    if (fs::is_directory(fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp-more")) {
        EXPECT_GT(flagsChecked, 100);
        EXPECT_GT(baselinesChecked, 100);
        EXPECT_GT(packedBaselinesChecked, 100);
    }
}

} // namespace
} // namespace zk
