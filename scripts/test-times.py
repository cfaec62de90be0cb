#!/usr/bin/env python3
"""Runs every test of a built tree as ctest would and lists the processor time (user + system of the test and all
its processes) and wall time of each, the costliest first.

    scripts/test-times.py BUILD_TREE [JOBS] [-R REGEX] [-L LABEL] [-LE LABEL] [--top N] [--cases N]

-R, -L and -LE select tests as ctest's options do. A gtest program's test is one test suite, run in one process;
--cases N lists under each suite its N slowest cases by gtest's own wall times. Tests sharing a RESOURCE_LOCK take
turns; RUN_SERIAL ones run alone at the end. The figures go to standard output as "processor wall status name"
lines (each test's line also goes to standard error as it ends); a failed test is listed as such with the gtest
cases that failed (its output is not kept).
"""

import argparse
import json
import os
import re
import resource
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor


def tests_of(tree, regex, label, no_label):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=tree, check=True, capture_output=True, text=True)
    found = []
    for test in json.loads(listing.stdout)["tests"]:
        if regex and not re.search(regex, test["name"]):
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if props.get("DISABLED"):
            continue
        labels = props.get("LABELS", [])
        if label and not any(re.search(label, l) for l in labels):
            continue
        if no_label and any(re.search(no_label, l) for l in labels):
            continue
        found.append((test["name"], test["command"], props))
    return found


# gtest's line for each finished case: "[       OK ] Suite.Case (12 ms)", "[  FAILED  ] Suite.Case/1, where
# GetParam() = 4 (12 ms)", "[  SKIPPED ] ..."
CASE_LINE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+?)(?:, where .*)? \((\d+) ms\)$", re.M)


def run(name, command, props, locks, guard):
    env = dict(os.environ)
    for item in props.get("ENVIRONMENT", []):
        key, _, value = item.partition("=")
        env[key] = value
    for item in props.get("ENVIRONMENT_MODIFICATION", []):
        key, _, rest = item.partition("=")
        op, _, value = rest.partition(":")
        if op == "set":
            env[key] = value
        elif op == "unset":
            env.pop(key, None)
    held = sorted(props.get("RESOURCE_LOCK", []))
    with guard:
        wanted = [locks.setdefault(lock, threading.Lock()) for lock in held]
    for lock in wanted:
        lock.acquire()
    try:
        start = time.time()
        proc = subprocess.Popen(command, cwd=props.get("WORKING_DIRECTORY"), env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            output = proc.stdout.read().decode("utf-8", "replace")
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            proc.returncode = 0
            proc.stdout.close()
        wall = time.time() - start
    finally:
        for lock in reversed(wanted):
            lock.release()
    code = os.waitstatus_to_exitcode(status)
    skip = props.get("SKIP_RETURN_CODE")
    skipped = (skip is not None and code == int(skip)) or any(
        re.search(pattern, output) for pattern in props.get("SKIP_REGULAR_EXPRESSION", []))
    state = "skipped" if skipped else ("passed" if code == 0 else "failed")
    cases = [(int(ms) / 1000.0, case, verdict) for verdict, case, ms in CASE_LINE.findall(output)]
    failed = [case for _, case, verdict in cases if verdict == "FAILED"]
    shown = name + (" (" + ", ".join(failed) + ")" if failed else "")
    result = (usage.ru_utime + usage.ru_stime, wall, state, shown, sorted(cases, reverse=True))
    # each as it ends on standard error, the sorted list at the end
    print("%9.1f %8.1f %-7s %s" % result[:4], file=sys.stderr, flush=True)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tree")
    parser.add_argument("jobs", nargs="?", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("-R", dest="regex")
    parser.add_argument("-L", dest="label")
    parser.add_argument("-LE", dest="no_label")
    parser.add_argument("--top", type=int, default=0)
    parser.add_argument("--cases", type=int, default=0)
    args = parser.parse_args()
    tests = tests_of(args.tree, args.regex, args.label, args.no_label)
    serial = [t for t in tests if t[2].get("RUN_SERIAL")]
    side = [t for t in tests if not t[2].get("RUN_SERIAL")]
    # the costly ones first, as ctest orders them
    side.sort(key=lambda t: -float(t[2].get("COST", 0)))
    locks, guard = {}, threading.Lock()
    results = []
    with ThreadPoolExecutor(args.jobs) as pool:
        results += list(pool.map(lambda t: run(*t, locks, guard), side))
    results += [run(*t, locks, guard) for t in serial]
    results.sort(reverse=True)
    total = sum(r[0] for r in results)
    for cpu, wall, state, name, cases in results[: args.top or len(results)]:
        print("%9.1f %8.1f %-7s %s" % (cpu, wall, state, name))
        for seconds, case, verdict in cases[: args.cases]:
            print("%9s %8.1f %-7s   %s" % ("", seconds, verdict.lower(), case))
    print("%d tests (%d gtest cases), %.0f s processor, %d failed" % (
        len(results), sum(len(r[4]) for r in results), total, sum(r[2] == "failed" for r in results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
