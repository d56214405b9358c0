#!/usr/bin/python3
"""Stands in for a desktop program in the tests: writes its arguments (after the first, which
names the record file) to that file, one per line, and ends."""
import sys

with open(sys.argv[1], "w") as out:
    for argument in sys.argv[2:]:
        out.write(argument + "\n")
