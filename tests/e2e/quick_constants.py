#!/usr/bin/env python3
"""Writes the game constants table of the quick play tests: the sample data's, but for a local game's game speed
(field44), which is 0, the turn controller's fastest (40 ms of real time per step in place of 100 ms).

usage: quick_constants.py CONTENT_FOLDER BUILD_SAMPLE_DATA OUTPUT_TABLE
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    content, builder, output = sys.argv[1:]
    work = tempfile.mkdtemp(prefix="qz_quick_")
    try:
        copy = os.path.join(work, "content")
        shutil.copytree(content, copy)
        table = os.path.join(copy, "database", "GameConstants.csv")
        with open(table, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        column = rows[0].index("field44")
        for row in rows[1:]:
            row[column] = "0"
        with open(table, "w", newline="", encoding="utf-8") as f:
            csv.writer(f, lineterminator="\n").writerows(rows)
        data = os.path.join(work, "data")
        subprocess.run([builder, copy, data], check=True, stdout=subprocess.DEVNULL)
        os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
        shutil.copy(os.path.join(data, "Database", "GameConstants.tzr"), output)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
