#!/usr/bin/env python3
"""Reads a report file as a spreadsheet import does (TAB-separated, no quoting) with
Python's csv module and prints what it found as JSON: the two title lines, the column
names and the rows."""
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="ascii") as f:
    lines = list(csv.reader(f, delimiter="\t", strict=True))
print(json.dumps({"title": lines[0], "separator": lines[1], "columns": lines[2],
                  "rows": lines[3:]}))
