#!/usr/bin/env python3
"""Runs the benchmarks of bench/ and compares their figures with the ones
recorded in docs/benchmarks.md ("Figures the comparison checks"), then
lists every figure that got worse by more than the tolerance.

Run it by hand in a Release build with the benchmarks on, before closing a
change to shared engine code:

    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_BENCH=ON
    cmake --build build/release --target leveling_bench scheduling_bench ...
    bench/compare.py --build build/release --cpus 6 --runs 3

Every figure is lower-is-better (times, bytes, counts of work). Of several
runs the best figure of each counts, which is the one least disturbed by
other jobs on a shared machine; pinning (--cpus) keeps a run on the same
cores. Work counts (as "reads") do not depend on the machine. The exit
status is 1 when a figure got worse, 0 otherwise; benchmarks whose program
is not built are left out and named.

--write prints the reference table from this run, for docs/benchmarks.md.
"""

import argparse
import json
import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOC = ROOT / "docs" / "benchmarks.md"
SECTION = "## Figures the comparison checks"

NUMBER = r"([0-9]+(?:\.[0-9]+)?)"


def leveling(output):
    figures = {}
    for m in re.finditer(r"(\d+) tasks,\s+(\d+) resources: levelling " + NUMBER + r" s \(processor " + NUMBER +
                         r" s\), pass after it " + NUMBER + r" s", output):
        plan = f"leveling_bench {m.group(1)} tasks, {m.group(2)} resources"
        figures[f"{plan}: levelling (s)"] = float(m.group(3))
        figures[f"{plan}: levelling, processor (s)"] = float(m.group(4))
        figures[f"{plan}: pass after it (s)"] = float(m.group(5))
    for m in re.finditer(r"(\d+) tasks,\s+(\d+) resources: children read by group bounds (\d+)", output):
        figures[f"leveling_bench {m.group(1)} tasks, {m.group(2)} resources: group-bound reads (reads)"] = \
            float(m.group(3))
    return figures


def scheduling(output):
    figures = {}
    row = re.compile(r"^\| (random|chain) \| (\d+) \| \d+ \| " + NUMBER + r" \| " + NUMBER + r" \| " + NUMBER + r" \|")
    tj = re.compile(r"^\| (fixed (?:start|end)[^|]*?) \| (\d+) \| \d+ \| " + NUMBER + r" \|")
    work = re.compile(r"^(random|chain) (\d+): children read by group bounds: full schedule (\d+), "
                      r"most in one edit (\d+)")
    for line in output.splitlines():
        if m := row.match(line):
            plan = f"scheduling_bench {m.group(1)} {m.group(2)}"
            figures[f"{plan}: full schedule (ms)"] = float(m.group(3))
            figures[f"{plan}: one edit (ms)"] = float(m.group(4))
            figures[f"{plan}: slowest edit (ms)"] = float(m.group(5))
        elif m := tj.match(line):
            figures[f"scheduling_bench {m.group(1)} {m.group(2)}: engine (ms)"] = float(m.group(3))
        elif m := work.match(line):
            plan = f"scheduling_bench {m.group(1)} {m.group(2)}"
            figures[f"{plan}: group-bound reads, full schedule (reads)"] = float(m.group(3))
            figures[f"{plan}: group-bound reads, most in one edit (reads)"] = float(m.group(4))
    return figures


def plan(output):
    figures = {}
    if m := re.search(r"tasks " + NUMBER + r" us each, assignments " + NUMBER + r" us each", output):
        figures["plan_bench: making a task (us)"] = float(m.group(1))
        figures["plan_bench: making an assignment (us)"] = float(m.group(2))
    if m := re.search(NUMBER + r" us per edit; closing the group with its scheduling pass " + NUMBER, output):
        figures["plan_bench: one edit (us)"] = float(m.group(1))
        figures["plan_bench: closing the edit's group (us)"] = float(m.group(2))
    if m := re.search(r"per task " + NUMBER + r"; per resource " + NUMBER + r"; per assignment " + NUMBER, output):
        figures["plan_bench: heap per task (bytes)"] = float(m.group(1))
        figures["plan_bench: heap per resource (bytes)"] = float(m.group(2))
        figures["plan_bench: heap per assignment (bytes)"] = float(m.group(3))
    if m := re.search(r"flat plan: (\d+) tasks under one parent " + NUMBER + r" ms; \d+ resources under one parent " +
                      NUMBER + r" ms", output):
        figures[f"plan_bench: flat plan, {m.group(1)} tasks under one parent (ms)"] = float(m.group(2))
        figures[f"plan_bench: flat plan, {m.group(1)} resources under one parent (ms)"] = float(m.group(3))
    return figures


def plan_file(output):
    figures = {}
    for m in re.finditer(r"^\| ((?:parse|write|open)[^|]*?)\s+\| +" + NUMBER + r" \|", output, re.MULTILINE):
        figures[f"plan_file_bench: {m.group(1)} (ms)"] = float(m.group(2))
    return figures


def monte_carlo(output):
    figures = {}
    for m in re.finditer(r"^\s+(\d+)\s+(\d+)\s+" + NUMBER + r"\s+" + NUMBER + r"\s+" + NUMBER + r"\s+\d+%\s+" +
                         NUMBER, output, re.MULTILINE):
        run = f"montecarlo_bench {m.group(1)} simulations, {m.group(2)} threads"
        figures[f"{run} (s)"] = float(m.group(3))
        figures[f"{run}, processor (s)"] = float(m.group(6))
    return figures


def google(name):
    """Figures of a Google Benchmark program from its JSON: nanoseconds per
    day or per item where the benchmark counts them, otherwise the time of
    one iteration (processor time, or the wall time of a benchmark that
    times itself by hand)."""

    def parse(output):
        figures = {}
        try:
            data = json.loads(output[output.index("{"):])
        except ValueError:
            return figures
        for run in data.get("benchmarks", []):
            if run.get("error_occurred") or run.get("run_type", "iteration") != "iteration":
                continue
            benchmark = run["name"].removesuffix("/manual_time")
            if "ns_per_day" in run:
                # An inverted rate counter: the JSON holds seconds per day.
                figures[f"{name} {benchmark} (ns per day)"] = float(run["ns_per_day"]) * 1e9
            elif run.get("items_per_second"):
                figures[f"{name} {benchmark} (ns per item)"] = 1e9 / float(run["items_per_second"])
            else:
                manual = run["name"].endswith("/manual_time")
                time = run["real_time"] if manual else run["cpu_time"]
                figures[f"{name} {benchmark} ({run.get('time_unit', 'ns')})"] = float(time)
        return figures

    return parse


GOOGLE_ARGS = ["--benchmark_format=json"]

# Program, its arguments, the parser of its output, and whether it runs on
# several threads (then it gets every pinned core).
BENCHMARKS = [
    ("leveling_bench", [], leveling, False),
    ("scheduling_bench", [], scheduling, False),
    ("plan_bench", [], plan, False),
    ("plan_file_bench", [], plan_file, False),
    ("worktime_bench", GOOGLE_ARGS, google("worktime_bench"), False),
    ("calc_bench", GOOGLE_ARGS, google("calc_bench"), False),
    ("compoundfile_bench", GOOGLE_ARGS, google("compoundfile_bench"), False),
    ("script_bench", GOOGLE_ARGS, google("script_bench"), False),
    ("montecarlo_bench", [], monte_carlo, True),
]


def reference_figures():
    """The table of the section SECTION: | figure | value |."""
    text = DOC.read_text(encoding="utf-8")
    start = text.find(SECTION)
    if start < 0:
        sys.exit(f"{DOC}: no section '{SECTION}'")
    figures = {}
    for line in text[start + len(SECTION):].splitlines():
        if line.startswith("## "):
            break
        m = re.match(r"^\| `([^`]+)` \| " + NUMBER + r" \|", line)
        if m:
            figures[m.group(1)] = float(m.group(2))
    return figures


FAILED = []


def run(program, arguments, cpus, threaded):
    program = program.resolve()
    command = [str(program)] + arguments
    if cpus:
        chosen = cpus if threaded else cpus.split(",")[0]
        command = ["taskset", "-c", chosen] + command
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            cwd=program.parent)
    if result.returncode != 0:
        print(f"  {program.name} failed ({result.returncode}): {result.stderr.strip()[-300:]}", file=sys.stderr)
        FAILED.append(program.name)
    return result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "release"), help="the Release build folder")
    parser.add_argument("--only", default="", help="programs to run, separated by commas (default: all)")
    parser.add_argument("--skip", default="", help="programs to leave out, separated by commas")
    parser.add_argument("--runs", type=int, default=1, help="runs of each program; the best figure counts")
    parser.add_argument("--cpus", default="", help="cores to pin to (taskset list, e.g. 6 or 4-7); "
                        "single-threaded programs take the first")
    parser.add_argument("--tolerance", type=float, default=0.25,
                        help="how much worse than recorded a figure may be (0.25: 25 %%)")
    parser.add_argument("--write", action="store_true", help="print this run's figures as the reference table")
    options = parser.parse_args()

    only = {name for name in options.only.split(",") if name}
    skip = {name for name in options.skip.split(",") if name}
    bench_dir = Path(options.build) / "bench"
    measured = {}
    missing = []
    for name, arguments, parse, threaded in BENCHMARKS:
        if (only and name not in only) or name in skip:
            continue
        program = bench_dir / name
        if not program.exists():
            missing.append(name)
            continue
        for i in range(max(1, options.runs)):
            print(f"running {name} ({i + 1} of {options.runs})", file=sys.stderr, flush=True)
            for key, value in parse(run(program, arguments, options.cpus, threaded)).items():
                measured[key] = min(value, measured.get(key, value))

    if options.write:
        print("| Figure | Recorded |\n|---|---|")
        for key, value in measured.items():
            print(f"| `{key}` | {value:.6g} |")
        return 0

    reference = reference_figures()
    worse = []
    print(f"{'figure':<78} {'recorded':>12} {'now':>12} {'ratio':>7}")
    for key, value in measured.items():
        if key not in reference:
            print(f"{key:<78} {'-':>12} {value:>12.6g}       (not recorded)")
            continue
        recorded = reference[key]
        ratio = value / recorded if recorded > 0 else (1.0 if value == 0 else float("inf"))
        mark = ""
        if ratio > 1 + options.tolerance:
            mark = "  WORSE"
            worse.append((key, recorded, value, ratio))
        print(f"{key:<78} {recorded:>12.6g} {value:>12.6g} {ratio:>7.2f}{mark}")
    for key in reference:
        if key not in measured and (not only or key.split(" ")[0] in only) and key.split(" ")[0] not in skip:
            print(f"{key:<78} {reference[key]:>12.6g} {'not measured':>12}")
    if missing:
        print(f"\nnot built, left out: {', '.join(missing)}")
    load = os.getloadavg()
    print(f"load average during the comparison: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
    if FAILED:
        print(f"\nfailed to run: {', '.join(sorted(set(FAILED)))}")
        return 1
    if worse:
        print(f"\n{len(worse)} figure(s) worse than recorded by more than {options.tolerance:.0%}:")
        for key, recorded, value, ratio in worse:
            print(f"  {key}: {recorded:g} -> {value:g} ({ratio:.2f} x)")
        return 1
    print(f"\nno figure worse than recorded by more than {options.tolerance:.0%}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
