#!/usr/bin/env python3
"""Speaking rate of an intel.py run: the words of its Harvard sentences over the length of their
audio, pauses and the silence at both ends included: words_a_minute.py RESULTS.json..."""
import json
import sys


def words_a_minute(path):
    words = seconds = 0.0
    for item in json.load(open(path))["items"]:
        if item["test"] == "harvard" and item.get("audio_seconds"):
            words += len(item["reference"].split())
            seconds += item["audio_seconds"]
    return 60.0 * words / seconds if seconds else None


def main():
    for path in sys.argv[1:]:
        rate = words_a_minute(path)
        print(f"{path}: " + (f"{rate:.0f} words a minute" if rate else "no Harvard sentences"))


if __name__ == "__main__":
    main()
