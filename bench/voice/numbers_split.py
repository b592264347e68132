#!/usr/bin/env python3
"""Word error rate of an intel.py numbers run, split by whether the number was written with a
thousands separator: numbers_split.py RESULTS.json

Tellora reads a comma between digits as a pause, so "3,251" is said as "three, two hundred
fifty one", which the listener's grammar cannot hold; the numbers without a separator show the
voice alone. The errors are intel.py's own, as it stored them with each item."""
import json
import sys


def main():
    totals = {"without separator": [0, 0, 0], "with separator": [0, 0, 0]}
    for item in json.load(open(sys.argv[1]))["items"]:
        if item["test"] != "numbers":
            continue
        group = totals["with separator" if "," in item["text"] else "without separator"]
        group[0] += 1
        group[1] += item["errors"]
        group[2] += item["ref_words"]
    for name, (items, errors, words) in totals.items():
        if items:
            print(f"{name:18} {items:3} items  WER {100 * errors / words:5.1f} %")


if __name__ == "__main__":
    main()
