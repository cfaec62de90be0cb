#!/usr/bin/env python3
"""Runs every test of a built tree as ctest would and lists the processor time (user + system of the test and all
its processes) and wall time of each, the costliest first.

    scripts/test-times.py BUILD_TREE [JOBS] [-R REGEX] [--top N]

Tests sharing a RESOURCE_LOCK take turns; RUN_SERIAL ones run alone at the end. The figures go to standard output
as "processor wall status name" lines (each test's line also goes to standard error as it ends); a failed test
is listed as such (its output is not kept).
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


def tests_of(tree, regex):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=tree, check=True, capture_output=True, text=True)
    found = []
    for test in json.loads(listing.stdout)["tests"]:
        if regex and not re.search(regex, test["name"]):
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if props.get("DISABLED"):
            continue
        found.append((test["name"], test["command"], props))
    return found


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
        proc = subprocess.Popen(command, cwd=props.get("WORKING_DIRECTORY"), env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            proc.returncode = 0
        wall = time.time() - start
    finally:
        for lock in reversed(wanted):
            lock.release()
    code = os.waitstatus_to_exitcode(status)
    skip = props.get("SKIP_RETURN_CODE")
    state = "passed" if code == 0 else ("skipped" if skip is not None and code == int(skip) else "failed")
    result = (usage.ru_utime + usage.ru_stime, wall, state, name)
    # each as it ends on standard error, the sorted list at the end
    print("%9.1f %8.1f %-7s %s" % result, file=sys.stderr, flush=True)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tree")
    parser.add_argument("jobs", nargs="?", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("-R", dest="regex")
    parser.add_argument("--top", type=int, default=0)
    args = parser.parse_args()
    tests = tests_of(args.tree, args.regex)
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
    for cpu, wall, state, name in results[: args.top or len(results)]:
        print("%9.1f %8.1f %-7s %s" % (cpu, wall, state, name))
    print("%d tests, %.0f s processor, %d failed" % (len(results), total, sum(r[2] == "failed" for r in results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
