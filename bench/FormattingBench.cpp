// Formatting the columns a user reads of a plan of 10,000 tasks: every start
// and end date, duration, cost and dependency list, through the plan's own
// formatters; one HTML report of the plan through the templater; and, as the
// floor, ICU formatting the same dates and numbers directly with formatters
// made once (what the plan's formatters cannot do faster than).
//
// Run in a Release build; the locale is pinned to en_US and the time zone to
// UTC so that the figures compare across machines.

#include "Model/Formatting/ZKCostFormatter.h"
#include "Model/Formatting/ZKDateFormatter.h"
#include "Model/Formatting/ZKDependencyFormatter.h"
#include "Model/Formatting/ZKHTMLTemplater.h"
#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <benchmark/benchmark.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

using namespace zk;

namespace {

class BenchDocument : public ZKDocumentProtocol {
public:
    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo.get(); }
    Ref<UndoManager> undo = make<UndoManager>();
};

constexpr int taskCount = 10000;

// 10,000 tasks in groups of 20, each task after the one before it in its
// group (every third with a lag), with a cost each.
struct Plan {
    Plan()
    {
        icu::Locale::setDefault(icu::Locale("en_US"), status_);
        Calendar::setCachedCalendarTimeZone("UTC");
        project = make<ZKProject>(&document);
        scenario = make<ZKScenario>();
        scenario->setIsActualScenario(true);
        document.undo->beginUndoGrouping();
        project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
        scenario->setProject(project.get());
        project->setSelectedCurrency(ZKCurrency::currencyForCurrentLocale());
        Ref<ZKTask> group;
        Ref<ZKTask> previous;
        for (int i = 0; i < taskCount; ++i) {
            if (i % 20 == 0) {
                group = scenario->newTaskOfType(ZKTask::StandardTask);
                group->setTitle("Stage " + std::to_string(i / 20 + 1));
                scenario->rootTask()->insertObject(group, scenario->rootTask()->countOfChildren());
                previous = nullptr;
            }
            Ref<ZKTask> task = scenario->newTaskOfType(ZKTask::StandardTask);
            task->setTitle("Task <" + std::to_string(i) + "> & co");
            task->setDuration(3600.0 * (1 + i % 40));
            task->setStaticCost(125.5 * (i % 17));
            group->insertObject(task, group->countOfChildren());
            if (previous)
                ZKDependency::dependencyWithPrerequisite(previous, task, ZKDependency::FinishToStart);
            previous = task;
            tasks.push_back(task);
        }
        document.undo->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        document.undo->removeAllActions();
    }
    ~Plan() { project->invalidate(); }

    UErrorCode status_ = U_ZERO_ERROR;
    BenchDocument document;
    Ref<ZKProject> project;
    Ref<ZKScenario> scenario;
    std::vector<Ref<ZKTask>> tasks;
};

Plan& plan()
{
    static Plan* shared = new Plan();
    return *shared;
}

void BM_PlanColumns(benchmark::State& state)
{
    Plan& p = plan();
    ZKDateFormatter& dates = sharedDateFormatterForScenario(*p.scenario);
    const VFTimeSpanFormatter& durations = p.project->sharedDurationFormatter();
    ZKCostFormatter& costs = p.project->selectedCurrency()->displayFormatter();
    ZKDependenciesFormatter dependencies(p.scenario.get());
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Ref<ZKTask>& task : p.tasks) {
            bytes += dates.stringForDate(task->startDate()->nsDate()).size();
            bytes += dates.stringForDate(task->endDate()->nsDate()).size();
            bytes += durations.stringForObjectValue(Value(task->duration())).size();
            bytes += costs.stringForObjectValue(task->totalCost()).size();
            bytes += dependencies.stringForDependencies(task->prerequisites()).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * taskCount * 5);
}
BENCHMARK(BM_PlanColumns)->Unit(benchmark::kMillisecond);

// The same values through ICU's formatters, made once: the floor.
void BM_ICUFloor(benchmark::State& state)
{
    Plan& p = plan();
    struct Row {
        UDate start, end;
        double hours, cost;
        std::vector<int64_t> prerequisites;
    };
    std::vector<Row> rows;
    for (const Ref<ZKTask>& task : p.tasks) {
        Row row{task->startDate()->nsDate().unixTime() * 1000.0,
                task->endDate()->nsDate().unixTime() * 1000.0, task->duration() / 3600.0,
                task->totalCost(), {}};
        for (const Ref<ZKDependency>& link : task->prerequisites())
            row.prerequisites.push_back(link->prerequisite()->objectId());
        rows.push_back(std::move(row));
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> date(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, icu::Locale("en_US")));
    date->setTimeZone(*icu::TimeZone::getGMT());
    std::unique_ptr<icu::NumberFormat> number(icu::NumberFormat::createInstance(icu::Locale("en_US"), status));
    std::unique_ptr<icu::NumberFormat> currency(
        icu::NumberFormat::createCurrencyInstance(icu::Locale("en_US"), status));
    size_t bytes = 0;
    std::string text;
    icu::UnicodeString out;
    for (auto _ : state) {
        for (const Row& row : rows) {
            text.clear();
            date->format(row.start, out.remove()).toUTF8String(text);
            date->format(row.end, out.remove()).toUTF8String(text);
            number->format(row.hours, out.remove()).toUTF8String(text);
            text += "h";
            currency->format(row.cost, out.remove()).toUTF8String(text);
            for (int64_t id : row.prerequisites) {
                number->format(int32_t(id), out.remove()).toUTF8String(text);
                text += "FS";
            }
            bytes += text.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * taskCount * 5);
}
BENCHMARK(BM_ICUFloor)->Unit(benchmark::kMillisecond);

// One HTML report of the plan: a row per task with its dates, duration,
// completion, dependencies and cost, as the standard report template has.
void BM_HTMLReport(benchmark::State& state)
{
    Plan& p = plan();
    const char* folder = std::getenv("ZK_HTML_TEMPLATE");
    std::string text;
    if (folder) {
        std::ifstream in(std::string(folder) + "/index.html");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (text.empty())
        text = "<h1>{@Project Title@}</h1><table>{@Tasks@}<tr><td>{@WBS Number@}</td><td>{@Title@}</td>"
               "<td>{@Start@}</td><td>{@End@}</td><td>{@Duration@}</td><td>{@%Done@}</td>"
               "<td>{@Dependencies@}</td><td>{@Total Cost@}</td></tr>{@/Tasks@}</table>";
    size_t bytes = 0;
    for (auto _ : state) {
        Ref<ZKHTMLTemplater> templater = make<ZKHTMLTemplater>();
        templater->setTemplate(text);
        templater->setActualScenario(p.scenario);
        bytes += templater->resultingHTML().size();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["bytes"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_HTMLReport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
