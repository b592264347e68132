#!/usr/bin/env python3
"""Which allophones the listener confuses in an intel.py MRT run: mrt_confusions.py RESULTS.json

Each missed item is reduced to the allophones in which the word said and the word heard differ
(the dictionary renderer's transcription of each), and the pairs are counted."""
import collections
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import say_cmudict  # noqa: E402


def transcribe(word, words):
    return [n for n in say_cmudict.allophones_of(word, words) if not n.startswith("PA")]


def main():
    results = json.load(open(sys.argv[1]))
    words = say_cmudict.load_dictionary(say_cmudict.DICTIONARY)
    said_total = collections.Counter()
    missed = collections.Counter()
    pairs = collections.Counter()
    for item in results["items"]:
        if item["test"] != "mrt":
            continue
        ref = transcribe(item["reference"], words)
        hyp_word = (item.get("answer") or item.get("hypothesis") or "").split()
        heard = next((w for w in hyp_word if w in item["choices"]), None)
        position = 0 if item["position"] == "initial" else -1
        said = ref[position] if ref else "?"
        said_total[said] += 1
        if heard == item["reference"]:
            continue
        missed[said] += 1
        got = transcribe(heard, words)[position] if heard else "(nothing)"
        pairs[(said, got)] += 1
    print("allophone  said  missed")
    for name, n in sorted(said_total.items(), key=lambda kv: -missed[kv[0]] / kv[1]):
        print(f"{name:8} {n:5} {missed[name]:6}  {100 * missed[name] / n:5.1f}%")
    print("\nmost frequent confusions (said -> heard):")
    for (a, b), n in pairs.most_common(25):
        print(f"  {a:5} -> {b:9} {n}")


if __name__ == "__main__":
    main()
