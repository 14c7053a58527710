// Search terms become bound conditions; nothing a user types reaches the
// statement's text.
#include "MendrickFixture.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKSearchPredicate.h"

#include <random>

namespace zk::testing {
namespace {

using MendrickSearch = MendrickTest;

TEST_F(MendrickSearch, TermsGiveConditionsWithBoundValues)
{
    Value a(Data{0xaa}), b(Data{0xbb});
    struct Case { ValueDictionary terms; std::string sql; size_t parameters; };
    const Case cases[] = {
        {{}, "FALSE", 0},
        {{{"status", Value(ValueArray{a, b})}}, "t0.OID_STATUS IN ($1, $2)", 2},
        {{{"status", Value(ValueArray{a, Value()})}}, "(t0.OID_STATUS IS NULL OR t0.OID_STATUS = $1)", 1},
        {{{"status", Value(ValueArray{Value("VSNullToken")})}}, "t0.OID_STATUS IS NULL", 0},
        {{{"status", Value(ValueArray{Value("X'aa'")})}, {"area", Value(ValueArray{a})}},
         "t0.OID_MODULE = $1 AND t0.OID_STATUS = $1", 1},
        {{{"closed", Value(ValueArray{Value(true), Value(false)})}}, "FALSE", 0},
        {{{"closed", Value(ValueArray{Value("0")})}}, "NOT t0.IS_CLOSED", 0},
        {{{"bugList", Value(ValueArray{Value("1001"), Value(1002)})}}, "t0.REFERENCE_ID IN ($1, $2)", 2},
        {{{"titleSearch", Value("50%")}}, "UPPER(t0.TITLE) LIKE UPPER($1)", 1},
        {{{"noSuchTerm", Value(1)}}, "'error' = $1", 1},
        {{{"dateEdited", Value("next blue moon")}}, "'error' = $1", 1},
    };
    for (const auto& c : cases) {
        auto query = MDKCollection::sqlQueryForSearchTerms(c.terms);
        EXPECT_EQ(query.sql, c.sql);
        EXPECT_EQ(query.parameters.size(), c.parameters) << c.sql;
        Error error;
        EXPECT_TRUE(server_->findBugsMatchingSQLQuery(query, nullptr, &error)) << c.sql << ": " << error.localizedDescription;
    }
    auto failed = MDKCollection::sqlQueryForSearchTerms({{"dueAfterDate", Value("someday")}});
    EXPECT_EQ(failed.parameters[0].stringValue().rfind("Unable to parse relative date \"someday\"", 0), 0u);
}

TEST_F(MendrickSearch, FullTextSearchesAreEscapedAndFindNotes)
{
    struct Case { const char* text; const char* query; };
    const Case cases[] = {{"crash & !printing | calendar", "'crash' & !'printing' | 'calendar'"},
                          {"crash &", "'crash'"},
                          {"& | &", ""},
                          {"it's a \\ test", "'it s a \\\\ test'"}};
    for (const auto& c : cases) {
        auto query = MDKCollection::sqlQueryForSearchTerms({{"fullTextSearch", Value(c.text)}});
        if (*c.query)
            EXPECT_EQ(query.parameters.at(0).stringValue(), c.query) << c.text;
        else
            EXPECT_NE(query.sql.find("FALSE"), std::string::npos);
        Error error;
        EXPECT_TRUE(server_->findBugsMatchingSQLQuery(query, nullptr, &error)) << c.text << ": " << error.localizedDescription;
    }
    auto bugs = MDKCollection::fetchBugsMatchingSearchTerms({{"fullTextSearch", Value("calendar")}});
    EXPECT_FALSE(bugs.empty());
    auto collection = make<MDKCollection>(ValueDictionary{{"fullTextSearch", Value("calendar")}});
    ASSERT_TRUE(collection->fetchBugs());
    ASSERT_TRUE(collection->bugRelevance());
    EXPECT_EQ(collection->bugRelevance()->size(), collection->bugs().size());
}

TEST_F(MendrickSearch, FuzzedTermsNeverChangeTheStatement)
{
    std::mt19937 random(11);
    const std::string pieces[] = {"'", "\"", "\\", "%", "_", "&", "|", "!", ";", "--", "/*", "$1", "(", ")",
                                  ":*", "crash", " ", "\xff", "\xc3\xa9", "DROP TABLE BUG", std::string(3000, 'a')};
    const char* keys[] = {"titleSearch", "fullTextSearch", "reporter", "editedByMePerson", "minimumEstimate"};
    for (int i = 0; i < 300; ++i) {
        std::string text = "zq";
        for (int k = 0, n = 1 + int(random() % 6); k < n; ++k)
            text += pieces[random() % std::size(pieces)];
        ValueDictionary terms{{keys[random() % std::size(keys)], Value(text)}, {"shouldSearchEstimate", Value(true)}};
        auto query = MDKCollection::sqlQueryForSearchTerms(terms);
        EXPECT_EQ(query.sql.find("zq"), std::string::npos);
        Error error;
        bool ok = server_->findBugsMatchingSQLQuery(query, nullptr, &error);
        // Text that is not UTF-8 is refused before it is sent; anything else runs.
        if (!ok) {
            EXPECT_EQ(error.code, VSPostgresParameterError) << text << ": " << error.localizedDescription;
        }
    }
    Error error;
    EXPECT_TRUE(admin().execute("SELECT COUNT(*) FROM BUG", {}, &error)) << error.localizedDescription;
}

TEST_F(MendrickSearch, TitleAndReporterSearchesFindWhatTheyName)
{
    auto bugs = MDKCollection::fetchBugsMatchingSearchTerms({{"titleSearch", Value("PROBLEM 1234")}});
    ASSERT_EQ(bugs.size(), 1u);
    EXPECT_EQ(bugs[0]->caseInteger(), 2234);
    EXPECT_TRUE(MDKCollection::fetchBugsMatchingSearchTerms({{"titleSearch", Value("problem_12%")}}).empty());
    auto alice = server_->personNamed("Alice Archer");
    auto reported = MDKCollection::fetchBugsMatchingSearchTerms({{"reporter", Value("alice@example.com")}});
    ASSERT_FALSE(reported.empty());
    for (const auto& bug : reported)
        EXPECT_EQ(bug->openedByPerson().get(), alice.get());
    auto mine = MDKCollection::fetchBugsMatchingSearchTerms(MDKCollection::searchTermsForPerson(*server_->loggedInPerson()));
    ASSERT_FALSE(mine.empty());
    for (const auto& bug : mine) {
        EXPECT_EQ(bug->assignedPerson().get(), server_->loggedInPerson());
        EXPECT_FALSE(bug->isClosed());
    }
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

TEST(MendrickSearchWords, TitleSearchesSplitIntoWordsAndPhrases)
{
    EXPECT_EQ(titleSearchWords("  crash  \"on  save\" undo "), (std::vector<std::string>{"crash", "on save", "undo"}));
    EXPECT_EQ(titleSearchWords("\"say \"\"hi\"\"\""), (std::vector<std::string>{"say \"hi\""}));
    EXPECT_TRUE(titleSearchWords(" \"\" ").empty());
    EXPECT_EQ(searchTermStorageKeyToPredicateKey("status"), "statusString");
    EXPECT_EQ(searchTermStorageKeyToPredicateKey("other"), "other");
}

TEST_F(MendrickSearch, ThePredicateFiltersLoadedBugsLikeTheDatabaseSearch)
{
    auto open = server_->statusNamed("Open"), fixed = server_->statusNamed("Fixed");
    const ValueDictionary terms{{MDKStatusKey, Value(ValueArray{open->searchForValue(), fixed->searchForValue()})},
                                {MDKClosedKey, Value(ValueArray{Value(false)})},
                                {MDKEditedAfterDateSearchKey, Value("today")}};
    MDKBugPredicate predicate = MDKBugPredicate::forSearchTerms(terms, false, false);
    EXPECT_NE(predicate.predicateFormat().find("statusString"), std::string::npos) << predicate.predicateFormat();
    auto inDatabase = MDKCollection::fetchBugsMatchingSearchTerms(
        {{MDKStatusKey, terms.at(MDKStatusKey)}, {MDKClosedKey, terms.at(MDKClosedKey)}});
    ASSERT_FALSE(inDatabase.empty());
    for (const auto& bug : inDatabase)
        EXPECT_TRUE(predicate.evaluate(*bug)) << bug->caseInteger();
    auto milestone = server_->projectNamed("Zarvik")->milestoneNamed("2.0");
    size_t matched = 0;
    for (const auto& bug : MDKCollection::fetchBugsMatchingSearchTerms({{MDKMilestoneKey, Value(ValueArray{milestone->searchForValue()})}}))
        matched += predicate.evaluate(*bug);
    EXPECT_GT(matched, 0u);
    EXPECT_LE(matched, inDatabase.size());
    EXPECT_FALSE(MDKBugPredicate::forSearchTerms({}, true, true).evaluate(*inDatabase.front())) << "no terms match nothing";

    auto bug = inDatabase.front();
    const std::string word = bug->title().substr(0, bug->title().find(' '));
    EXPECT_TRUE(MDKBugPredicate::forSearchTerms({{MDKTitleSearchKey, Value("zzzz " + word)}}, false, false).evaluate(*bug));
    EXPECT_FALSE(MDKBugPredicate::forSearchTerms({{MDKTitleSearchKey, Value("zzzz")}}, false, false).evaluate(*bug));
}

} // namespace
} // namespace zk::testing
