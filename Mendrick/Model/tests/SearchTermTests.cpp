// Search terms become bound conditions; nothing a user types reaches the
// statement's text.
#include "MendrickFixture.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"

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
