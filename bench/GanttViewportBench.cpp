// One viewport (1920 × 1080 points) of the Gantt chart of a plan of 10,000
// tasks (one group per hundred, each group's tasks a chain of
// finish-to-start links of one to five days): building the layers of the
// rows in view, rendering one frame of them, and scrolling by one row;
// beside painting the same header, weekends, row bands, bars, labels and
// dependency lines straight onto a QImage with QPainter, the floor the
// layers are measured against.
//
//   gantt_viewport_bench [TASKS]
//
// Each figure is the median of 15 runs in CPU time of the benchmark's
// thread, so that a shared machine's load stretches the figures less; the
// frame and the floor are measured in alternation, under the same load.

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Graphics/GuiEnvironment.h"
#include "Platform/Graphics/Image.h"
#include "UI/ZKStaticGanttChart.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <unordered_map>

using namespace zk;

namespace {

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

class BenchDocument : public ZKDocumentProtocol {
public:
    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo.get(); }
    void setShowHeadingNumbers(bool) override {}
    void resourceLoadSubscriptionFlagDidChange() override {}

    Ref<UndoManager> undo = make<UndoManager>();
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double timedOnce(const std::function<void()>& work)
{
    double start = threadMilliseconds();
    work();
    return threadMilliseconds() - start;
}

double timed(int runs, const std::function<void()>& before, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        times.push_back(timedOnce(work));
    }
    return median(times);
}

using RowIndex = std::unordered_map<const ZKTask*, size_t>;

// The floor: the rows in view painted directly, as the layers show them.
void paintDirectly(QImage& image, ZKStaticGanttChart& chart, const RowIndex& rowOfTask, const Rect& view)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), Qt::white);
    painter.translate(-view.minX(), -view.minY());
    // The header and the weekends: a day letter per day, a label per week.
    const double header = ZKStaticGanttChart::headerHeight;
    const double dayWidth = 24;
    QFont small("DejaVu Sans"), bold("DejaVu Sans");
    small.setPixelSize(9);
    bold.setPixelSize(10);
    bold.setBold(true);
    painter.fillRect(QRectF(view.minX(), 0, view.width(), header), QColor(242, 242, 245));
    painter.setPen(QColor(204, 204, 209));
    painter.drawLine(QPointF(view.minX(), header / 2), QPointF(view.maxX(), header / 2));
    painter.drawLine(QPointF(view.minX(), header - 0.5), QPointF(view.maxX(), header - 0.5));
    static const char* const letters[] = {"M", "T", "W", "T", "F", "S", "S"};
    for (int day = static_cast<int>(view.minX() / dayWidth); day * dayWidth < view.maxX(); ++day) {
        double x = day * dayWidth;
        if (day % 7 >= 5)
            painter.fillRect(QRectF(x, header, dayWidth, view.maxY() - header), QColor(242, 242, 242));
        painter.setPen(QColor(204, 204, 209));
        painter.drawLine(QPointF(x + 0.5, header / 2), QPointF(x + 0.5, header));
        painter.setPen(QColor(64, 64, 71));
        painter.setFont(small);
        painter.drawText(QRectF(x, header / 2 + 3, dayWidth, header / 2 - 3), Qt::AlignHCenter, letters[day % 7]);
        if (day % 7 == 0) {
            painter.setFont(bold);
            painter.drawText(QPointF(x + 4, 14), QString("Week %1").arg(day / 7 + 1));
        }
    }
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    painter.setFont(font);
    const double rowHeight = ZKStaticGanttChart::rowHeight;
    size_t first = static_cast<size_t>(std::max(0.0, view.minY() - ZKStaticGanttChart::headerHeight) / rowHeight);
    size_t end = std::min(chart.rows().size(), first + static_cast<size_t>(std::ceil(view.height() / rowHeight)) + 1);
    for (size_t row = first; row < end; ++row) {
        const ZKTask& task = *chart.rows()[row];
        double y = ZKStaticGanttChart::headerHeight + rowHeight * static_cast<double>(row);
        if (row % 2)
            painter.fillRect(QRectF(view.minX(), y, view.width(), rowHeight), QColor(51, 76, 128, 9));
        double x0 = std::floor(chart.xPositionForDate(*task.startDate())) + 0.5;
        double x1 = std::ceil(chart.xPositionForDate(*task.endDate())) + 1.5;
        QRectF bar(x0, y + 3.5, std::max(7.0, x1 - x0), 15);
        QPainterPath path;
        path.addRoundedRect(bar, 3, 3);
        painter.fillPath(path, QColor(120, 160, 230));
        painter.strokePath(path, QPen(QColor(80, 110, 170), 1));
        painter.setPen(QColor(25, 25, 25));
        painter.drawText(QPointF(bar.right() + 10, y + 15), QString::fromStdString(task.title()));
    }
    // Finish-to-start lines between rows in view: down from the
    // prerequisite's end, across to the dependent's start, with an arrow.
    painter.setPen(QPen(QColor(153, 153, 153), 1));
    for (size_t row = first; row < end; ++row)
        for (const Ref<ZKDependency>& link : chart.rows()[row]->dependents()) {
            Ref<ZKTask> dependent = link->dependent();
            auto at = dependent ? rowOfTask.find(dependent.get()) : rowOfTask.end();
            if (at == rowOfTask.end() || at->second < first || at->second >= end)
                continue;
            double x0 = std::ceil(chart.xPositionForDate(*chart.rows()[row]->endDate())) + 0.5;
            double x1 = std::floor(chart.xPositionForDate(*dependent->startDate())) + 0.5;
            double y0 = ZKStaticGanttChart::headerHeight + rowHeight * (static_cast<double>(row) + 0.5);
            double y1 = ZKStaticGanttChart::headerHeight + rowHeight * static_cast<double>(at->second) + 3;
            QPainterPath line(QPointF(x0, y0));
            line.lineTo(x0 + 6, y0);
            line.lineTo(x0 + 6, y0 + rowHeight / 2);
            line.lineTo(x1 + 3, y0 + rowHeight / 2);
            line.lineTo(x1 + 3, y1);
            painter.drawPath(line);
            QPainterPath arrow(QPointF(x1 - 1, y1 - 5));
            arrow.lineTo(x1 + 7, y1 - 5);
            arrow.lineTo(x1 + 3, y1);
            arrow.closeSubpath();
            painter.fillPath(arrow, QColor(153, 153, 153));
        }
}

} // namespace

int main(int argc, char** argv)
{
    const int taskCount = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    ensureGuiEnvironment();
    BenchDocument document;
    document.undo->setGroupsByEvent(false);
    document.undo->disableUndoRegistration();
    Ref<ZKProject> project = make<ZKProject>(&document);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());

    auto buildStart = Clock::now();
    Ref<ZKTask> group, previous;
    for (int i = 0; i < taskCount; ++i) {
        if (i % 100 == 0) {
            group = scenario->newTaskOfType(ZKTask::StandardTask);
            group->setTitle("Phase " + std::to_string(i / 100 + 1));
            scenario->rootTask()->insertObject(group, scenario->rootTask()->countOfChildren());
            previous = nullptr;
            ++i;
        }
        Ref<ZKTask> task = scenario->newTaskOfType(ZKTask::StandardTask);
        task->setTitle("Work package " + std::to_string(i));
        task->setDuration(8 * 3600.0 * (1 + (i * 7) % 5));
        group->insertObject(task, group->countOfChildren());
        if (previous)
            ZKDependency::dependencyWithPrerequisite(previous, task, ZKDependency::FinishToStart);
        previous = task;
    }
    RunLoop::main().runUntilIdle();
    std::printf("Plan of %d tasks built and scheduled in %.1f s\n", taskCount, millisecondsSince(buildStart) / 1000);

    const int runs = 15;
    const Rect view{0, 0, 1920, 1080};
    Ref<ZKStaticGanttChart> chart;
    double setup = timed(5, [] {}, [&] { chart = make<ZKStaticGanttChart>(scenario, 3600.0); });
    std::printf("chart over the plan (rows listed, header): %.2f ms\n", setup);

    // Building the rows in view on a fresh chart each time.
    double build = timed(runs, [&] { chart = make<ZKStaticGanttChart>(scenario, 3600.0); }, [&] { chart->setVisibleRect(view); });
    size_t rowsInView = chart->cellsBuilt();
    std::printf("build the layers of the %zu rows in view: %.2f ms (%.3f ms a row)\n", rowsInView, build,
                build / static_cast<double>(rowsInView));

    Ref<Image> frame;
    RowIndex rowOfTask;
    for (size_t row = 0; row < chart->rows().size(); ++row)
        rowOfTask.emplace(chart->rows()[row].get(), row);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames, floors, wallFrames, wallFloors;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        frames.push_back(timedOnce([&] { frame = chart->renderToImage(view, 1); }));
        wallFrames.push_back(millisecondsSince(start));
        start = Clock::now();
        floors.push_back(timedOnce([&] { paintDirectly(image, *chart, rowOfTask, view); }));
        wallFloors.push_back(millisecondsSince(start));
    }
    double render = median(frames), floor = median(floors);
    std::printf("render one frame (%dx%d pixels): %.2f ms\n", frame->pixelWidth(), frame->pixelHeight(), render);
    std::printf("dependency lines in view: %zu\n", chart->lineCount());
    std::printf("floor, the same rows painted with QPainter: %.2f ms\n", floor);
    std::printf("frame / floor: %.2f; build and frame / floor: %.2f\n", render / floor, (build + render) / floor);
    // Elapsed time also counts the painter's helper threads, and the load.
    std::printf("elapsed: frame %.2f ms, floor %.2f ms, frame / floor %.2f\n", median(wallFrames), median(wallFloors),
                median(wallFrames) / median(wallFloors));

    // Scrolling down by one row at a time.
    Rect scrolled = view;
    size_t before = chart->cellsBuilt();
    double scroll = timed(runs, [] {}, [&] {
        scrolled = scrolled.offsetBy(0, ZKStaticGanttChart::rowHeight);
        chart->setVisibleRect(scrolled);
    });
    std::printf("scroll by one row: %.3f ms, %.2f rows built a scroll\n", scroll,
                static_cast<double>(chart->cellsBuilt() - before) / runs);
    return 0;
}
