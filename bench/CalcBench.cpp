// Evaluating a typical custom-column formula over 100,000 rows, parsed once,
// as a calculator does when a formula is attached to a large plan.

#include "Calc/VCCalculator.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

using namespace zk;

namespace {

class Row : public Object {
public:
    std::map<std::string, Value, std::less<>> values;
};

class RowDelegate : public VCCalcDelegate {
public:
    std::optional<std::string> typeForReference(const std::string& reference, const Value&) override
    {
        if (reference == "Effort" || reference == "Remaining Work")
            return "timespan";
        if (reference == "Cost" || reference == "Rate")
            return "number";
        return std::nullopt;
    }
    Value valueForReference(const std::string& reference, const Value& context) override
    {
        auto* row = static_cast<Row*>(context.objectValue().get());
        auto it = row->values.find(reference);
        return it == row->values.end() ? Value() : it->second;
    }
    void setValue(const Value& value, const std::string&, const Value&) override { benchmark::DoNotOptimize(value); }
    std::optional<std::string> watchedKeyForReference(const std::string& reference) override { return reference; }
};

constexpr int rowCount = 100000;

std::vector<Value> makeRows()
{
    std::vector<Value> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        auto row = make<Row>();
        row->values["Effort"] = Value(3600.0 * (i % 40 + 1));
        row->values["Remaining Work"] = Value(1800.0 * (i % 30));
        row->values["Cost"] = Value(12.5 * (i % 100));
        row->values["Rate"] = Value(80.0 + i % 7);
        rows.push_back(Value(Ref<Object>(row)));
    }
    return rows;
}

void evaluateOverRows(benchmark::State& state, const char* text)
{
    RowDelegate delegate;
    auto calculator = make<VCCalculator>(&delegate);
    std::vector<Value> rows = makeRows();
    auto formula = calculator->formulaForString(text, rows.front());
    if (!formula->isValid()) {
        state.SkipWithError(formula->errorDescription().c_str());
        return;
    }
    for (auto _ : state) {
        for (const Value& row : rows)
            benchmark::DoNotOptimize(formula->evaluateInObjectContext(row));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_NumberFormula100kRows(benchmark::State& state)
{
    evaluateOverRows(state, "max(Cost * 1.2 + Rate * 8, 100) - min(Cost, Rate) / 2");
}

void BM_TimeSpanFormula100kRows(benchmark::State& state)
{
    evaluateOverRows(state, "(Effort - Remaining Work) / Effort * 100");
}

void BM_ParseTypicalFormula(benchmark::State& state)
{
    RowDelegate delegate;
    auto calculator = make<VCCalculator>(&delegate);
    std::vector<Value> rows = makeRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(calculator->formulaForString("max(Cost * 1.2 + Rate * 8, 100) - min(Cost, Rate) / 2", rows.front()));
}

} // namespace

BENCHMARK(BM_NumberFormula100kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeSpanFormula100kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTypicalFormula)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
