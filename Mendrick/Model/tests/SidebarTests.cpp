// The sidebar's groups against a real database: the defaults of a person
// without groups, saving and deleting groups, the search history's limit,
// and saves asked for during a load.
#include "MendrickFixture.h"

#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/MDKSidebarContainer.h"
#include "Platform/Foundation/RunLoop.h"

namespace zk::testing {
namespace {

class MendrickSidebar : public MendrickTest {
protected:
    void SetUp() override
    {
        MendrickTest::SetUp();
        sidebar_ = make<MDKSidebarContainer>();
    }
    void TearDown() override
    {
        sidebar_ = nullptr;
        MendrickTest::TearDown();
    }
    // Runs the delayed saves and the queued checks.
    static void settle()
    {
        RunLoop::main().advanceClock(1.0);
        RunLoop::main().runUntilIdle();
    }
    std::vector<std::string> names(const MDKSearchesGroup& group) const
    {
        std::vector<std::string> out;
        for (const auto& item : group.childItems())
            out.push_back(item->displayName());
        return out;
    }
    std::vector<std::string> groupNames() const
    {
        std::vector<std::string> out;
        for (const auto& group : sidebar_->containers())
            out.push_back(group->name());
        return out;
    }
    int64_t storedGroups()
    {
        Error error;
        auto r = admin().execute("SELECT COUNT(*) FROM COLLECTION_GROUP WHERE OID_OWNER = $1",
                                 {server_->loggedInPerson()->oid()}, &error);
        return r ? r->value(0, 0).integerValue() : -1;
    }
    Ref<MDKSidebarContainer> sidebar_;
};

TEST_F(MendrickSidebar, APersonWithoutGroupsGetsTheDefaultsAndTheyAreStored)
{
    sidebar_->loadSidebar();
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"Inbox", "Saved Searches", "Search History"}));
    EXPECT_EQ(names(*sidebar_->inboxGroup()),
              (std::vector<std::string>{"Changed This Week", "Changed Today", "Assigned To Me", "My Edits, Last 72 Hours",
                                        "My Edits, Last Two Weeks"}));
    EXPECT_TRUE(sidebar_->savedSearchesGroup()->childItems().empty());
    settle();
    EXPECT_EQ(storedGroups(), 3);
    EXPECT_EQ(sidebar_->watchingCollections().size(), 5u);

    // Another session reads the same sidebar back; deleting a built-in search
    // keeps it deleted.
    auto inbox = sidebar_->inboxGroup();
    inbox->removeCollection(inbox->childItems()[2].get());
    settle();
    server_->refreshCollectionsWithCompletionBlock(nullptr);
    settle();
    EXPECT_EQ(names(*sidebar_->inboxGroup()).size(), 4u);
    auto fresh = make<MDKSidebarContainer>();
    fresh->loadSidebar();
    EXPECT_EQ(names(*fresh->inboxGroup()), (std::vector<std::string>{"Changed This Week", "Changed Today",
                                                                     "My Edits, Last 72 Hours", "My Edits, Last Two Weeks"}));
}

TEST_F(MendrickSidebar, GroupsJoinBeforeTheLastAndRemovedOnesAreDeleted)
{
    sidebar_->loadSidebar();
    settle();
    sidebar_->addSidebarItem(make<MDKSearchesGroup>("Release work"));
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"Inbox", "Saved Searches", "Release work", "Search History"}));
    settle();
    EXPECT_EQ(storedGroups(), 4);
    sidebar_->removeContainersAtIndexes({2});
    settle();
    EXPECT_EQ(storedGroups(), 3);
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"Inbox", "Saved Searches", "Search History"}));
}

TEST_F(MendrickSidebar, TheSearchHistoryKeepsItsLimit)
{
    sidebar_->loadSidebar();
    server_->defaults().setObject(Value(3), "SearchHistoryLimit");
    auto search = [](const char* name) {
        auto c = make<MDKCollection>(ValueDictionary{{MDKEditedAfterDateSearchKey, Value("today")}});
        c->setEditableName(name);
        return c;
    };
    for (const char* name : {"a", "b", "c", "d"})
        sidebar_->addSidebarItem(search(name));
    EXPECT_EQ(names(*sidebar_->searchHistoryGroup()), (std::vector<std::string>{"d", "c", "b"}));
    server_->defaults().setObject(Value(2), "SearchHistoryLimit");
    sidebar_->searchHistoryGroup()->addCollection(search("x"), 3);
    sidebar_->addSidebarItem(search("e"));
    EXPECT_EQ(names(*sidebar_->searchHistoryGroup()), (std::vector<std::string>{"e", "d", "b", "x"}))
        << "only the search at the limit's place gives way";

    ValueDictionary archived{{"_className", Value("MDKCollection")}, {"name", Value("from a file")}};
    EXPECT_TRUE(MDKSidebarContainer::sidebarItemForPropertyList(archived));
    EXPECT_FALSE(MDKSidebarContainer::sidebarItemForPropertyList({{"_className", Value("NSObject")}}));
    EXPECT_FALSE(MDKSidebarContainer::addSearchFromArchivedItem(nullptr));
}

} // namespace
} // namespace zk::testing
