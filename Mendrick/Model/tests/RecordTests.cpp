// Record-level behaviour that needs no database: value texts, archives in
// columns, change-log grouping, milestone names, estimates.
#include "Mendrick/Model/MDKAttachment.h"
#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKChangeLogEntry.h"
#include "Mendrick/Model/MDKKeyedArchive.h"
#include "Mendrick/Model/MDKOpenStepPropertyList.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <gtest/gtest.h>
#include <random>

namespace zk {
namespace {

TEST(MendrickValues, TimestampTextsRoundTripToTheMicrosecond)
{
    for (double seconds : {0.0, 819.123456, 851234567.000001, -3.5, 1e9 + 0.999999}) {
        SystemDate date(seconds);
        auto back = VSDateFromTimestampText(VSTimestampText(date));
        ASSERT_TRUE(back) << VSTimestampText(date);
        EXPECT_EQ(VSTimestampText(*back), VSTimestampText(date));
        EXPECT_NEAR(back->timeIntervalSinceReferenceDate, seconds, 1e-6);
    }
    EXPECT_EQ(VSDateFromTimestampText("2001-01-01 01:00:00+01")->timeIntervalSinceReferenceDate, 0);
    for (const char* bad : {"", "2001-13-01", "2001-01-01 25:00", "2001-01-01 00:00:00 junk"})
        EXPECT_FALSE(VSDateFromTimestampText(bad)) << bad;
}

TEST(MendrickValues, PlaceholderListsAndLikePatterns)
{
    EXPECT_EQ(VSListOfPlaceholders(2, 3), "$2, $3, $4");
    EXPECT_EQ(VSListOfPlaceholders(1, 0), "");
    EXPECT_EQ(VSQuoteSubstringForLike("50%_a\\b"), "%50\\%\\_a\\\\b%");
    EXPECT_TRUE(VSOidsEqual(Value(), Value(Data{})));
    EXPECT_FALSE(VSOidsEqual(Value(Data{1}), Value()));
}

TEST(MendrickArchives, OpenStepTextsReadBackAndBadTextsAreRefused)
{
    ValueDictionary terms{{"closed", Value(ValueArray{Value("0")})},
                          {"milestone", Value(ValueArray{Value(Data{0xab, 0x01})})},
                          {"titleSearch", Value("say \"hi\" \\ there")}};
    auto back = MDKOpenStepPropertyList::read(MDKOpenStepPropertyList::write(Value(terms)), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value(terms));
    auto bare = MDKOpenStepPropertyList::read("{ closed = (0); name = abc; /* c */ list = (a, b,); }", nullptr);
    ASSERT_TRUE(bare);
    EXPECT_EQ((*bare)["list"].arrayValue().size(), 2u);
    for (const std::string& bad : std::vector<std::string>{"{", "{ a = ; }", "(a b)", "\"open", "<zz>", "{ a = b }", "a b", std::string(100, '(')}) {
        Error error;
        EXPECT_FALSE(MDKOpenStepPropertyList::read(bad, &error)) << bad;
        EXPECT_FALSE(error.localizedDescription.empty());
    }
}

TEST(MendrickArchives, KeyedArchivesRoundTripAndMalformedOnesAreRefused)
{
    ValueDictionary root{{"childItems", Value(ValueArray{Value(Data{1, 2, 3}), Value(Data{4})})},
                         {"bugLimit", Value(10)},
                         {"bugSortDescriptors", Value(ValueArray{Value(ValueDictionary{{"NSKey", Value("title")}, {"NSAscending", Value(false)}})})}};
    Data data = MDKKeyedArchive::archivedDataWithRootDictionary(root);
    auto back = MDKKeyedArchive::unarchiveRootDictionary(data, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(Value(*back), Value(root));

    // Flipped bytes and random data never crash and never answer garbage
    // silently: either an error or a dictionary.
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        Data mutated = data;
        for (int k = 0; k < 4; ++k)
            mutated[random() % mutated.size()] = uint8_t(random());
        Error error;
        auto result = MDKKeyedArchive::unarchiveRootDictionary(mutated, &error);
        EXPECT_TRUE(result || error.isSet());
    }
    Error error;
    EXPECT_FALSE(MDKKeyedArchive::unarchiveRootDictionary(Data(MDKKeyedArchive::maximumBytes + 1, 0), &error));
    // An object referring to itself, and a reference outside the table.
    auto uid = [](int n) { return Value(ValueDictionary{{"CF$UID", Value(n)}}); };
    ValueDictionary cyclic{{"$archiver", Value("NSKeyedArchiver")}, {"$top", Value(ValueDictionary{{"root", uid(1)}})},
                           {"$objects", Value(ValueArray{Value("$null"),
                                                         Value(ValueDictionary{{"NS.objects", Value(ValueArray{uid(1)})}, {"$class", uid(2)}}),
                                                         Value(ValueDictionary{{"$classname", Value("NSArray")}})})}};
    EXPECT_FALSE(MDKKeyedArchive::unarchiveRootDictionary(propertyListData(Value(cyclic), PropertyListFormat::Binary), &error));
    ValueDictionary outside = cyclic;
    outside["$top"] = Value(ValueDictionary{{"root", uid(99)}});
    EXPECT_FALSE(MDKKeyedArchive::unarchiveRootDictionary(propertyListData(Value(outside), PropertyListFormat::Binary), &error));
}

TEST(MendrickEvents, ChangesOfOneBugWithin120SecondsOfTheFirstAreGrouped)
{
    auto change = [](double seconds, Value bug = Value(Data{1})) {
        auto entry = make<MDKChangeLogEntry>();
        entry->setBugOid(bug);
        entry->setDate(SystemDate(seconds));
        return entry;
    };
    std::vector<Ref<MDKChangeLogEntry>> entries{change(0), change(60), change(119), change(121), change(125, Value())};
    std::vector<MDKEvent*> events;
    for (auto& e : entries)
        events.push_back(e.get());
    auto items = MDKCoalescedEvent::coalescedEventsFromEvents(events);
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(items[0].group);
    EXPECT_EQ(items[0].group->events().size(), 3u);
    EXPECT_EQ(items[1].event, entries[3].get()); // a group of one is the bare event
    EXPECT_EQ(items[2].event, entries[4].get()); // no bug: never merged
}

TEST(MendrickRecords, MilestoneMarkerInTheStoredName)
{
    auto m = make<MDKMilestone>();
    m->setAnnotatedName("TARGET: Beta");
    EXPECT_TRUE(m->isMilestone());
    EXPECT_EQ(m->name(), "Beta");
    m->setAnnotatedName("Target: Beta");
    EXPECT_FALSE(m->isMilestone());
    EXPECT_EQ(m->name(), "Target: Beta");
    m->setIsMilestone(true);
    EXPECT_EQ(m->annotatedName(), "TARGET: Target: Beta");
}

TEST(MendrickRecords, RemainingEstimateFollowsEstimateAndWorkDone)
{
    struct Case { std::optional<double> estimate, done, setRemaining, wantEstimate, wantDone; };
    const Case cases[] = {{10, 4, 2, 10, 8}, {10, 4, 12, 12, std::nullopt}, {10, 4, std::nullopt, 10, std::nullopt}};
    for (const auto& c : cases) {
        auto bug = make<MDKBug>(int64_t(1234));
        bug->setCurrentEstimate(c.estimate);
        bug->setWorkDone(c.done);
        bug->setRemainingEstimate(c.setRemaining);
        EXPECT_EQ(bug->currentEstimate(), c.wantEstimate);
        EXPECT_EQ(bug->workDone(), c.wantDone);
    }
    auto bug = make<MDKBug>(int64_t(42));
    bug->setCurrentEstimate(3);
    bug->setWorkDone(5);
    EXPECT_EQ(bug->remainingEstimate(), 0);
    bug->setCurrentEstimate(std::nullopt);
    EXPECT_EQ(bug->remainingEstimate(), std::nullopt);
}

} // namespace
} // namespace zk

namespace zk::testing {
namespace {

TEST(MendrickRecords, AnAttachedFolderUnpacksWithItsNestingAndTheArchivedFormReadsBack)
{
    auto folder = VFFileWrapper::directory("report.wrapper");
    folder->addRegularFile(Data{'a'}, "notes.txt");
    auto inner = VFFileWrapper::directory("logs");
    inner->addRegularFile(Data{'b'}, "notes.txt");  // the same name one level down
    folder->addFileWrapper(inner);
    auto attachment = MDKAttachment::withFileWrapper(*folder);
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->displayFilename(), "report");

    auto again = MDKAttachment::fromArchivedForm(attachment->archivedForm());
    Ref<VFFileWrapper> tree = again->fileWrapper();
    ASSERT_TRUE(tree && tree->isDirectory());
    ASSERT_TRUE(tree->fileWrapperNamed("notes.txt"));
    EXPECT_EQ(tree->fileWrapperNamed("notes.txt")->regularFileContents(), Data{'a'});
    VFFileWrapper* logs = tree->fileWrapperNamed("logs");
    ASSERT_TRUE(logs && logs->isDirectory()) << "nested folders are kept, not flattened";
    EXPECT_EQ(logs->fileWrapperNamed("notes.txt")->regularFileContents(), Data{'b'});
    EXPECT_TRUE(again->downloadCompleted());
    EXPECT_FALSE(again->isEdited()) << "archived bytes are stored state";

    auto file = make<MDKAttachment>();
    EXPECT_TRUE(file->setFileWrapper(VFFileWrapper::regularFile(Data{'c'}, "one.txt")));
    EXPECT_EQ(file->filename(), "one.txt");
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

TEST(MendrickRecords, NoteTextsAddressesAndTickets)
{
    struct Case { const char* text; bool address; };
    for (const Case& c : {Case{"tess@example.com", true}, Case{"  tess @ example . com", true},
                          Case{"t.ess@example.com", false}, Case{"tess@example", false}, Case{"@example.com", false}})
        EXPECT_EQ(MDKNote::isEmailAddress(c.text), c.address) << c.text;

    std::string name = "kept", email = "kept";
    parseFullEmailStringIntoNameAndEmail("Tess Tester <tess@example.com>", &name, &email);
    EXPECT_EQ(name, "Tess Tester ");
    EXPECT_EQ(email, "tess@example.com");
    name = email = "kept";
    parseFullEmailStringIntoNameAndEmail("<tess@example.com", &name, &email);
    EXPECT_EQ(name + email, "keptkept");

    auto note = MDKNote::emptyNote();
    note->setText("Customer wrote in.\n  Ticket: 4711  \nMore text");
    EXPECT_EQ(note->rtTicketString(), "4711");
    EXPECT_EQ(note->editNoteActionTitle(), "Edit Unsaved Note");
    EXPECT_EQ(MDKNote::dateStringForEvent(*note), "unsaved");
    EXPECT_EQ(MDKNote::interEventSeparator(), "\n\n" + std::string(40, '-') + "\n");

    auto saved = MDKNote::emptyNote();
    const SystemDate added = SystemDate::now();
    saved->loadServerStateUsingBlock([&] {
        saved->setOid(Value(VSGenerateUniqueId()));
        saved->setDateRecordAdded(added);
    });
    EXPECT_EQ(saved->editNoteActionTitle(added.dateByAddingTimeInterval(299)).rfind("Edit Note (available until ", 0), 0u);
    EXPECT_EQ(saved->editNoteActionTitle(added.dateByAddingTimeInterval(301)), "");
    EXPECT_FALSE(saved->canToggleDraft(added.dateByAddingTimeInterval(301)));
}

} // namespace
} // namespace zk::testing
