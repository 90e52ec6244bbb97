#!/usr/bin/env python3
"""Compares the DXF import of this tree with that of another commit, as whole processes.

Builds bench/dxf_import_process (release) here and, from the same source, in a release build of
the other commit's tree (by default 7bf8d88, whose import read the file as it parsed it),
exported into build/ and removed afterwards. Both import the same generated 60 MB drawing, and
then 200 small generated drawings (20 KB each) in one process, in turns, on all processors and on
four (taskset -c 0-3); the medians of wall time and peak memory and their ratios (this tree / the
other) are printed.

    bench/compare_dxf_import.py [commit] [--runs N] [--file some.dxf]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                      check=True, cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
TARGET = "dxf_import_process"


def build(source, folder):
    launcher = ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] if shutil.which("ccache") else []
    subprocess.run(["cmake", "-S", source, "-B", folder, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release"] + launcher,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "--target", TARGET, "-j",
                    os.environ.get("JOBS", "4")], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "bench", TARGET)


def run(program, paths, cpus):
    """Wall seconds and peak resident memory (MiB) of one whole process, the seconds of its
    import and the elements it read."""
    command = ([] if cpus is None else ["taskset", "-c", cpus]) + [program] + paths
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    out = child.stdout.read().decode()
    child.stdout.close()
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} failed: {out}")
    words = out.split()
    return seconds, usage.ru_maxrss / 1024.0, float(words[5]), words[3]


def compare(this, other, name, paths, cpus, runs):
    times = {"this": [], "other": []}
    imports = {"this": [], "other": []}
    memory = {"this": [], "other": []}
    counts = set()
    # A first run of each warms the page cache and the libraries.
    run(this, paths, cpus)
    run(other, paths, cpus)
    for _ in range(runs):
        for side, program in (("this", this), ("other", other)):
            seconds, mib, imported, elements = run(program, paths, cpus)
            times[side].append(seconds)
            imports[side].append(imported)
            memory[side].append(mib)
            counts.add((side, elements))
    t = {side: statistics.median(v) for side, v in times.items()}
    i = {side: statistics.median(v) for side, v in imports.items()}
    m = {side: statistics.median(v) for side, v in memory.items()}
    print(f"{name}, processors {cpus or 'all'}: process {t['this']:.3f} s against"
          f" {t['other']:.3f} s (ratio {t['this'] / t['other']:.2f}); imports alone"
          f" {i['this']:.3f} s against {i['other']:.3f} s (ratio {i['this'] / i['other']:.2f});"
          f" peak memory {m['this']:.1f} MiB against {m['other']:.1f} MiB"
          f" (ratio {m['this'] / m['other']:.2f}); elements {sorted(counts)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("commit", nargs="?", default="7bf8d88")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--file", help="a DXF file to import instead of the generated one")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="compare-dxf-", dir=os.path.join(ROOT, "build"))
    try:
        source = os.path.join(work, "source")
        os.makedirs(source)
        archive = subprocess.run(["git", "-C", ROOT, "archive", args.commit], check=True,
                                 stdout=subprocess.PIPE).stdout
        subprocess.run(["tar", "-x", "-C", source], input=archive, check=True)
        for name in (TARGET + ".cpp", TARGET + ".cmake", "large_dxf.h"):
            shutil.copy(os.path.join(ROOT, "bench", name), os.path.join(source, "bench"))
        other = build(source, os.path.join(work, "build"))
        this = build(ROOT, os.path.join(ROOT, "build", "release"))
        path = args.file
        if path is None:
            path = os.path.join(work, "large.dxf")
            subprocess.run([this, "--write", path], check=True)
        small = []
        for i in range(200):
            small.append(os.path.join(work, f"small{i}.dxf"))
            subprocess.run([this, "--write", small[-1], str(20000 + 50 * i)], check=True)
        print(f"this tree against {args.commit}, medians of {args.runs} alternating runs")
        for name, paths in ((f"{path} ({os.path.getsize(path) / 2**20:.1f} MiB)", [path]),
                            ("200 small drawings", small)):
            for cpus in (None, "0-3"):
                compare(this, other, name, paths, cpus, args.runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
