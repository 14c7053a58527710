// Saved searches and their groups in the database, and their refresh.
#include "MendrickFixture.h"
#include "PostgresCluster.h"

#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/VSSQL.h"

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
