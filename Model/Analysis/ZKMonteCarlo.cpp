#include "Model/Analysis/ZKMonteCarlo.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"

#include <atomic>
#include <memory>

namespace zk {

const char* const ZKMonteCarloSimulationCountKey = "MonteCarloSimulationCount";

namespace {

// What one simulated copy leaves behind: the day each milestone and the
// project finished and what each cost. The copy itself never leaves its
// worker.
struct SimulationOutcome {
    struct Milestone {
        int64_t objectId;
        int64_t dayNumber;
        double cost;
    };
    std::vector<Milestone> milestones;
    int64_t projectDayNumber = 0;
    double projectCost = 0;
    bool simulated = false;
};

// The state of one run, shared by its closures. The tables and the count
// are touched only on the serial result queue; `retired` is set on the main
// thread and read anywhere.
struct MonteCarloRun {
    uint64_t count = 0;
    uint64_t runNumber = 0;
    Ref<ZKScenarioSnapshot> snapshot;
    Ref<ZKDateTime> creationDate;
    Data seedData;
    ZKScenario::MonteCarloResultBlock block;
    Weak<ZKScenario> scenario;
    std::shared_ptr<std::atomic<bool>> retired;
    // The milestones of the plan when the run was asked for, by identifier.
    std::vector<int64_t> milestoneIds;

    // Result queue only.
    std::map<int64_t, std::map<int64_t, uint64_t>> countsByObjectId;
    std::map<int64_t, Ref<ZKMonteCarloCosts>> costsByObjectId;
    uint64_t outstanding = 0;
    uint64_t simulated = 0;
};

// Adds one simulated cost: the first sets all three figures, later ones
// widen the range and add to the sum kept in averageCost.
void accumulateCost(double cost, int64_t forObjectId, std::map<int64_t, Ref<ZKMonteCarloCosts>>& inDictionary)
{
    Ref<ZKMonteCarloCosts>& costs = inDictionary[forObjectId];
    if (!costs) {
        costs = make<ZKMonteCarloCosts>(cost, cost, cost);
        return;
    }
    if (cost < costs->minimumCost())
        costs->setMinimumCost(cost);
    costs->setAverageCost(costs->averageCost() + cost);
    if (cost > costs->maximumCost())
        costs->setMaximumCost(cost);
}

// The one place where a simulated copy would be levelled. Copies are not
// levelled: levelling acts on the project's actual scenario only, so a copy
// keeps the levelled dates of the plan it came from as its floors and does
// not re-level for the efforts it drew. Resource contention beyond the
// plan's own levelling is therefore not simulated.
void levelSimulationCopy(ZKScenario& copy)
{
    (void)copy;
}

// Four little-endian 32-bit words from the simulation's 16 bytes, so that
// one seed gives one sequence on every machine.
std::array<uint32_t, 4> seedWords(const Data& seedData, uint64_t simulation)
{
    std::array<uint32_t, 4> words{};
    for (size_t word = 0; word < 4; ++word) {
        for (size_t byte = 0; byte < 4; ++byte) {
            const size_t at = size_t(simulation) * 16 + word * 4 + byte;
            if (at < seedData.size())
                words[word] |= uint32_t(seedData[at]) << (8 * byte);
        }
    }
    return words;
}

// Builds, randomises and reschedules one private copy on the calling worker
// and reduces it to its outcome.
SimulationOutcome simulate(const ZKScenarioSnapshot& snapshot, VFRandomState& state)
{
    SimulationOutcome outcome;
    ZKScenarioCopy copy = snapshot.newCopy();
    ZKScenario& scenario = *copy.scenario;
    scenario.setDelayAutoleveling(true);
    scenario.rootTask()->recursivelyRandomizeEffort(state);
    levelSimulationCopy(scenario);
    scenario.recomputeSchedulingForTasks();
    for (const auto& milestone : scenario.milestones()) {
        Ref<ZKDateTime> end = milestone->endDate();
        if (!end)
            continue;
        outcome.milestones.push_back({milestone->objectId(), end->dayNumber(), milestone->chainCost()});
    }
    if (Ref<ZKDateTime> end = scenario.endDate()) {
        outcome.projectDayNumber = end->dayNumber();
        outcome.projectCost = scenario.rootTask()->totalCost();
        outcome.simulated = true;
    }
    return outcome;
}

void deliver(const std::shared_ptr<MonteCarloRun>& run, Ref<ZKMonteCarloResults> results);

// Result queue: counts one simulation; the last one builds the results.
void countOutcome(const std::shared_ptr<MonteCarloRun>& run, const SimulationOutcome& outcome)
{
    if (outcome.simulated) {
        ++run->simulated;
        for (const auto& milestone : outcome.milestones) {
            ++run->countsByObjectId[milestone.objectId][milestone.dayNumber];
            accumulateCost(milestone.cost, milestone.objectId, run->costsByObjectId);
        }
        ++run->countsByObjectId[0][outcome.projectDayNumber];
        accumulateCost(outcome.projectCost, 0, run->costsByObjectId);
    }
    if (--run->outstanding != 0)
        return;
    // A run that was retired, or whose copies all failed, delivers nothing.
    Ref<ZKMonteCarloResults> results;
    if (!run->retired->load() && run->simulated != 0) {
        results = make<ZKMonteCarloResults>();
        results->setCreationDate(run->creationDate);
        // Shares and averages are of the simulations that were counted.
        for (const auto& [objectId, counts] : run->countsByObjectId)
            results->setResult(ZKScenario::buildPercentagesFromCounts(counts, run->simulated), objectId);
        for (const auto& [objectId, costs] : run->costsByObjectId) {
            costs->setAverageCost(costs->averageCost() / double(run->simulated));
            results->setCosts(costs, objectId);
        }
    }
    run->countsByObjectId.clear();
    run->costsByObjectId.clear();
    deliver(run, std::move(results));
}

// Computation queue: one simulation, then its count on the result queue.
void runSimulation(const std::shared_ptr<MonteCarloRun>& run, uint64_t index)
{
    SimulationOutcome outcome;
    if (!run->retired->load()) {
        // The copy is private to this worker: its change notices (made while
        // it is built, randomised, scheduled and torn down) are for nobody,
        // and observers of the shared centres must not run on this thread.
        NotificationCenter::ThreadMute mute;
        const std::array<uint32_t, 4> words = seedWords(run->seedData, index);
        VFRandomState state(words.data(), words.size());
        outcome = simulate(*run->snapshot, state);
    }
    ZKScenario::resultQueue().addOperation([run, outcome = std::move(outcome)] { countOutcome(run, outcome); });
}

// Result queue: the run's tables, then every simulation on the
// computation queue.
void startRun(const std::shared_ptr<MonteCarloRun>& run)
{
    run->outstanding = run->count;
    if (run->retired->load()) {
        run->outstanding = 0;
        deliver(run, nullptr);
        return;
    }
    run->countsByObjectId[0];
    for (int64_t objectId : run->milestoneIds)
        run->countsByObjectId[objectId];
    for (uint64_t i = 0; i < run->count; ++i)
        ZKScenario::computationQueue().addOperation([run, i] { runSimulation(run, i); });
}

} // namespace

// Main queue: hands the results to the scenario and the caller, unless the
// scenario was retired meanwhile.
struct MonteCarloDelivery {
    static void deliver(const std::shared_ptr<MonteCarloRun>& run, const Ref<ZKMonteCarloResults>& results)
    {
        // What the caller handed in, and the snapshot of its plan, end on
        // this thread whatever happens, not on a worker that happens to
        // drop the run last. Every simulation is done with them by now.
        ZKScenario::MonteCarloResultBlock block = std::move(run->block);
        run->snapshot = nullptr;
        Ref<ZKScenario> scenario = run->scenario.lock();
        if (!scenario)
            return;
        scenario->monteCarloRunDidEnd();
        if (!results || scenario->isInvalid())
            return;
        scenario->deliverMonteCarloResults(results, run->runNumber);
        if (block)
            block(results);
    }
};

namespace {

void deliver(const std::shared_ptr<MonteCarloRun>& run, Ref<ZKMonteCarloResults> results)
{
    RunLoop::main().post(
        [run, results = std::move(results)] { MonteCarloDelivery::deliver(run, results); });
}

} // namespace

// --- ZKScenario

OperationQueue& ZKScenario::computationQueue()
{
    // Never torn down: simulations may still run while the process exits.
    static OperationQueue* queue = new OperationQueue(OperationQueue::defaultMaxConcurrentOperationCount);
    return *queue;
}

OperationQueue& ZKScenario::resultQueue()
{
    static OperationQueue* queue = new OperationQueue(1);
    return *queue;
}

Ref<ZKTimeVaryingValue> ZKScenario::buildPercentagesFromCounts(const std::map<int64_t, uint64_t>& counts,
                                                              uint64_t andTotal)
{
    auto curve = make<ZKTimeVaryingValue>(Value(0.0));
    if (andTotal == 0 || counts.empty())
        return curve;
    uint64_t finished = 0;
    int64_t lastDay = 0;
    for (const auto& [dayNumber, count] : counts) {
        finished += count;
        curve->setValue(Value(double(finished) / double(andTotal)), dayNumber);
        lastDay = dayNumber;
    }
    curve->setValue(Value(0.0), lastDay + 1);
    return curve;
}

void ZKScenario::runMonteCarloSimulations(unsigned count, MonteCarloResultBlock withResultBlock)
{
    runMonteCarloSimulations(count, Data(), std::move(withResultBlock));
}

void ZKScenario::runMonteCarloSimulations(unsigned count, const Data& withSeedData,
                                          MonteCarloResultBlock withResultBlock)
{
    if (isInvalid() || !project() || !rootTask_) {
        logWarning("runMonteCarloSimulations: the scenario belongs to no project; nothing simulated");
        return;
    }
    uint64_t simulations = count;
    if (simulations == 0) {
        const int64_t stored = UserDefaults::standardUserDefaults().integerForKey(ZKMonteCarloSimulationCountKey);
        simulations = stored > 0 ? uint64_t(stored) : ZKMonteCarloDefaultSimulationCount;
    }

    auto run = std::make_shared<MonteCarloRun>();
    run->count = simulations;
    run->runNumber = ++monteCarloRunsStarted_;
    run->snapshot = make<ZKScenarioSnapshot>(*this);
    run->creationDate = make<ZKDateTime>(SystemDate::now());
    run->seedData = withSeedData.empty() ? VFRandomCreateDataOfLength(size_t(simulations) * 16) : withSeedData;
    run->block = std::move(withResultBlock);
    run->scenario = Weak<ZKScenario>(this);
    for (const auto& milestone : milestones())
        run->milestoneIds.push_back(milestone->objectId());

    if (!monteCarloRetired_)
        monteCarloRetired_ = std::make_shared<std::atomic<bool>>(false);
    run->retired = monteCarloRetired_;
    if (monteCarloInvalidateToken_ == 0) {
        // Copies are never invalidated, and live scenarios only on the main
        // thread, so the notice is read there alone.
        Weak<ZKScenario> weak(this);
        auto retired = monteCarloRetired_;
        monteCarloInvalidateToken_ = NotificationCenter::defaultCenter().addObserver(
            ZKProjectInvalidate, nullptr, [weak, retired](const Notification&) {
                if (!RunLoop::isMainThread())
                    return;
                if (Ref<ZKScenario> self = weak.lock(); self && self->isInvalid())
                    retired->store(true);
            });
    }
    ++monteCarloRunsOutstanding_;
    resultQueue().addOperation([run] { startRun(run); });
}

void ZKScenario::monteCarloRunDidEnd()
{
    if (monteCarloRunsOutstanding_ == 0 || --monteCarloRunsOutstanding_ != 0)
        return;
    if (monteCarloInvalidateToken_ != 0)
        NotificationCenter::defaultCenter().removeObserver(monteCarloInvalidateToken_);
    monteCarloInvalidateToken_ = 0;
}

void ZKScenario::deliverMonteCarloResults(const Ref<ZKMonteCarloResults>& results, uint64_t runNumber)
{
    // An older run that finishes after a newer one does not replace the
    // newer one's results.
    if (runNumber < monteCarloRunDelivered_)
        return;
    monteCarloRunDelivered_ = runNumber;
    const std::vector<Ref<ZKTask>> shown = milestones();
    for (const auto& milestone : shown)
        milestone->willChangeValueForKey("monteCarloValues");
    setMonteCarlo(results);
    for (const auto& milestone : shown)
        milestone->didChangeValueForKey("monteCarloValues");
}

Ref<ZKMonteCarloResults> ZKScenario::monteCarlo() const
{
    return Ref<ZKMonteCarloResults>(static_cast<ZKMonteCarloResults*>(monteCarlo_.get()));
}

void ZKScenario::setMonteCarlo(Ref<ZKMonteCarloResults> results)
{
    monteCarlo_ = std::move(results);
}

void ZKScenario::resetWithMaxEstimatePercentage(double factor, bool preserveExisting)
{
    if (rootTask_)
        rootTask_->recursivelySetMaxEstimatePercentage(factor, preserveExisting);
}

} // namespace zk
