// Bugs against a real server: a milestone's bugs with their notes, editing
// and saving with the change log, new bugs with notes and attachments,
// concurrent edits and failed saves.
#include "MendrickFixture.h"
#include "PostgresCluster.h"

#include "Mendrick/Model/MDKAttachment.h"
#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKChangeLogEntry.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Platform/Foundation/VFFileWrapper.h"

namespace zk::testing {
namespace {

using MendrickBugs = MendrickTest;

std::vector<Ref<MDKBug>> milestoneBugs(MDKServer& server, const char* name)
{
    auto milestone = server.projectNamed("Zarvik")->milestoneNamed(name);
    return MDKCollection::fetchBugsMatchingSearchTerms({{MDKMilestoneKey, Value(ValueArray{milestone->searchForValue()})}});
}

size_t logRows(VSPostgresConnection& c, const Value& bugOid)
{
    Error error;
    auto r = c.execute("SELECT COUNT(*) FROM BUG_LOG WHERE OID_BUG = $1", {bugOid}, &error);
    return r ? size_t(r->value(0, 0).integerValue()) : 0;
}

TEST_F(MendrickBugs, AMilestonesBugsComeWithTheirNotesInOneBatch)
{
    auto bugs = milestoneBugs(*server_, "2.0");
    ASSERT_EQ(bugs.size(), 600u);
    for (const auto& bug : bugs)
        EXPECT_EQ(bug->milestone()->name(), "2.0");
    std::map<int64_t, int> notes;
    server_->performBatchedFetches([&] {
        for (const auto& bug : bugs)
            server_->fetchNotesForBug(*bug, [&, n = bug->caseInteger()](MDKNote&) { ++notes[n]; }, nullptr);
    });
    EXPECT_EQ(notes.size(), 600u);
    for (const auto& [number, count] : notes)
        EXPECT_EQ(count, 2) << number;
    // The same bug object for the same number, and an unresolved count.
    EXPECT_EQ(server_->bugNumber(1000).get(), bugs.front().get());
    EXPECT_GT(server_->countUnresolvedBugsInReferenceObject(*server_->projectNamed("Zarvik")->milestoneNamed("2.0")), 0u);
}

TEST_F(MendrickBugs, SavingAnEditWritesOneEntryPerFieldAndTheHistoryReadsBack)
{
    auto bug = server_->bugNumber(1001);
    ASSERT_TRUE(bug->isEditable());
    auto before = bug->status()->name();
    bug->setStatus(server_->openStatus());
    bug->setStatus(server_->fixedStatus());
    bug->setTitle("Renamed");
    bug->setWorkDone(bug->workDone().value_or(0) + 1);
    // Going there and back leaves nothing to log.
    auto priority = bug->priority();
    bug->setPriority(server_->priorityNamed("1 Urgent") == priority ? server_->priorityNamed("2 High")
                                                                    : server_->priorityNamed("1 Urgent"));
    bug->setPriority(priority);
    auto entries = bug->changeLogEntriesForCurrentEdits();
    std::map<std::string, Ref<MDKNewChangeLogEntry>> byKey;
    for (const auto& e : entries)
        byKey[e->key()] = e;
    ASSERT_EQ(byKey.size(), 3u) << "status, title, remainingEstimate";
    if (before != "Fixed") {
        EXPECT_EQ(byKey["status"]->oldValue().stringValue(), before);
        EXPECT_EQ(byKey["status"]->changedValue().stringValue(), "Fixed");
    }
    EXPECT_EQ(byKey["title"]->changedValue().stringValue(), "Renamed");
    EXPECT_TRUE(byKey.count("remainingEstimate"));
    size_t rowsBefore = logRows(admin(), bug->oid());
    Error error;
    ASSERT_TRUE(bug->save(&error)) << error.localizedDescription;
    EXPECT_FALSE(bug->isEdited());
    EXPECT_EQ(logRows(admin(), bug->oid()), rowsBefore + (before == "Fixed" ? 2 : 3));

    // Another session reads the bug, its history and its change log.
    auto other = makeSession(PostgresCluster::appPassword(), true);
    other->autoLogin();
    auto again = other->bugNumber(1001);
    EXPECT_EQ(again->title(), "Renamed");
    EXPECT_EQ(again->status()->name(), "Fixed");
    size_t changes = 0, notes = 0;
    for (auto* event : again->events())
        (event->hasNotes() ? notes : changes)++;
    EXPECT_EQ(notes, 2u);
    EXPECT_EQ(changes, logRows(admin(), bug->oid()));
    EXPECT_FALSE(again->isFetching());
}

TEST_F(MendrickBugs, ANewBugIsSavedWithItsNumberNoteAndAttachment)
{
    auto bug = make<MDKBug>();
    EXPECT_EQ(bug->project()->name(), "Zarvik");
    EXPECT_EQ(bug->longCitation().rfind("<Unsaved Bug>", 0), 0u);
    bug->setTitle("Printing fails");
    auto note = bug->addUnsavedNoteWithString("\n\nIt fails on page 2.\n");
    EXPECT_EQ(note->text(), "It fails on page 2.");
    Data contents(5000, 'x');
    auto attachment = MDKAttachment::withFileWrapper(*VFFileWrapper::regularFile(contents, "page2.txt"));
    ASSERT_TRUE(attachment);
    note->setAttachments({attachment});
    EXPECT_TRUE(bug->changeLogEntriesForCurrentEdits().empty()); // a new bug logs no fields
    Error error;
    ASSERT_TRUE(bug->save(&error)) << error.localizedDescription;
    ASSERT_TRUE(bug->caseNumber());
    EXPECT_GE(*bug->caseNumber(), 3000);
    EXPECT_EQ(bug->bugRelease()->name(), "1.0"); // the project's first assignable release
    EXPECT_FALSE(bug->hasUnsavedNotes());

    auto other = makeSession(PostgresCluster::appPassword(), true);
    other->autoLogin();
    auto again = other->bugNumber(*bug->caseNumber());
    ASSERT_EQ(again->title(), "Printing fails");
    auto events = again->events();
    ASSERT_EQ(events.size(), 1u);
    auto* saved = dynamic_cast<MDKNote*>(events[0]);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->text(), "It fails on page 2.");
    ASSERT_EQ(saved->attachments().size(), 1u);
    auto fetched = saved->attachments()[0];
    EXPECT_EQ(fetched->zipData(), nullptr); // lists come without the bytes
    ASSERT_TRUE(fetched->beginDownload(&error)) << error.localizedDescription;
    EXPECT_EQ(fetched->filename(), "page2.txt");
    auto wrapper = fetched->fileWrapper();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->regularFileContents(), contents);
}

TEST_F(MendrickBugs, TwoSessionsSavingOneBugLoseNoChange)
{
    auto mine = server_->bugNumber(1002);
    auto otherSession = makeSession(PostgresCluster::appPassword(), true);
    otherSession->autoLogin();
    auto theirs = otherSession->bugNumber(1002);
    ASSERT_NE(mine.get(), theirs.get());
    theirs->setTitle("Their title");
    Error error;
    ASSERT_TRUE(theirs->save(&error)) << error.localizedDescription;

    makeShared(server_);
    mine->setTitle("My title");
    EXPECT_FALSE(mine->save(&error));
    EXPECT_EQ(error.code, VSPostgresConflictError);
    EXPECT_TRUE(mine->isEdited()); // the edit is kept, not lost
    auto row = admin().execute("SELECT TITLE FROM BUG WHERE REFERENCE_ID = 1002", {}, &error);
    EXPECT_EQ(row->value(0, 0).stringValue(), "Their title");

    // Reading the newer row keeps the local edit; saving it then succeeds and
    // logs the change from their title to mine.
    ASSERT_TRUE(mine->refresh(&error));
    EXPECT_EQ(mine->title(), "My title");
    ASSERT_TRUE(mine->save(&error)) << error.localizedDescription;
    row = admin().execute("SELECT TITLE FROM BUG WHERE REFERENCE_ID = 1002", {}, &error);
    EXPECT_EQ(row->value(0, 0).stringValue(), "My title");
}

TEST_F(MendrickBugs, ASaveTheServerRefusesReportsFailureAndKeepsEverything)
{
    auto bug = server_->bugNumber(1003);
    size_t rowsBefore = logRows(admin(), bug->oid());
    bug->setTitle(std::string(300, 't')); // longer than the column
    bug->addUnsavedNoteWithString("A note that must not be half saved");
    Error error;
    EXPECT_FALSE(bug->save(&error));
    EXPECT_EQ(error.code, VSPostgresStatementError);
    EXPECT_TRUE(bug->isEdited());
    EXPECT_TRUE(bug->hasUnsavedNotes());
    EXPECT_EQ(logRows(admin(), bug->oid()), rowsBefore);
    auto notes = admin().execute("SELECT COUNT(*) FROM REPORT WHERE OID_BUG = $1", {bug->oid()}, &error);
    EXPECT_EQ(notes->value(0, 0).integerValue(), 2);
}

TEST_F(MendrickBugs, AnAttachmentLargerThanTheLimitIsNotRead)
{
    Error error;
    auto big = admin().execute("SELECT OID FROM ATTACHMENT LIMIT 1", {}, &error);
    ASSERT_TRUE(big && big->rowCount() == 1);
    // A row claiming more than the limit: the bytes are never fetched.
    ASSERT_TRUE(admin().execute("UPDATE ATTACHMENT SET ZIP_DATA = decode(repeat('00', 1024), 'hex') || "
                                "ZIP_DATA WHERE OID = $1",
                                {big->value(0, 0)}, &error));
    auto attachment = make<MDKAttachment>();
    attachment->loadServerStateUsingBlock([&] { attachment->setOid(big->value(0, 0)); });
    server_->setMaximumAttachmentBytes(1024);
    EXPECT_FALSE(attachment->beginDownload(&error));
    EXPECT_NE(error.localizedDescription.find("too large"), std::string::npos) << error.localizedDescription;
    EXPECT_EQ(attachment->downloadState(), 0);
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

TEST_F(MendrickBugs, BatchedNoteFetchesServeLateRequestsInTheNextBatch)
{
    auto bug = server_->bugNumber(1001);
    auto noNotes = make<MDKBug>();  // never saved: nothing can be filed under it
    std::vector<std::string> calls;
    int firstFound = 0, secondFound = 0;
    server_->performBatchedFetches([&] {
        server_->fetchNotesForBug(*bug, [&](MDKNote&) {
            if (firstFound++ == 0)
                server_->fetchNotesForBug(*bug, [&](MDKNote&) { ++secondFound; calls.push_back("late found"); },
                                          [&] { calls.push_back("late completed"); });
        }, [&] { calls.push_back("first completed"); });
        server_->fetchNotesForBug(*bug, nullptr, [&] { calls.push_back("twin completed"); });
        server_->fetchNotesForBug(*noNotes, [&](MDKNote&) { calls.push_back("found for a bug without notes"); },
                                  [&] { calls.push_back("empty completed"); });
    });
    EXPECT_EQ(firstFound, 2);
    EXPECT_EQ(secondFound, 2) << "the late request gets every note of the bug";
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "first completed");
    EXPECT_EQ(calls[1], "twin completed");
    EXPECT_EQ(calls[2], "empty completed");
    EXPECT_EQ(calls[3], "late found") << "served by the next batch, after the running one completed";
    EXPECT_EQ(calls[5], "late completed");
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

size_t noteRows(VSPostgresConnection& c, const Value& bugOid)
{
    Error error;
    auto r = c.execute("SELECT COUNT(*) FROM REPORT WHERE OID_BUG = $1", {bugOid}, &error);
    return r ? size_t(r->value(0, 0).integerValue()) : 0;
}

TEST_F(MendrickBugs, MergingMovesNotesAndVotesAndDiscardingUndoesIt)
{
    auto into = server_->bugNumber(1003), merged = server_->bugNumber(1004);
    ASSERT_TRUE(into->canAcceptMerge() && merged->canMerge());
    const int votesInto = into->votes(), votesMerged = merged->votes();
    const std::string statusMerged = merged->status()->name();
    const size_t notesInto = noteRows(admin(), into->oid()), notesMerged = noteRows(admin(), merged->oid());
    ASSERT_GT(notesMerged, 0u);

    into->mergeBug(merged);
    EXPECT_EQ(merged->status()->name(), "Superseded");
    EXPECT_TRUE(merged->isClosed());
    EXPECT_EQ(merged->mergeDestination().get(), into.get());
    EXPECT_FALSE(merged->areBugFieldsEditable());
    EXPECT_FALSE(into->canMerge()) << "a bug something is merged into cannot itself be merged";
    EXPECT_EQ(into->votes(), votesInto + votesMerged);
    EXPECT_EQ(into->unsavedNotes().size(), notesMerged + 1);
    EXPECT_EQ(merged->unsavedNotes().size(), 1u);
    EXPECT_NE(merged->unsavedNotes().front()->text().find("superseded by"), std::string::npos);

    merged->discardChanges();
    EXPECT_EQ(merged->status()->name(), statusMerged);
    EXPECT_FALSE(merged->mergeDestination());
    EXPECT_TRUE(into->unsavedNotes().empty());
    EXPECT_EQ(into->votes(), votesInto) << "the votes the merged bug brought leave with it";

    into->mergeBug(merged);
    Error error;
    ASSERT_TRUE(server_->synchronouslySaveObjects({into, merged}, [&](const Error& e) { error = e; }))
        << error.description();
    EXPECT_EQ(noteRows(admin(), into->oid()), notesInto + notesMerged + 1);
    EXPECT_EQ(noteRows(admin(), merged->oid()), 1u);
    EXPECT_FALSE(merged->mergeDestination());
    EXPECT_TRUE(merged->isClosed());
}

} // namespace
} // namespace zk::testing
