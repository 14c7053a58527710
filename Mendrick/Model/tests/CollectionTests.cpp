// Saved searches and their groups in the database, and their refresh.
#include "MendrickFixture.h"
#include "PostgresCluster.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationObservation.h"

namespace zk::testing {
namespace {

using MendrickCollections = MendrickTest;

TEST_F(MendrickCollections, GroupsAndSearchesSaveAndComeBackInOrder)
{
    auto search = make<MDKCollection>(ValueDictionary{{"titleSearch", Value("calendar")}});
    search->setEditableName("Calendar bugs");
    search->setBugLimit(5);
    auto inbox = make<MDKSearchesGroup>("Inbox");
    auto saved = make<MDKSearchesGroup>("Saved Searches");
    inbox->setOrdinal(1);
    saved->setOrdinal(0);
    inbox->addCollection(search);
    Error error;
    ASSERT_TRUE(server_->synchronouslySaveObjects({search, inbox, saved}, [&](const Error& e) { error = e; }))
        << error.localizedDescription;

    auto other = makeSession(PostgresCluster::appPassword(), true);
    other->autoLogin();
    const auto& groups = other->loggedInPerson()->collectionGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->name(), "Saved Searches");
    ASSERT_EQ(groups[1]->childItems().size(), 1u);
    auto back = groups[1]->childItems()[0];
    EXPECT_EQ(back->displayName(), "Calendar bugs");
    EXPECT_EQ(back->searchTerms(), search->searchTerms());
    EXPECT_EQ(back->bugLimit(), std::optional<size_t>(5));
    ASSERT_TRUE(back->fetchBugs());
    EXPECT_EQ(back->bugs().size(), 5u);
}

TEST_F(MendrickCollections, AGroupNamingAVanishedCollectionDropsIt)
{
    auto kept = make<MDKCollection>(ValueDictionary{{"titleSearch", Value("kept")}});
    auto gone = make<MDKCollection>(ValueDictionary{{"titleSearch", Value("gone")}});
    auto group = make<MDKSearchesGroup>("Saved Searches");
    group->addCollection(kept);
    group->addCollection(gone);
    Error error;
    ASSERT_TRUE(server_->synchronouslySaveObjects({kept, gone, group}, nullptr));
    ASSERT_TRUE(admin().execute("DELETE FROM COLLECTION WHERE OID = $1", {gone->oid()}, &error));
    // An archive column that is garbage is refused, not trusted.
    auto other = makeSession(PostgresCluster::appPassword(), true);
    other->autoLogin();
    const auto& groups = other->loggedInPerson()->collectionGroups();
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->childItems().size(), 1u);
    EXPECT_TRUE(VSOidsEqual(groups[0]->childItems()[0]->oid(), kept->oid()));
    EXPECT_TRUE(other->isStaleCollectionOid(gone->oid()));
    EXPECT_FALSE(other->collectionForOid(gone->oid(), true));
}

TEST_F(MendrickCollections, AnArchiveColumnThatIsNotAnArchiveGivesAnEmptySearch)
{
    auto search = make<MDKCollection>(ValueDictionary{{"titleSearch", Value("calendar")}});
    ASSERT_TRUE(server_->synchronouslySaveObjects({search}, nullptr));
    Error error;
    ASSERT_TRUE(admin().execute("UPDATE COLLECTION SET ARCHIVE_DATA = $1, DATE_LAST_MODIFIED = now() WHERE OID = $2",
                                {Value(Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xff}), search->oid()}, &error));
    server_->refreshCollectionsWithCompletionBlock(nullptr);
    auto back = server_->collectionForOid(search->oid(), false);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->searchTerms().empty());
    ASSERT_TRUE(back->fetchBugs());
    EXPECT_TRUE(back->bugs().empty());
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

TEST_F(MendrickCollections, BugListsLimitsAndTheVisibleOrder)
{
    auto list = MDKCollection::withBugNumbers({1001, 1002, 1003, 1004});
    EXPECT_FALSE(list->isSmart());
    EXPECT_EQ(list->imageName(), "SidebarBucketTemplate");
    int begun = 0, ended = 0, bugsChanged = 0;
    NotificationObservation begin(NotificationCenter::defaultCenter(), MDKCollectionDidBeginFetchingNotification,
                                  list.get(), [&](const Notification&) { ++begun; });
    NotificationObservation end(NotificationCenter::defaultCenter(), MDKCollectionDidEndFetchingNotification,
                                list.get(), [&](const Notification&) { ++ended; });
    list->addChangeObserver([&](VSDatabaseObject&, std::string_view key) { bugsChanged += key == "bugs"; });
    size_t handed = 0;
    ASSERT_TRUE(list->fetchBugsWithCompletionBlock([&](const auto& bugs) { handed = bugs.size(); }));
    EXPECT_EQ(handed, 4u);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(bugsChanged, 1) << "the fetched bugs join in one announcement";

    list->setBugSortDescriptors({{"caseInteger", false}});
    list->setBugLimit(2);
    ASSERT_EQ(list->bugs().size(), 2u);
    EXPECT_EQ(list->bugs()[0]->caseInteger(), 1003) << "the sort picks the kept bugs; they keep the order they joined in";
    EXPECT_EQ(list->bugs()[1]->caseInteger(), 1004);
    bugsChanged = 0;
    list->setBugLimit(2);
    EXPECT_EQ(bugsChanged, 0) << "the same limit again changes nothing";
    list->setBugLimit(3);
    EXPECT_EQ(list->bugs()[2]->caseInteger(), 1002) << "kept bugs stay in place; new ones join at the end";

    auto extra = server_->bugNumber(1010);
    list->addBugToSearch(extra);
    auto numbers = list->searchTerms().at(MDKBugListKey).arrayValue();
    EXPECT_EQ(numbers.back().integerValue(), 1010);
    EXPECT_EQ(list->bugs().back().get(), extra.get());
}

TEST_F(MendrickCollections, LinksPropertyListsAndBadges)
{
    auto search = make<MDKCollection>(ValueDictionary{{MDKEditedAfterDateSearchKey, Value("today")}});
    search->setEditableName("Today");
    EXPECT_TRUE(search->isCalendarSearch());
    EXPECT_EQ(search->imageName(), "SidebarCalendarTemplate");
    EXPECT_EQ(make<MDKCollection>(MDKCollection::searchTermsForPerson(*server_->loggedInPerson()))->imageName(),
              "SidebarAssignedToMeTemplate");
    Error error;
    ASSERT_TRUE(server_->synchronouslySaveObjects({search}, [&](const Error& e) { error = e; })) << error.description();

    const std::string url = search->collectionURL();
    EXPECT_EQ(url.rfind("bug:///collection/", 0), 0u) << url;
    EXPECT_TRUE(MDKCollection::isCollectionURL(url));
    EXPECT_EQ(MDKCollection::collectionFromURL(url).get(), search.get());
    for (const char* other : {"bug:///collection/tess", "bug:///bucket/tess/00ff", "bug:///collection/tess/xyz"})
        EXPECT_FALSE(MDKCollection::isCollectionURL(other)) << other;

    EXPECT_FALSE(search->shouldHideBadge());
    search->setShouldHideBadge(true);
    ValueDictionary list = search->propertyList();
    EXPECT_EQ(list["_className"].stringValue(), "MDKCollection");
    EXPECT_TRUE(list["shouldHideBadge"].boolValue());
    EXPECT_EQ(MDKCollection::fromPropertyList(list).get(), search.get()) << "the session's own object";
    list.erase("oid");
    auto copy = MDKCollection::fromPropertyList(list);
    EXPECT_NE(copy.get(), search.get());
    EXPECT_EQ(copy->editableName(), "Today");
    EXPECT_EQ(copy->searchTerms(), search->searchTerms());
    search->setShouldHideBadge(false);
    EXPECT_FALSE(search->shouldHideBadge());

    EXPECT_EQ(MDKCollection::defaultSortDescriptors(), (std::vector<MDKSortDescriptor>{{"caseInteger", true}}));
    MDKCollection::setDefaultSortDescriptors({{"title", false}});
    EXPECT_EQ(MDKCollection::defaultSortDescriptors(), (std::vector<MDKSortDescriptor>{{"title", false}}));
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

TEST_F(MendrickCollections, OneGroupIsReloadedByItsIdentity)
{
    auto group = make<MDKSearchesGroup>("Mine");
    group->setOwnerOid(server_->loggedInPerson()->oid());
    Error error;
    ASSERT_TRUE(server_->synchronouslySaveObjects({group}, [&](const Error& e) { error = e; })) << error.description();
    ASSERT_TRUE(admin().execute("UPDATE COLLECTION_GROUP SET NAME = 'Renamed elsewhere', DATE_LAST_MODIFIED = now() + "
                                "interval '1 minute' WHERE OID = $1",
                                {group->oid()}, &error))
        << error.description();
    bool done = false;
    server_->refreshCollectionGroupWithOid(group->oid(), [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(group->name(), "Renamed elsewhere");
}

} // namespace
} // namespace zk::testing
