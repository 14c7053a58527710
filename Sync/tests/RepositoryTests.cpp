// Reading repository listings and extended information as servers answer
// them (recorded answers; the plans' own round trip through a real server is
// in ChangeSyncTests).

#include "SyncTestSupport.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Sync/CalDAV/VCDCalObject.h"
#include "Sync/WebDAV/ZKWebDAVProjectRepository.h"

#include <gtest/gtest.h>

namespace zk::testing {
namespace {

std::string folderEntry(std::string_view href, std::string_view name, std::string_view status = "HTTP/1.1 200 OK")
{
    std::string entry = "<D:response><D:href>" + std::string(href) + "</D:href><D:propstat><D:prop>";
    if (!name.empty())
        entry += "<D:displayname>" + std::string(name) + "</D:displayname>";
    entry += "<D:getlastmodified>Tue, 05 Jan 2027 09:30:00 GMT</D:getlastmodified>"
             "<Z:zarvik-project-info><Z:start>20270104T080000Z</Z:start><Z:end>20270129T170000Z</Z:end>"
             "<Z:completed>40%</Z:completed></Z:zarvik-project-info></D:prop><D:status>"
           + std::string(status) + "</D:status></D:propstat></D:response>";
    return entry;
}

Data multistatus(const std::string& entries)
{
    return dataOf("<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\" "
                  "xmlns:Z=\"http://www.varoworks.com/xmlns/zk_repository\">"
                  + entries + "</D:multistatus>");
}

std::vector<std::string> names(const ZKWebDAVProjectRepository& repository)
{
    std::vector<std::string> result;
    for (const auto& reference : repository.projectReferences())
        result.push_back(reference->name());
    return result;
}

class RepositoryParsingTest : public ::testing::Test {
protected:
    void TearDown() override { UserDefaults::standardUserDefaults().setObject(Value(), "ZKServerDebuggingEnabled"); }
    Ref<ZKWebDAVProjectRepository> repository = make<ZKWebDAVProjectRepository>(nullptr);
};

TEST_F(RepositoryParsingTest, ListingKeepsOnlyPlanFoldersInCharacterOrder)
{
    const std::string root = "<D:response><D:href>/dav/repo/</D:href><D:propstat><D:prop>"
                             "<D:displayname>repo</D:displayname></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
                             "</D:propstat></D:response>";
    // The 404 block of properties first, the found ones second.
    const std::string notFoundFirst =
        "<D:response><D:href>/dav/repo/late.zklr/</D:href><D:propstat><D:prop><D:displayname/></D:prop>"
        "<D:status>HTTP/1.1 404 Not Found</D:status></D:propstat><D:propstat><D:prop>"
        "<D:displayname>Late</D:displayname></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
        "</D:response>";
    repository->parseProjectReferences(multistatus(
        root + folderEntry("/dav/repo/b1.zklr/", "beta") + folderEntry("/dav/repo/a1.zklr/", "Alpha")
        + folderEntry("/dav/repo/a2.zklr/", "alpha") + folderEntry("/dav/repo/b2.zklr/", "Beta") + notFoundFirst
        // Names that would lead a later request elsewhere are refused.
        + folderEntry("/dav/repo/%2F%2Fevil.example.com.zklr/", "Evil") + folderEntry("/dav/repo/..%2F..%2Fetc.zklr/", "Up")));
    EXPECT_EQ(names(*repository), (std::vector<std::string>{"Alpha", "Beta", "alpha", "beta"}));
    auto alpha = repository->projectReferences().front();
    EXPECT_EQ(alpha->uuid(), "a1");
    EXPECT_EQ(alpha->completed(), "40%");
    EXPECT_EQ(alpha->start(), VCDCalObject::zuluStringAsDate("20270104T080000Z"));
    EXPECT_EQ(alpha->end(), VCDCalObject::zuluStringAsDate("20270129T170000Z"));
    EXPECT_EQ(alpha->lastModification(), ZKWebDAVProjectReference::dateForLastModifiedString(
                                             "Tue, 05 Jan 2027 09:30:00 GMT"));
    EXPECT_FALSE(alpha->dataSize());
}

TEST_F(RepositoryParsingTest, DebuggingListsIncompleteAndFailedPlanFolders)
{
    UserDefaults::standardUserDefaults().setObject(Value(true), "ZKServerDebuggingEnabled");
    repository->parseProjectReferences(
        multistatus(folderEntry("/dav/repo/odd.zklr/", "", "HTTP/1.1 403 Forbidden")
                    + folderEntry("/dav/repo/other/", "", "HTTP/1.1 403 Forbidden")));
    EXPECT_EQ(names(*repository), (std::vector<std::string>{"odd.zklr"}));
}

TEST_F(RepositoryParsingTest, UsageRecordsMarkTheirPlansOrAreStale)
{
    repository->parseProjectReferences(
        multistatus(folderEntry("/dav/repo/a1.zklr/", "Alpha") + folderEntry("/dav/repo/b1.zklr/", "Beta")));
    int calls = 0;
    repository->setFoundStaleUsageHandler([&](ZKWebDAVProjectRepository&) { ++calls; });
    auto record = [](std::string_view href) {
        return "<D:response><D:href>" + std::string(href)
             + "</D:href><D:propstat><D:prop/><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    };
    repository->parseUsageListing(multistatus(record("/dav/repo/usage/") + record("/dav/repo/usage/b1.xml")
                                              + record("/dav/repo/usage/gone.xml")));
    EXPECT_FALSE(repository->projectReferences()[0]->usageIsPublished());
    EXPECT_TRUE(repository->projectReferences()[1]->usageIsPublished());
    EXPECT_EQ(repository->staleUsageFiles(), (std::vector<std::string>{"/dav/repo/usage/gone.xml"}));
    EXPECT_EQ(calls, 1);
}

TEST(RepositoryReferenceTest, ExtendedInformationSumsSizesAndTakesTheLatestDates)
{
    auto member = [](std::string_view href, std::string_view length, std::string_view modified,
                     std::string_view truncation) {
        std::string entry = "<D:response><D:href>" + std::string(href) + "</D:href><D:propstat><D:prop>";
        if (!length.empty())
            entry += "<D:getcontentlength>" + std::string(length) + "</D:getcontentlength>";
        entry += "<D:getlastmodified>" + std::string(modified) + "</D:getlastmodified>";
        if (!truncation.empty())
            entry += "<Z:zarvik-log-info><Z:truncate-date>" + std::string(truncation)
                   + "</Z:truncate-date></Z:zarvik-log-info>";
        return entry + "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    };
    auto reference = make<ZKWebDAVProjectReference>();
    reference->readExtendedInfo(multistatus(
        member("/dav/repo/a.zklr/", "", "Mon, 04 Jan 2027 08:00:00 GMT", "")
        + member("/dav/repo/a.zklr/wrapper.zip", "1000", "Tue, 05 Jan 2027 09:30:00 GMT", "")
        + member("/dav/repo/a.zklr/__changelog.xml", "200", "Mon, 04 Jan 2027 10:00:00 GMT", "")
        + member("/dav/repo/a.zklr/__changelog_1.xml", "50", "Sun, 03 Jan 2027 10:00:00 GMT", "20270103T100000Z")
        + member("/dav/repo/a.zklr/__changelog_2.xml", "-7", "garbage", "20270102T100000Z")));
    EXPECT_EQ(reference->dataSize(), 1250);
    EXPECT_EQ(reference->changelogSize(), 200);
    EXPECT_EQ(reference->lastModification(),
              ZKWebDAVProjectReference::dateForLastModifiedString("Tue, 05 Jan 2027 09:30:00 GMT"));
    EXPECT_EQ(reference->lastTruncation(), VCDCalObject::zuluStringAsDate("20270103T100000Z"));
}

TEST(RepositoryReferenceTest, HTTPDates)
{
    struct Case {
        const char* text;
        std::optional<double> unixTime;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Tue, 05 Jan 2027 09:30:00 GMT", 1799141400},
        {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto date = ZKWebDAVProjectReference::dateForLastModifiedString(c.text);
        EXPECT_EQ(date ? std::optional<double>(date->unixTime()) : std::nullopt, c.unixTime) << c.text;
    }
}

} // namespace
} // namespace zk::testing
