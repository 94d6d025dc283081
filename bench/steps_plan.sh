#!/usr/bin/env bash
# How much a run of several changes costs its plan: 100,000 names in place through five
# steps (Find and replace, Change case, a regular expression with a group, a Name template
# with {n:3}, Sequential Numbering) next to the same names through one Fixed length prefix
# step, in one run of bench_plan, their repetitions interleaved in a random order so that
# both meet the same machine. Prints every repetition, the medians and the fastest of each,
# and their ratios (to be within 3).
# Usage: steps_plan.sh BUILD_DIR [REPETITIONS]
set -euo pipefail
build=${1:?build directory holding bench/bench_plan}
repetitions=${2:-15}
bench=$build/bench/bench_plan
[[ -x $bench ]] || { echo "no $bench: build it first" >&2; exit 1; }

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
"$bench" --benchmark_filter='^plan(FiveSteps|OnePrefixStep)$' \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_out="$csv" --benchmark_out_format=csv

# One line a repetition ("planFiveSteps",iterations,real_time,cpu_time,time_unit,...) and
# the aggregates ("planFiveSteps_median",...). On a shared machine other work only adds
# time, so the fastest repetitions of the two are compared besides their medians.
awk -F, '
    function keep(name, real, cpu) {
        if (!(name in fastest_real) || real < fastest_real[name]) fastest_real[name] = real
        if (!(name in fastest_cpu) || cpu < fastest_cpu[name]) fastest_cpu[name] = cpu
    }
    { gsub(/"/, "", $1) }
    $1 == "planFiveSteps" || $1 == "planOnePrefixStep" { keep($1, $3, $4); unit = $5 }
    $1 == "planFiveSteps_median" { median_real["steps"] = $3; median_cpu["steps"] = $4 }
    $1 == "planOnePrefixStep_median" { median_real["prefix"] = $3; median_cpu["prefix"] = $4 }
    END {
        if (!("steps" in median_real) || !("prefix" in median_real)) {
            print "bench_plan gave no medians of both plans" > "/dev/stderr"
            exit 1
        }
        printf "median: five steps %.1f %s, one prefix step %.1f %s (wall clock)\n",
            median_real["steps"], unit, median_real["prefix"], unit
        printf "fastest: five steps %.1f %s, one prefix step %.1f %s (wall clock)\n",
            fastest_real["planFiveSteps"], unit, fastest_real["planOnePrefixStep"], unit
        printf "five steps take %.2f times as long as one prefix step by the medians " \
            "(CPU: %.2f), %.2f by the fastest (CPU: %.2f); goal: within 3\n",
            median_real["steps"] / median_real["prefix"],
            median_cpu["steps"] / median_cpu["prefix"],
            fastest_real["planFiveSteps"] / fastest_real["planOnePrefixStep"],
            fastest_cpu["planFiveSteps"] / fastest_cpu["planOnePrefixStep"]
    }' "$csv"
