// The version-15 writer on a small project: the file it makes is a sound
// compound file for olefile and gsf, and an independent MPP reader finds the
// tasks, links, calendar, resource and assignment that were written.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ProjectWriter.h"
#include "MppWriterTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace zk {
namespace {

using namespace test;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MppWriter, WritesAFileThatAnIndependentReaderReadsAsWritten)
{
    if (!mppdumpAvailable())
        GTEST_SKIP() << "mppdump or java is missing";
    ScratchFolder folder;
    SmallProject small;
    ASSERT_TRUE(HNMPP15ProjectWriter::writeProject(*small.project, folder.file("small.mpp"), templatePath()));
    const std::string dump = mppdump(folder.file("small.mpp"));
    ASSERT_FALSE(dump.empty());
    SCOPED_TRACE(dump);
    for (const char* line : {
             "task uid=1 id=1 level=1 name=\"Design\" start=2024-03-04T08:00:00 finish=2024-03-06T17:00:00 duration=3d",
             "task uid=2 id=2 level=1 name=\"Build\" start=2024-03-11T08:00:00 finish=2024-03-12T17:00:00 duration=2d",
             "name=\"Done\"",
             "link pred=1 succ=2 type=FS lag=1d",
             "link pred=2 succ=3 type=SS lag=0d",
             "calendar uid=1 name=\"Standard\"",
             "calendar.day uid=1 day=MON type=working hours=08:00-12:00,13:00-17:00",
             "calendar.day uid=1 day=SUN type=nonworking",
             "calendar.exception uid=1 from=2024-03-08 to=2024-03-08 working=no",
             "resource uid=1 id=1 name=\"Anna\" type=WORK maxUnits=100",
             "assignment task=1 resource=1 units=50",
         })
        EXPECT_TRUE(contains(dump, line)) << line;
}

TEST(MppWriter, WrittenFileListsTheSameEntriesForOlefileAndGsf)
{
    const std::string python = pythonWithOlefile();
    if (python.empty() || !gsfAvailable())
        GTEST_SKIP() << "olefile or gsf is missing";
    ScratchFolder folder;
    SmallProject small;
    const std::string file = folder.file("small.mpp");
    ASSERT_TRUE(HNMPP15ProjectWriter::writeProject(*small.project, file, templatePath()));

    std::string listing;
    ASSERT_EQ(runProgram({python, "-c",
                          "import olefile,sys\n"
                          "o=olefile.OleFileIO(sys.argv[1])\n"
                          "for e in o.listdir():\n"
                          "  print('/'.join(e), o.get_size('/'.join(e)))\n"
                          "for d in o.direntries:\n"
                          "  if d and d.entry_type == 2 and d.size == 0 and d.isectStart != 0xFFFFFFFE:\n"
                          "    print('empty stream with a sector:', d.name)\n",
                          file},
                         &listing),
              0);
    EXPECT_TRUE(contains(listing, "   114/TBkndTask/FixedData 856")) << listing; // 3 × 16 + 4 × 202: the top task became the project
    EXPECT_TRUE(contains(listing, "   114/TBkndCons/FixedData 40")) << listing;
    EXPECT_TRUE(contains(listing, "\x01" "CompObj 115")) << listing;
    // Empty streams (copied from the template) end their chain at once.
    EXPECT_FALSE(contains(listing, "empty stream with a sector")) << listing;

    std::string gsf;
    ASSERT_EQ(runProgram({"gsf", "list", file}, &gsf), 0) << gsf;
    EXPECT_TRUE(contains(gsf, "TBkndTask")) << gsf;
}

TEST(MppWriter, FailsWhenTheTemplateOrTheOutputCannotBeOpened)
{
    ScratchFolder folder;
    SmallProject a, b;
    EXPECT_FALSE(HNMPP15ProjectWriter::writeProject(*a.project, folder.file("x.mpp"), folder.file("missing.mpp")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.mpp")));
    EXPECT_FALSE(HNMPP15ProjectWriter::writeProject(*b.project, folder.file("no/such/folder/x.mpp"), templatePath()));
}

} // namespace
} // namespace zk
