#!/usr/bin/python3
"""Reads the tables of the table-export tests with two independent dBase readers.

Runs the export test program with KEX_DBF_CHECK_DIR set; its tests leave tables there, each with
a JSON file of what a reader must find. Every table is read by dbfread (field descriptors, the
header's record count, the values) and by `dbview -i` (record count, header and record length).
Fails on any difference, and when no table was read at all.

Usage: check_tables.py <export test program> <work folder>
"""

import datetime
import json
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys

import dbfread


def run_tests(program, folder):
    env = dict(os.environ, KEX_DBF_CHECK_DIR=str(folder), QT_QPA_PLATFORM="offscreen")
    done = subprocess.run([program, "--gtest_filter=TableExport.*"], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=300)
    if done.returncode != 0:
        print(done.stdout)
        raise SystemExit(f"the export tests failed ({done.returncode})")


def same_value(want, got):
    if want is None or got is None:
        return want is got
    if isinstance(got, datetime.date):
        return want == got.isoformat()
    if isinstance(want, float) or isinstance(got, float):
        return isinstance(got, (int, float)) and math.isclose(want, got, rel_tol=0, abs_tol=1e-9)
    return want == got


def check_dbfread(path, want, problems):
    table = dbfread.DBF(str(path), encoding="cp1250", char_decode_errors="strict", load=True)
    fields = [[f.name, f.type, f.length, f.decimal_count] for f in table.fields]
    if fields != want["fields"]:
        problems.append(f"dbfread fields {fields}, expected {want['fields']}")
    if table.header.numrecords != want["records"]:
        problems.append(f"dbfread header count {table.header.numrecords}, "
                        f"expected {want['records']}")
    if "rows" not in want:
        return
    rows = [list(record.values()) for record in table.records]
    if len(rows) != len(want["rows"]):
        problems.append(f"dbfread read {len(rows)} records, expected {len(want['rows'])}")
        return
    for r, (got, expected) in enumerate(zip(rows, want["rows"])):
        for c, (g, e) in enumerate(zip(got, expected)):
            if not same_value(e, g):
                problems.append(f"dbfread record {r} field {c}: {g!r}, expected {e!r}")


def check_dbview(path, want, problems):
    done = subprocess.run(["dbview", "-i", str(path)], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=60)
    text = done.stdout.decode("cp1250", errors="replace")
    facts = {}
    for key in ("Number of recs", "Header length", "Record length"):
        found = re.search(re.escape(key) + r"\s*:\s*(\d+)", text)
        facts[key] = int(found.group(1)) if found else None
    expected = {
        "Number of recs": want["records"],
        "Header length": 32 * len(want["fields"]) + 33,
        "Record length": 1 + sum(f[2] for f in want["fields"]),
    }
    for key, value in expected.items():
        if facts[key] != value:
            problems.append(f"dbview {key}: {facts[key]}, expected {value}")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    program, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    if shutil.which("dbview") is None:
        raise SystemExit("dbview is missing (tools/setup-debian.sh installs it)")
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    run_tests(program, folder)

    checked = 0
    failed = False
    for expected_file in sorted(folder.glob("*.json")):
        table = expected_file.with_suffix(".dbf")
        want = json.loads(expected_file.read_text())
        problems = []
        check_dbfread(table, want, problems)
        check_dbview(table, want, problems)
        checked += 1
        print(f"{table.name}: {'ok' if not problems else 'DIFFERS'}")
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    if checked == 0:
        raise SystemExit("no table was left for the readers")
    if failed:
        raise SystemExit("a reader found something else than the export tests expect")
    print(f"{checked} tables read alike by dbfread and dbview")


if __name__ == "__main__":
    main()
