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
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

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

const fs::path kMppFolder = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp";

std::optional<std::string> element(const std::string& xml, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(xml, m, std::regex("<" + name + ">([^<]*)</" + name + ">")))
        return m[1].str();
    return std::nullopt;
}

struct XmlTask {
    std::string name;
    int outlineLevel = 0;
    std::vector<std::pair<int, int>> links; // predecessor UID, type
};

std::map<int32_t, XmlTask> xmlTasks(const std::string& xml)
{
    std::map<int32_t, XmlTask> tasks;
    size_t at = xml.find("<Tasks>");
    size_t end = xml.find("</Tasks>");
    if (at == std::string::npos || end == std::string::npos)
        return tasks;
    const std::regex task("<Task>([\\s\\S]*?)</Task>");
    const std::regex link("<PredecessorLink>[\\s\\S]*?<PredecessorUID>(\\d+)</PredecessorUID>"
                          "[\\s\\S]*?<Type>(\\d+)</Type>[\\s\\S]*?</PredecessorLink>");
    std::string body = xml.substr(at, end - at);
    for (std::sregex_iterator i(body.begin(), body.end(), task), e; i != e; ++i) {
        std::string text = (*i)[1].str();
        std::optional<std::string> uid = element(text, "UID");
        if (!uid || element(text, "IsNull") == "1")
            continue;
        XmlTask t;
        t.name = element(text, "Name").value_or("");
        t.outlineLevel = std::stoi(element(text, "OutlineLevel").value_or("0"));
        for (std::sregex_iterator l(text.begin(), text.end(), link); l != std::sregex_iterator(); ++l)
            t.links.emplace_back(std::stoi((*l)[1].str()), std::stoi((*l)[2].str()));
        tasks[std::stoi(*uid)] = t;
    }
    return tasks;
}

TEST(MppReaderTree, TasksOutlineAndLinksMatchTheXmlSaves)
{
    if (!fs::exists(kMppFolder))
        GTEST_SKIP() << "no shared test data";
    const std::regex fileName("([a-z-]+)-project(\\d+)-mpp(9|12|14)\\.mpp");
    int filesChecked = 0, linksChecked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kMppFolder)) {
        std::string leaf = entry.path().filename().string();
        std::smatch m;
        if (!std::regex_match(leaf, m, fileName))
            continue;
        fs::path xmlPath = entry.path().parent_path() / (m[1].str() + "-project" + m[2].str() + "-mspdi.xml");
        if (!fs::exists(xmlPath))
            continue;
        SCOPED_TRACE(leaf);
        std::ifstream in(xmlPath);
        std::stringstream text;
        text << in.rdbuf();
        std::map<int32_t, XmlTask> expected = xmlTasks(text.str());

        Ref<SSLRoot> root = make<SSLRoot>(entry.path().c_str());
        Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(entry.path().string()).getMppReader(*root, true, nullptr);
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
            if (task.outlineLevel >= 1) {
                EXPECT_TRUE(tasks->parentTaskMap().count(uid));
            }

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
}

} // namespace
} // namespace zk
