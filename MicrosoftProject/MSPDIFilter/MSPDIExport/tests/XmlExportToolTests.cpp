// The command line of XmlExportTool: its arguments, output names and exit
// status.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/XmlExportTool.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/tests/ExportTestSupport.h"

namespace zk::test {
namespace {

class XmlExportToolTest : public ExportTest {
protected:
    fs::path package()
    {
        return writePackage({{"S1", "S1.xml",
                              scenarioText("<resource id='r-1'><type>Group</type></resource>" +
                                           taskText("t-1", "<type>group</type>"))}});
    }
};

TEST_F(XmlExportToolTest, OnePackageGoesBesideItOrWhereTheOutputSays)
{
    fs::path input = package();
    EXPECT_EQ(xmlExportToolMain({"XmlExportTool", input.string()}), 0) << log_;
    EXPECT_TRUE(fs::exists(folder_ / "Plan1.xml"));
    fs::create_directories(folder_ / "into");
    EXPECT_EQ(xmlExportToolMain({"XmlExportTool", input.string(), (folder_ / "into").string()}), 0);
    EXPECT_TRUE(fs::exists(folder_ / "into" / "Plan1.xml"));
    EXPECT_EQ(xmlExportToolMain({"XmlExportTool", input.string(), (folder_ / "named.xml").string()}), 0);
    EXPECT_TRUE(fs::exists(folder_ / "named.xml"));
}

TEST_F(XmlExportToolTest, BadArgumentsFailWithTheirReason)
{
    fs::path input = package();
    fs::path file = folder_ / "file.zklx";
    std::ofstream(file) << "x";
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"XmlExportTool"}, "Too few arguments. Need at least input bundle."},
        {{"XmlExportTool", "--input-list"}, "No input list found in command line."},
        {{"XmlExportTool", "--input-list", (folder_ / "none.txt").string()}, "Input list not found"},
        {{"XmlExportTool", (folder_ / "plan.mpp").string()}, "Input file is not a valid ZKLX doc folder"},
        {{"XmlExportTool", (folder_ / "none.zklx").string()}, "Input file not found"},
        {{"XmlExportTool", file.string()}, "Input file is not a bundle (folder)"},
        {{"XmlExportTool", input.string(), (folder_ / "out.XML").string()}, "Output file extension is not 'xml'"},
    };
    for (const auto& [arguments, message] : cases) {
        log_.clear();
        EXPECT_EQ(xmlExportToolMain(arguments), 1) << message;
        EXPECT_NE(log_.find(message), std::string::npos) << log_;
    }
}

TEST_F(XmlExportToolTest, AListEndsAtTheFirstMissingPackageWithTheLastResult)
{
    fs::path input = package();
    fs::path list = folder_ / "list.txt";
    std::ofstream(list) << ":: comment\n\n" << input.string() << "\n" << (folder_ / "gone.zklx").string() << "\n";
    EXPECT_EQ(xmlExportToolMain({"XmlExportTool", "--input-list", list.string()}), 0) << log_;
    EXPECT_TRUE(fs::exists(folder_ / "Plan1.xml"));
    EXPECT_NE(log_.find("Input file not found"), std::string::npos);
    std::ofstream(list, std::ios::trunc) << ":: only a comment\n";
    EXPECT_EQ(xmlExportToolMain({"XmlExportTool", "--input-list", list.string()}), 1);
}

} // namespace
} // namespace zk::test
