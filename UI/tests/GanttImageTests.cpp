// The Gantt rows of the bundled example plan, rendered offscreen and
// compared with the reference images kept beside the tests. A run with
// ZK_UPDATE_REFERENCE_IMAGES=1 writes the references instead; a failing
// comparison writes the rendering and a difference image into the build
// folder and names them.
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "UI/ZKStaticGanttChart.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace zk::test {
namespace {

// A colour channel may differ by this much (anti-aliasing of text).
constexpr int channelTolerance = 48;
// Pixels beyond the tolerance allowed, per thousand.
constexpr double differingPerMille = 2;

std::string outputFolder()
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "zarvik-ui-images";
    std::filesystem::create_directories(folder);
    return folder.string();
}

int channelDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return worst;
}

void compareWithReference(const Image& image, const std::string& name)
{
    std::string reference = std::string(ZK_TEST_DATA_DIR) + "/" + name;
    if (std::getenv("ZK_UPDATE_REFERENCE_IMAGES")) {
        ASSERT_TRUE(image.writePNG(reference));
        return;
    }
    Ref<Image> expected = Image::readPNG(reference, image.scale());
    ASSERT_NE(expected, nullptr) << "no reference image " << reference;
    ASSERT_EQ(expected->pixelWidth(), image.pixelWidth());
    ASSERT_EQ(expected->pixelHeight(), image.pixelHeight());
    int w = image.pixelWidth(), h = image.pixelHeight();
    size_t differing = 0;
    auto diff = std::make_unique<BitmapContext>(Size{static_cast<double>(w), static_cast<double>(h)}, 1);
    diff->setFillColor({1, 1, 1, 1});
    diff->fillRect({0, 0, static_cast<double>(w), static_cast<double>(h)});
    diff->setFillColor({1, 0, 0, 1});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (channelDifference(image.pixel(x, y), expected->pixel(x, y)) > channelTolerance) {
                ++differing;
                diff->fillRect({static_cast<double>(x), static_cast<double>(y), 1, 1});
            }
    double perMille = 1000.0 * static_cast<double>(differing) / (static_cast<double>(w) * h);
    if (perMille > differingPerMille) {
        std::string base = outputFolder() + "/" + name;
        image.writePNG(base + ".actual.png");
        diff->makeImage()->writePNG(base + ".difference.png");
        ADD_FAILURE() << name << ": " << differing << " pixels differ; see " << base << ".actual.png and .difference.png";
    }
}

class GanttImageTest : public ::testing::TestWithParam<double> {};

TEST_P(GanttImageTest, ExamplePlanRowsMatchTheReference)
{
    double scale = GetParam();
    ExamplePlan plan;
    auto chart = make<ZKStaticGanttChart>(Ref<ZKScenario>(&plan.scenario()), 3600.0);
    chart->setBackingScale(scale);
    Size size = chart->contentSize();
    chart->setVisibleRect({0, 0, size.width, size.height});
    Ref<Image> image = chart->renderToImage({0, 0, size.width, size.height}, scale);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), static_cast<int>(size.width * scale));
    compareWithReference(*image, "example-gantt@" + std::to_string(static_cast<int>(scale)) + "x.png");
}

// A baseline saved before the cabling took two more days: from "Install
// cabling" on, the rows show the baseline's grey bar ahead of the actual
// bar; where the two agree the actual bar covers it.
TEST_P(GanttImageTest, ExamplePlanBesideItsBaseline)
{
    double scale = GetParam();
    ExamplePlan plan;
    Ref<ZKScenario> baseline = plan.saveBaseline("Baseline");
    ASSERT_NE(baseline, nullptr);
    Ref<ZKTask> cabling = plan.taskNamed("Install cabling");
    ASSERT_NE(cabling, nullptr);
    Ref<ZKTask> planned = baseline->taskWithIdentifier(cabling->objectId());
    ASSERT_NE(planned, nullptr);
    plan.edit([&] { cabling->setEffort(cabling->effort() + 16 * 3600.0); });
    ASSERT_GT(cabling->endDate()->compare(*planned->endDate()), 0);

    auto chart = make<ZKStaticGanttChart>(Ref<ZKScenario>(&plan.scenario()), 3600.0);
    chart->setComparisonScenario(baseline);
    chart->setBackingScale(scale);
    Size size = chart->contentSize();
    chart->setVisibleRect({0, 0, size.width, size.height});
    Ref<Image> image = chart->renderToImage({0, 0, size.width, size.height}, scale);
    ASSERT_NE(image, nullptr);
    compareWithReference(*image, "example-baseline@" + std::to_string(static_cast<int>(scale)) + "x.png");
}

INSTANTIATE_TEST_SUITE_P(Scales, GanttImageTest, ::testing::Values(1.0, 2.0));

TEST(GanttPDF, LabelsComeOutAsText)
{
    ExamplePlan plan;
    auto chart = make<ZKStaticGanttChart>(Ref<ZKScenario>(&plan.scenario()), 3600.0);
    chart->setBackingScale(1);
    Size size = chart->contentSize();
    chart->setVisibleRect({0, 0, size.width, size.height});
    std::string pdf = outputFolder() + "/example-gantt.pdf";
    ASSERT_TRUE(chart->renderToPDF({0, 0, size.width, size.height}, pdf));
    std::string command = "pdftotext -layout '" + pdf + "' -";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get()))
        text.append(buffer, n);
    // The fonts' ligatures come back as their own characters.
    for (auto [ligature, letters] : {std::pair{"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x83", "ffi"}})
        for (size_t at; (at = text.find(ligature)) != std::string::npos;)
            text.replace(at, 3, letters);
    for (const char* label : {"Planning", "Paint and refurbish", "Move coordination", "4 Jan 2027"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    // Every row's label is there.
    for (const Ref<ZKTask>& task : chart->rows())
        EXPECT_NE(text.find(task->title()), std::string::npos) << task->title();

    // The page, rasterized at one pixel per point, shows what the bitmap
    // shows; text and edges are smoothed differently, so a few percent of
    // the pixels may differ.
    std::string raster = outputFolder() + "/example-gantt-pdf";
    ASSERT_EQ(std::system(("pdftoppm -png -r 72 -singlefile '" + pdf + "' '" + raster + "'").c_str()), 0);
    Ref<Image> page = Image::readPNG(raster + ".png", 1);
    ASSERT_NE(page, nullptr);
    Ref<Image> bitmap = chart->renderToImage({0, 0, size.width, size.height}, 1);
    int w = std::min(page->pixelWidth(), bitmap->pixelWidth()), h = std::min(page->pixelHeight(), bitmap->pixelHeight());
    EXPECT_LE(std::abs(page->pixelWidth() - bitmap->pixelWidth()), 1);
    EXPECT_LE(std::abs(page->pixelHeight() - bitmap->pixelHeight()), 1);
    size_t differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += channelDifference(page->pixel(x, y), bitmap->pixel(x, y)) > 96;
    EXPECT_LT(static_cast<double>(differing) / (static_cast<double>(w) * h), 0.03)
        << differing << " pixels differ between " << raster << ".png and the bitmap";
}

TEST(GanttScrolling, OneRowDownBuildsOneRow)
{
    ExamplePlan plan;
    auto chart = make<ZKStaticGanttChart>(Ref<ZKScenario>(&plan.scenario()), 3600.0);
    double rowHeight = ZKStaticGanttChart::rowHeight;
    Rect view{0, ZKStaticGanttChart::headerHeight + 5 * rowHeight, 800, 10 * rowHeight};
    chart->setVisibleRect(view);
    size_t built = chart->cellsBuilt();
    EXPECT_EQ(built, 10u);
    chart->setVisibleRect(view.offsetBy(0, rowHeight));
    EXPECT_EQ(chart->cellsBuilt(), built + 1);
    EXPECT_EQ(chart->cellForRow(5), nullptr);
    EXPECT_NE(chart->cellForRow(15), nullptr);
}

TEST(GanttLines, OneLinePerLinkBetweenRowsInView)
{
    ExamplePlan plan;
    auto chart = make<ZKStaticGanttChart>(Ref<ZKScenario>(&plan.scenario()), 3600.0);
    std::map<const ZKTask*, size_t> rowOf;
    for (size_t row = 0; row < chart->rows().size(); ++row)
        rowOf[chart->rows()[row].get()] = row;
    auto linksWithin = [&](size_t first, size_t end) {
        size_t count = 0;
        for (size_t row = first; row < end; ++row)
            for (const Ref<ZKDependency>& link : chart->rows()[row]->dependents()) {
                auto at = rowOf.find(link->dependent().get());
                count += at != rowOf.end() && at->second >= first && at->second < end;
            }
        return count;
    };
    Size size = chart->contentSize();
    chart->setVisibleRect({0, 0, size.width, size.height});
    EXPECT_GE(chart->lineCount(), 8u);
    EXPECT_EQ(chart->lineCount(), linksWithin(0, chart->rows().size()));
    // Rows leaving the view take their lines along.
    double rowHeight = ZKStaticGanttChart::rowHeight;
    chart->setVisibleRect({0, ZKStaticGanttChart::headerHeight + 8 * rowHeight, size.width, 10 * rowHeight});
    EXPECT_EQ(chart->lineCount(), linksWithin(8, 18));
}

} // namespace
} // namespace zk::test
