#!/usr/bin/env python3
"""String::FuzzyCompare beside Python's difflib on the same texts.

Runs the FuzzyCompare cases of the text benchmark with VORN_FUZZY_TEXTS set, so that each case
writes its two texts into a scratch folder, then times
difflib.SequenceMatcher(None, a, b, autojunk=False) on exactly those bytes: construction and
get_matching_blocks, which together find the matched count the score is made of. The score that
difflib's count gives must equal the benchmark's, or the comparison is void. Prints the medians of
the repeated rounds of both and the ratio.

usage: fuzzy_compare_difflib.py BENCH_TEXT [ROUNDS]   (BENCH_TEXT: build/release/bench/text/bench_text)
"""
import difflib
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

CASES = {"words": "BM_String_FuzzyCompare", "english": "BM_String_FuzzyCompare_English"}


def difflib_matched(a, b):
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks())


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    with tempfile.TemporaryDirectory() as folder:
        names = "|".join(f"{name}$" for name in CASES.values())
        run = subprocess.run(
            [bench, f"--benchmark_filter={names}", f"--benchmark_repetitions={rounds}",
             "--benchmark_format=json"],
            env=dict(os.environ, VORN_FUZZY_TEXTS=folder), cwd=folder, check=True,
            capture_output=True, text=True)
        results = json.loads(run.stdout)["benchmarks"]
        for case, benchmark in CASES.items():
            ours = [r for r in results if r["run_name"] == benchmark]
            median = [r for r in ours if r.get("aggregate_name") == "median"]
            if not median:
                print(f"{case}: not run (skipped)")
                continue
            unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[median[0]["time_unit"]]
            our_seconds = median[0]["real_time"] * unit
            our_score = int(median[0]["score"])
            # latin-1 maps every byte to one character, so difflib sees the same sequence.
            with open(os.path.join(folder, case + ".a"), "rb") as f:
                a = f.read().decode("latin-1")
            with open(os.path.join(folder, case + ".b"), "rb") as f:
                b = f.read().decode("latin-1")
            times = []
            for _ in range(rounds):
                start = time.perf_counter()
                matched = difflib_matched(a, b)
                times.append(time.perf_counter() - start)
            peer_score = 200 * matched // (len(a) + len(b))
            if peer_score != our_score:
                sys.exit(f"{case}: difflib scores {peer_score}, FuzzyCompare {our_score}")
            peer_seconds = statistics.median(times)
            print(f"{case}: {len(a)} and {len(b)} bytes, score {our_score}; "
                  f"FuzzyCompare median {our_seconds * 1e6:.1f} us, "
                  f"difflib median {peer_seconds * 1e3:.1f} ms over {rounds} rounds; "
                  f"FuzzyCompare is {peer_seconds / our_seconds:.0f}x faster")


if __name__ == "__main__":
    main()
