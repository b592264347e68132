#!/usr/bin/env python3
"""Word error rate of an intel.py numbers run, split by whether the number was written with a
thousands separator: numbers_split.py RESULTS.json

Tellora reads a comma between digits as a pause, so "3,251" is said as "three, two hundred
fifty one", which the listener's grammar cannot hold; the numbers without a separator show the
voice alone. Scored as intel.py does: lower case, "and" ignored."""
import json
import sys


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        previous, row[0] = row[:], i
        for j in range(1, len(b) + 1):
            row[j] = min(previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1]))
    return row[-1]


def words(text):
    return [w for w in (text or "").lower().split() if w != "and"]


def main():
    totals = {"without separator": [0, 0, 0], "with separator": [0, 0, 0]}
    for item in json.load(open(sys.argv[1]))["items"]:
        if item["test"] != "numbers":
            continue
        reference, heard = words(item["reference"]), words(item.get("hypothesis"))
        group = totals["with separator" if "," in item["text"] else "without separator"]
        group[0] += 1
        group[1] += edit_distance(reference, heard)
        group[2] += len(reference)
    for name, (items, errors, count) in totals.items():
        if items:
            print(f"{name:18} {items:3} items  WER {100 * errors / count:5.1f} %")


if __name__ == "__main__":
    main()
