#!/usr/bin/env python3
"""The summary at the end of `make bench`: the figures the performance goals are measured by,
read from the Google Benchmark JSON files that scripts/bench wrote, one line each. A figure whose
benchmark is not in this build, or failed, says so on its line instead of being left out.

    scripts/bench_summary.py RESULTS_DIR [BUILD_DIR]
"""
import glob
import json
import os
import sys


def load(results_dir):
    """Every benchmark run by name, and the first file's context (the machine)."""
    runs, context = {}, None
    for path in sorted(glob.glob(os.path.join(results_dir, "*.json"))):
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as error:
            print(f"bench summary: {path} unreadable ({error})", file=sys.stderr)
            continue
        context = context or data.get("context")
        for run in data.get("benchmarks", []):
            runs[run["name"]] = run
    return runs, context


def find(runs, prefix):
    """The runs whose name starts with `prefix`, in name order."""
    return [runs[name] for name in sorted(runs) if name.startswith(prefix)]


def failed(run):
    return run.get("error_occurred") or run.get("skipped")


def why(run):
    return run.get("error_message") or run.get("skip_message") or "failed"


def number(value, digits=1):
    return f"{value:,.{digits}f}" if value is not None else "?"


def build_type(build_dir):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    return line.split("=", 1)[1].strip() or "(none)"
    except OSError:
        pass
    return "?"


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    results_dir = sys.argv[1]
    build_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(results_dir)
    runs, context = load(results_dir)
    lines = []

    def line(label, text):
        lines.append(f"  {label:<42} {text}")

    def missing(label, what):
        line(label, f"not measured: {what}")

    # Simulations per second: a level simulated in process (one thread), and whole rounds on
    # threads side by side.
    simulated = find(runs, "BM_SimulateLevel/")
    if simulated:
        for run in simulated:
            scene = run["name"].split("/")[1]
            if failed(run):
                line(f"simulations/s, 1 thread, {scene}", why(run))
            else:
                line(f"simulations/s, 1 thread, {scene}",
                     f"{number(run.get('simulations_per_s'))} /s "
                     f"({number(run.get('times_real_time'), 0)} x real time)")
    else:
        missing("simulations/s, 1 thread", "no in-process level simulation benchmark (BM_SimulateLevel) in this build")
    for threads in (1, 8):
        rounds = find(runs, f"BM_ParallelRounds/{threads}/")
        label = f"rounds of level 1/s, {threads} thread{'s' if threads > 1 else ''}"
        if not rounds:
            missing(label, "BM_ParallelRounds not in this build")
        elif failed(rounds[0]):
            line(label, why(rounds[0]))
        else:
            run = rounds[0]
            scaling = f", {number(run.get('scaling'), 2)} of linear" if threads > 1 and "scaling" in run else ""
            line(label, f"{number(run.get('rounds_per_s'))} /s ({number(run.get('sim_x_realtime'), 0)} x real time"
                        f"{scaling}; boot of the first scene included)")

    # The busiest level's frame, headless.
    autoplay = find(runs, "BM_AutoplayLevelFrames")
    qx01 = None
    if autoplay and not failed(autoplay[0]):
        keys = [k for k in autoplay[0] if k.endswith("_QX01_mean_us")]
        if keys:
            prefix = keys[0][: -len("mean_us")]
            qx01 = (autoplay[0][prefix + "mean_us"], autoplay[0][prefix + "p99_us"])
    if qx01:
        line("QX01 frame, headless", f"mean {number(qx01[0])} us, p99 {number(qx01[1])} us")
    else:
        missing("QX01 frame, headless", why(autoplay[0]) if autoplay else "BM_AutoplayLevelFrames not in this build")

    # The window's frame: draw calls and state changes, and its time under software GL.
    frames = find(runs, "BM_WindowFrame/")
    if not frames:
        missing("window frame", "BM_WindowFrame not in this build")
    for run in frames:
        level = run["name"].split("/")[1]
        label = f"window frame, {level} ({run.get('label', '?')})"
        if failed(run):
            line(label, why(run))
            continue
        line(label, f"{number(run.get('draw_calls'))} draw calls (most {number(run.get('draw_calls_max'), 0)}), "
                    f"{number(run.get('state_changes'))} state changes, "
                    f"{number(run.get('uniform_uploads'))} uniform and {number(run.get('buffer_uploads'))} buffer "
                    f"uploads per frame; {number(run.get('frame_ms_mean'))} ms mean, "
                    f"{number(run.get('frame_ms_p99'))} ms p99 (software GL, one rasteriser thread)")

    # Peak resident memory of whole runs.
    memory = [("headless (autoplay, 7 levels)", "BM_PeakMemoryHeadlessAutoplay"),
              ("window (600 frames)", "BM_PeakMemoryWindow"),
              ("bare GL window (600 frames)", "BM_PeakMemoryBareWindow")]
    window_over = None
    for label, name in memory:
        found = find(runs, name + "/")
        if not found:
            missing(f"peak memory, {label}", f"{name} not in this build")
        elif failed(found[0]):
            line(f"peak memory, {label}", why(found[0]))
        else:
            line(f"peak memory, {label}", f"{number(found[0].get('peak_rss_mib'))} MiB")
            window_over = found[0].get("over_bare_window_mib", window_over)
    if window_over is not None:
        line("peak memory, window over bare", f"{number(window_over)} MiB")

    failures = sorted(name for name, run in runs.items() if failed(run))

    print()
    print("== Summary")
    if context:
        load_avg = " ".join(f"{x:.1f}" for x in context.get("load_avg", []))
        print(f"  machine: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz, load average {load_avg or '?'} at the first benchmark; "
              f"build {build_type(build_dir)}")
    for text in lines:
        print(text)
    if failures:
        print(f"  failed or skipped: {', '.join(failures)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
