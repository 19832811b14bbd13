#!/usr/bin/env python3
"""Runs trace_probe for each scenario and reads the trace it wrote with Python's JSON parser:
checks it against the rules of the trace event format (a JSON object whose "traceEvents" are
complete events, each with a name, "ts" and "dur" in microseconds, "pid" and "tid", properly
nested on each thread) and against what the scenario recorded.

    check_trace.py PROBE WORK_DIR [EMULATOR...]
"""
import json
import os
import subprocess
import sys
from collections import defaultdict

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def load(scenario, probe, work_dir, emulator):
    path = os.path.join(work_dir, scenario + ".json")
    if os.path.exists(path):
        os.remove(path)
    done = subprocess.run(emulator + [probe, scenario, path], capture_output=True, text=True,
                          timeout=120)
    if not check(done.returncode == 0, f"{scenario}: the probe failed: {done.stderr}"):
        return None, None
    pid = int(done.stdout.split()[0])
    with open(path, "rb") as f:
        raw = f.read()
    # json.loads of bytes insists on valid UTF-8, as the format does.
    trace = json.loads(raw)
    beside = "." + os.path.basename(path) + ".vorn-"
    left = [n for n in os.listdir(os.path.dirname(path) or ".") if n.startswith(beside)]
    check(not left, f"{scenario}: the file written beside is left")
    return trace, pid


def check_format(scenario, trace, pid):
    """The rules every trace must follow; returns the events by thread, in file order."""
    by_thread = defaultdict(list)
    if not check(isinstance(trace, dict) and isinstance(trace.get("traceEvents"), list),
                 f"{scenario}: no traceEvents list"):
        return by_thread
    other = trace.get("otherData", {})
    check(isinstance(other.get("droppedEvents"), int), f"{scenario}: no droppedEvents")
    for event in trace["traceEvents"]:
        where = f"{scenario}: event {event}"
        check(isinstance(event.get("name"), str), where + ": name")
        check(event.get("ph") == "X", where + ": not a complete event")
        check(is_number(event.get("ts")) and event["ts"] >= 0, where + ": ts")
        check(is_number(event.get("dur")) and event["dur"] >= 0, where + ": dur")
        check(event.get("pid") == pid, where + f": pid is not {pid}")
        check(isinstance(event.get("tid"), int), where + ": tid")
        by_thread[event.get("tid")].append(event)
    for tid, events in by_thread.items():
        # Complete events of one thread nest: each is disjoint from or inside every earlier one
        # that is still open.
        open_ends = []
        for event in sorted(events, key=lambda e: (e["ts"], -e["dur"])):
            while open_ends and open_ends[-1] <= event["ts"]:
                open_ends.pop()
            end = event["ts"] + event["dur"]
            check(not open_ends or end <= open_ends[-1] + 1e-9,
                  f"{scenario}: thread {tid}: {event['name']} overlaps its parent")
            open_ends.append(end)
    return by_thread


def scenario_nesting(trace, by_thread):
    check(len(by_thread) == 1, "nesting: one thread")
    got = [(e["name"], e["ts"], e["dur"]) for events in by_thread.values() for e in events]
    want = [("frame", 1000.0, 600.0), ("physics", 1100.0, 200.5), ("draw", 1300.5, 249.5),
            ("tiny", 1550.0, 0.001), ("frame", 1600.0, 1000.0)]
    check(len(got) == len(want) and all(
        g[0] == w[0] and abs(g[1] - w[1]) < 1e-9 and abs(g[2] - w[2]) < 1e-9
        for g, w in zip(got, want)), f"nesting: events {got}, not {want}")
    check(trace["otherData"]["droppedEvents"] == 0, "nesting: nothing dropped")


def scenario_names(trace, by_thread):
    got = [e["name"] for events in by_thread.values() for e in events]
    want = ["quote \" and backslash \\", "tab\tline\nfeed\r\x01\x1f", "caf\u00e9 \u20ac \U0001f3ae",
            "latin \u00e9\u00ff", "cut \u00e2\u0082", "surrogate \u00ed\u00a0\u0080",
            "(unnamed)"]
    check(sorted(got) == sorted(want), f"names: {got}, not {want}")


def scenario_threads(trace, by_thread):
    names = defaultdict(int)
    for tid, events in by_thread.items():
        check(len({e["name"] for e in events}) == 1, f"threads: thread {tid} mixes names")
        check(len(events) == 50, f"threads: thread {tid} has {len(events)} events, not 50")
        names[events[0]["name"]] += 1
    check(dict(names) == {"ended worker": 4, "running worker": 1, "main": 1},
          f"threads: threads by name {dict(names)}")


def scenario_full(trace, by_thread):
    count = sum(len(events) for events in by_thread.values())
    check(count == 10, f"full: {count} events kept, not 10")
    check(trace["otherData"] == {"maxEvents": 10, "droppedEvents": 15},
          f"full: otherData {trace['otherData']}")


def scenario_window(trace, by_thread):
    got = [e["name"] for events in by_thread.values() for e in events]
    check(got == ["during"], f"window: {got}")


SCENARIOS = {"nesting": scenario_nesting, "names": scenario_names, "threads": scenario_threads,
             "full": scenario_full, "window": scenario_window}


def main():
    probe, work_dir, emulator = sys.argv[1], sys.argv[2], [a for a in sys.argv[3:] if a]
    os.makedirs(work_dir, exist_ok=True)
    for scenario, expect in SCENARIOS.items():
        try:
            trace, pid = load(scenario, probe, work_dir, emulator)
        except (ValueError, OSError) as error:
            check(False, f"{scenario}: not a JSON file: {error}")
            continue
        if trace is None:
            continue
        by_thread = check_format(scenario, trace, pid)
        expect(trace, by_thread)
    for failure in failures:
        print("FAILED: " + failure)
    print(f"{len(SCENARIOS)} scenarios, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
