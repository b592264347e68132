#!/usr/bin/env python3
"""Render English through Tellora's allophone samples with a pronouncing dictionary.

A measuring aid for the voice alone, apart from the letter rules: each word is looked up in the
CMU pronouncing dictionary that comes with pocketsphinx-en-us, its phones are mapped to SP0256-AL2
allophones by the data sheet's usage notes (which variant before which vowel, word-initial or
final), words are separated by PA4 PA3 as the translator does, and tellora-voicejoin joins the
samples. Used as the --render command of the intelligibility tool:

    intel.py --render 'python3 bench/voice/say_cmudict.py --phonemes build/phonemes
        --join build/voice/tellora-voicejoin {wav} {text}' --numbers-as words ...
"""
import argparse
import os
import dbm
import re
import subprocess
import sys
import tempfile

DICTIONARY = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict"
WORD_GAP = ["PA4", "PA3"]

FRONT = {"IY", "IH", "EY", "EH", "AE", "YR", "XR"}
BACK = {"UW2", "UW1", "UH", "OW", "OY", "AO", "OR", "AR", "AA"}
VOWELS = FRONT | BACK | {"AX", "AY", "AW", "ER1", "ER2", "EL"}

SIMPLE = {
    "AA": "AA", "AE": "AE", "AO": "AO", "AW": "AW", "AY": "AY", "EH": "EH", "EY": "EY",
    "IH": "IH", "IY": "IY", "OW": "OW", "OY": "OY", "UH": "UH", "UW": "UW2", "AH": "AX",
    "CH": "CH", "JH": "JH", "F": "FF", "V": "VV", "TH": "TH", "S": "SS", "Z": "ZZ",
    "SH": "SH", "ZH": "ZH", "M": "MM", "NG": "NG", "L": "LL", "W": "WW",
}
MISSING = {"sud": b"S AH D", "cud": b"K AH D"}  # MRT words the dictionary lacks
R_COLOURED = {"AA": "AR", "AO": "OR", "OW": "OR", "EH": "XR", "EY": "XR", "AE": "XR",
              "IH": "YR", "IY": "YR"}


def load_dictionary(path):
    """The dictionary as an on-disk hash in the temporary folder, so a lookup reads little."""
    cache = os.path.join(tempfile.gettempdir(), "tellora-cmudict")
    try:
        return dbm.open(cache, "r")
    except dbm.error:
        pass
    with dbm.open(cache + ".tmp", "n") as db:
        for word, phones in read_dictionary(path).items():
            db[word] = " ".join(phones)
    for name in os.listdir(tempfile.gettempdir()):
        if name.startswith("tellora-cmudict.tmp"):
            os.replace(os.path.join(tempfile.gettempdir(), name),
                       os.path.join(tempfile.gettempdir(), name.replace(".tmp", "")))
    return dbm.open(cache, "r")


def read_dictionary(path):
    words = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.split()
            if parts and "(" not in parts[0]:
                words[parts[0].lower()] = [re.sub(r"\d", "", p) for p in parts[1:]]
    return words


def to_allophones(phones):
    """Maps one word's phones to allophone names."""
    bare = phones
    syllables = sum(p in SIMPLE and len(p) == 2 and p[0] in "AEIOU" or p == "ER" for p in phones)
    out = []
    i = 0
    while i < len(bare):
        p = bare[i]
        nxt = bare[i + 1] if i + 1 < len(bare) else None
        if p in R_COLOURED and nxt == "R":
            out.append(R_COLOURED[p])
            i += 2
            continue
        if p == "ER":
            out.append("ER2" if syllables == 1 else "ER1")
        elif p == "AH" and syllables > 1 and nxt == "L" and i + 2 == len(bare):
            out.append("EL")
            i += 2
            continue
        elif p == "UW" and len(out) > 1 and out[-1] == "Y":
            out.append("UW1")
        elif p in SIMPLE:
            out.append(SIMPLE[p])
        else:
            out.append(p)  # consonants with variants, settled below
        i += 1
    return [variant(out, k) for k in range(len(out))]


def variant(seq, k):
    p = seq[k]
    after = seq[k + 1] if k + 1 < len(seq) else None
    before = seq[k - 1] if k > 0 else None
    first, last = k == 0, after is None
    vowel_after = after in VOWELS
    if p == "B":
        return "BB2" if first and vowel_after else "BB1"
    if p == "D":
        return "DD1" if last else "DD2"
    if p == "T":
        return "TT1" if after == "SS" and k + 2 == len(seq) else "TT2"
    if p == "P":
        return "PP"
    if p == "K":
        if last or all(q not in VOWELS for q in seq[k + 1:]):
            return "KK2"
        return "KK3" if after in BACK else "KK1"
    if p == "G":
        if after in ("IY", "IH", "EY", "EH", "YR", "XR"):
            return "GG1"
        if after in ("UW2", "UW1", "UH", "OW", "OY", "AX", "LL", "R"):
            return "GG2"
        return "GG3"
    if p == "N":
        return "NN2" if after in BACK else "NN1"
    if p == "HH":
        return "HH2" if after in BACK else "HH1"
    if p == "R":
        return "RR1" if first or before in VOWELS else "RR2"
    if p == "Y":
        return "YY2" if first else "YY1"
    if p == "DH":
        return "DH1" if first else "DH2"
    return p


def allophones_of(text, words):
    names = list(WORD_GAP)
    for word in re.findall(r"[a-z']+", text.lower()):
        entry = words.get(word) or words.get(word.strip("'")) or MISSING.get(word)
        if entry is None:
            print(f"say_cmudict: no pronunciation for {word!r}", file=sys.stderr)
            continue
        names += to_allophones(entry.decode().split()) + WORD_GAP
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--phonemes", help="folder of the samples")
    ap.add_argument("--join", help="the tellora-voicejoin program")
    ap.add_argument("--print", action="store_true", help="print the allophones, render nothing")
    ap.add_argument("--map-for", metavar="INTEL_PY",
                    help="print text TAB allophones for every item of that intel.py, for render_mapped.sh")
    ap.add_argument("wav", nargs="?")
    ap.add_argument("text", nargs="?")
    args = ap.parse_args()
    words = load_dictionary(DICTIONARY)
    if args.map_for:
        sys.path.insert(0, os.path.dirname(os.path.abspath(args.map_for)))
        import intel
        for numbers_as in ("digits", "words"):
            for item in intel.build_items(intel.TESTS, numbers_as):
                print(item["text"] + "\t" + " ".join(allophones_of(item["text"], words)))
        return 0
    names = allophones_of(args.text, words)
    if args.print:
        print(" ".join(names))
        return 0
    return subprocess.run([args.join, args.phonemes, args.wav] + names).returncode


if __name__ == "__main__":
    sys.exit(main())
