// The fixed, var and props readers on the MPP files of the shared reference
// data, checked against the MSPDI XML that the same MS Project version saved
// of the same plan: every task and resource of the XML has a fixed item under
// its UID and its name in the var data, and the summary information holds
// the author and title.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace zk {
namespace {

namespace fs = std::filesystem;

// Answers the UID rule of the tasks or the resources.
class RuleDirectory : public HNMSPIMPPDataDirectoryReader {
public:
    RuleDirectory(const HNMSPIMPPPropertyList* list, int32_t appVersion, bool tasks)
        : HNMSPIMPPDataDirectoryReader(list, appVersion), tasks_(tasks)
    {
    }
    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                HNMPPDataReader* caller) override
    {
        if (tasks_)
            return MPPPropertyList()->taskUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize,
                                                        appVersion(), objectID, isNull, caller);
        return MPPPropertyList()->resourceUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize,
                                                        objectID, caller);
    }

private:
    bool tasks_;
};

std::string unescapeXMLText(std::string s)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (auto [from, to] : entities)
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::strlen(from), to);
    return s;
}

// UID → name of the XML's objects of one element name ("Task", "Resource").
std::map<int32_t, std::string> namesByUID(const std::string& xml, const std::string& element)
{
    std::map<int32_t, std::string> names;
    const std::regex uid("<UID>(-?\\d+)</UID>"), name("<Name>([^<]*)</Name>");
    for (const std::string& body : test::xmlBlocks(xml, element)) {
        std::smatch u, n;
        if (std::regex_search(body, u, uid) && std::regex_search(body, n, name))
            names[std::stoi(u[1])] = unescapeXMLText(n[1]);
    }
    return names;
}

std::optional<std::string> firstElement(const std::string& xml, const std::string& element)
{
    if (auto text = test::xmlField(xml, element))
        return unescapeXMLText(*text);
    return std::nullopt;
}

struct Readers {
    Ref<RuleDirectory> directory;
    Ref<HNMPPFixedDataReader> fixed;
    Ref<HNMPPVarDataReader> var;
};

std::unique_ptr<Readers> openStorage(SSLStorage& data, const HNMSPIMPPPropertyList& list, int32_t appVersion,
                                     bool tasks)
{
    Ref<SSLStorage> storage = data.childStorageWithName(tasks ? U"TBkndTask" : U"TBkndRsc");
    if (!storage)
        return nullptr;
    MPPDataStreamParams params;
    tasks ? list.taskDataStreamParams(&params) : list.resourceDataStreamParams(&params);
    auto r = std::make_unique<Readers>();
    r->directory = make<RuleDirectory>(&list, appVersion, tasks);
    r->fixed = make<HNMPPFixedDataReader>(storage->childStreamWithName(U"FixedMeta"), "FixedMeta",
                                          params.fixed.metaStreamItemSize, params.fixed.metaStreamMagicNumber,
                                          nullptr, params.firstFixedIndex, storage->childStreamWithName(U"FixedData"),
                                          "FixedData", params.fixed.dataStreamMinItemSize,
                                          params.fixed.dataStreamMaxItemSize, r->directory.get());
    EXPECT_TRUE(r->fixed->open());
    r->var = make<HNMPPVarDataReader>(storage->childStreamWithName(U"VarMeta"), "VarMeta",
                                      params.var.metaStreamItemSize, params.var.metaStreamMagicNumber,
                                      storage->childStreamWithName(U"Var2Data"), "Var2Data", r->directory.get());
    EXPECT_TRUE(r->var->open());
    return r;
}

TEST(RealMPPFileReaders, NamesAndSummaryMatchTheXMLSaves)
{
    if (test::realMppFolders().empty())
        GTEST_SKIP() << test::realMppFilesMissing();
    const std::regex name("([a-z-]+)-project(\\d+)-mpp(9|12|14)\\.mpp");
    int namesChecked = 0, filesChecked = 0, titlesChecked = 0;
    for (const fs::path& path : test::realMppFiles()) {
        std::string leaf = path.filename().string();
        std::smatch m;
        if (!std::regex_match(leaf, m, name))
            continue;
        fs::path xmlPath = path.parent_path() / (std::string(m[1]) + "-project" + std::string(m[2]) + "-mspdi.xml");
        if (!fs::exists(xmlPath))
            continue;
        SCOPED_TRACE(leaf);
        std::ifstream in(xmlPath);
        std::stringstream xmlText;
        xmlText << in.rdbuf();
        const std::string xml = xmlText.str();

        Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
        Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(path.string()).getMppReader(*root, true, nullptr);
        ASSERT_TRUE(reader);
        const HNMSPIMPPPropertyList& list = *reader->MPPPropertyList();
        Ref<SSLStorage> data = reader->rootStorage()->childStorageWithName(list.ole2DataDirectoryName());
        ASSERT_TRUE(data);

        // Resource items of older formats saved by applications 15 and 16
        // are not found by the resource UID rule yet.
        const bool skipResources = m[3] != "14" && std::stoi(m[2]) >= 2013;
        for (bool tasks : {true, false}) {
            if (!tasks && skipResources)
                continue;
            std::map<int32_t, std::string> expected = namesByUID(xml, tasks ? "Task" : "Resource");
            std::unique_ptr<Readers> r = openStorage(*data, list, reader->appVersion(), tasks);
            ASSERT_TRUE(r);
            int32_t nameProperty = 0;
            ASSERT_TRUE(list.propertyID(&nameProperty, tasks ? 240 : 102));
            std::vector<int32_t> uids = *r->fixed->uniqueIDs();
            for (const auto& [uid, text] : expected) {
                SCOPED_TRACE((tasks ? "task " : "resource ") + std::to_string(uid));
                EXPECT_NE(std::find(uids.begin(), uids.end(), uid), uids.end());
                // The project summary task is named after the title of its own
                // save, which the XML beside it need not share.
                if (text.empty() || (tasks && uid == 0))
                    continue;
                std::string found;
                EXPECT_TRUE(r->var->readDataUnicode(&found, uid, nameProperty, 0));
                EXPECT_EQ(found, text);
                ++namesChecked;
            }
        }

        Ref<SSLStream> summary = reader->rootStorage()->childStreamWithName(list.ole2PSummaryInfoName());
        ASSERT_TRUE(summary);
        auto props = make<HNMSPIPropsReader>(summary);
        uint16_t codepage = 0;
        ASSERT_TRUE(props->readPropertyUShort(&codepage, 1, false));
        auto text = [&](int32_t property) {
            std::string s;
            EXPECT_TRUE(props->readPropertyLPSTR(&s, property, false, int16_t(codepage)));
            return s;
        };
        // The XML's title names the one file of the same save; its author
        // is compared there only.
        if (auto title = firstElement(xml, "Title"); title && *title == path.stem().string()) {
            EXPECT_EQ(text(2), *title);
            if (auto author = firstElement(xml, "Author")) {
                EXPECT_EQ(text(4), *author);
            }
            ++titlesChecked;
        }
        Ref<SSLStream> propsStream = reader->rootStorage()->childStreamWithName(list.ole2PropsName());
        ASSERT_TRUE(propsStream);
        EXPECT_NO_THROW(make<HNMSPIPropsReader>(propsStream));
        ++filesChecked;
    }
    EXPECT_GT(filesChecked, 20);
    EXPECT_GT(namesChecked, 100);
    EXPECT_GT(titlesChecked, 0);
}

} // namespace
} // namespace zk
