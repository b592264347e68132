#!/usr/bin/env python3
"""Writes Tellora's pronouncing dictionary (cmudict.txt) from the CMU pronouncing dictionary.

Sources, as Debian ships them (needed only to run this script, never by the build):
  festlex-cmu         /usr/share/festival/dicts/cmu/cmudict-0.4.out: CMU dictionary 0.4 with
                      stress (stressed or not), syllables and part-of-speech variants;
  festlex-poslex      /usr/share/festival/dicts/wsj.wp39.poslexR: how often each word is a noun,
                      a verb and so on, to choose which variant a word takes by default;
  pocketsphinx-en-us  /usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict: the later CMU
                      dictionary without stress, for the words festival's lacks (contractions such
                      as "don't", names, newer words).

Output: one line per word, sorted by its bytes, after the comment lines that begin with "#":

    WORD PHONES [|N PHONES] [|V PHONES]

WORD is in upper case (letters and apostrophes); PHONES are CMU phones (AX is the unstressed
schwa), every vowel followed by 1 when its syllable is stressed and 0 when not, or by nothing
where the source gives no stress. The first PHONES are the word's usual reading; "|N" gives the
reading after a word such as "the" or "my", "|V" the reading after a word such as "to", "will" or
"they", where they differ from it ("WIND W IH1 N D |V W AY1 N D").

Changes to the sources, as their licences ask that changes be marked: function words (FUNCTION
below) are written unstressed, as they are said in running speech; the articles take their full
forms (FULL_FORMS); a few readings are corrected (CORRECTED); words of one letter other than A
and I are left out, since the translator names such letters; words with characters other than
letters and apostrophes are left out.

    python3 dictionary/make_dictionary.py [--out dictionary/cmudict.txt]
"""
import argparse
import math
import re
import subprocess
import sys

FESTIVAL = "/usr/share/festival/dicts/cmu/cmudict-0.4.out"
POSLEX = "/usr/share/festival/dicts/wsj.wp39.poslexR"
POCKETSPHINX = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict"

VOWELS = {"AA", "AE", "AH", "AO", "AW", "AX", "AY", "EH", "ER", "EY", "IH", "IY", "OW", "OY",
          "UH", "UW"}

# Said weak in running speech: articles, prepositions, conjunctions, pronouns and auxiliaries.
FUNCTION = set("""
a an the and or but nor of to in on at by for with from into onto upon as than is are was were
be been am it its he she we they you i me him her us them my his our your their there this that
these those do does did has have had will would can could shall should may might must if so
then which who whom whose when where while what
""".split())

# The articles in their full forms, unstressed as every function word: a schwa standing alone,
# all of "a" and the vowel of "the", is the sound that Tellora's voices make least clear, and a
# voice that pauses after every word, as the sample voice does, says them so.
FULL_FORMS = {"a": "EY0", "the": "DH IY0"}

# Readings of the sources that are wrong for running text.
CORRECTED = {
    "read": ["R IY1 D"],  # festival's has only the past tense
    "reading": ["R IY1 D IH0 NG"],  # festival's noun is the town
}

# The share of each Penn Treebank tag among the words of the Wall Street Journal corpus
# (approximately), to turn the lexicon's P(word | tag) into P(tag | word).
TAG_SHARE = {
    "nn": 0.132, "in": 0.105, "nnp": 0.094, "dt": 0.083, "jj": 0.061, "nns": 0.060,
    "rb": 0.032, "vbd": 0.030, "vb": 0.026, "cc": 0.025, "prp": 0.018, "vbz": 0.022,
    "vbn": 0.021, "vbg": 0.016, "vbp": 0.014, "md": 0.010, "pos": 0.009, "prp$": 0.009,
    "jjr": 0.004, "jjs": 0.002, "rbr": 0.002, "wdt": 0.005, "wp": 0.003, "nnps": 0.003,
    "rp": 0.003, "cd": 0.038, "to": 0.024, "ex": 0.001, "uh": 0.0001, "fw": 0.0002,
}
# The tags that each part of speech of festival's variants stands for.
POS_TAGS = {
    "v": {"vb", "vbp", "vbz", "vbg", "md"},
    "v_p": {"vbd", "vbn"},
    "n": {"nn", "nns", "nnp", "nnps"},
    "j": {"jj", "jjr", "jjs", "rb", "rbr", "rbs"},
    "dt": {"dt"},
}
VERB_POS = {"v", "v_p", "vl"}

WORD = re.compile(r"^[a-z']+$")


def festival_entries(path):
    """word -> [(part of speech, phones)] in the file's order; phones carry stress digits."""
    entries = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r'\("(.*?)" (\S+) \((.*)\)\)\s*$', line)
            if not m:
                continue
            word, pos, syllables = m.group(1).lower(), m.group(2), m.group(3)
            phones = []
            for syllable, stress in re.findall(r"\(\(([^()]*)\) (\d)\)", syllables):
                for p in syllable.upper().split():
                    phones.append(p + stress if p in VOWELS else p)
            entries.setdefault(word, []).append((pos, " ".join(phones)))
    return entries


def pocketsphinx_entries(path):
    """word -> its first reading, without stress."""
    entries = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.split()
            if parts and "(" not in parts[0]:
                entries.setdefault(parts[0].lower(), " ".join(parts[1:]))
    return entries


def tag_shares(path):
    """word -> {tag: the share of the word's uses with that tag}, from the tagger's lexicon."""
    shares = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r'\("(.*?)" \((.*?)\) \(\) \)', line)
            if not m:
                continue
            weights = {tag: math.exp(float(lp)) * TAG_SHARE.get(tag, 0.001)
                       for tag, lp in re.findall(r"\((\S+) (-?[\d.]+)\)", m.group(2))}
            total = sum(weights.values())
            if total > 0:
                shares[m.group(1).lower()] = {t: w / total for t, w in weights.items()}
    return shares


def readings(variants, shares):
    """The usual reading (the variant whose part of speech the word has most often), and the
    readings after a noun's cue and after a verb's cue where they differ from it."""
    if len({p for _, p in variants}) == 1:
        return variants[0][1], None, None
    nominal = [(pos, p) for pos, p in variants if pos not in VERB_POS]

    def share(pos):
        tags = POS_TAGS.get(pos, set())
        if pos not in VERB_POS and len(nominal) == 1:
            tags = set(shares) - POS_TAGS["v"] - POS_TAGS["v_p"]
        return sum(shares.get(t, 0.0) for t in tags)

    # max keeps the first of equals: the order of the file.
    usual = max(variants, key=lambda v: share(v[0]))[1]
    noun = max(nominal, key=lambda v: share(v[0]))[1] if nominal else None
    verb = next((p for pos, p in variants if pos == "v"), None)
    return usual, noun if noun != usual else None, verb if verb != usual else None


def weak(phones):
    return " ".join(p[:-1] + "0" if p[-1] == "1" else p for p in phones.split())


def estimated_stress(word, phones, festival):
    """Stress for a word festival's dictionary lacks: a word of one syllable is stressed; a
    possessive or plural takes its stem's; otherwise none is known."""
    vowels = [p for p in phones.split() if p in VOWELS]
    if len(vowels) == 1:
        return " ".join(p + "1" if p in VOWELS else p for p in phones.split())
    for ending in ("'s", "s'", "'", "s"):
        stem = word[: -len(ending)]
        if word.endswith(ending) and stem in festival:
            stem_phones = festival[stem][0][1].split()
            bare = [re.sub(r"\d$", "", p) for p in stem_phones]
            mine = phones.split()
            if mine[: len(bare)] == bare:
                rest = [p + "0" if p in VOWELS else p for p in mine[len(bare):]]
                return " ".join(stem_phones + rest)
    return phones


def source_versions():
    versions = []
    for package in ("festlex-cmu", "festlex-poslex", "pocketsphinx-en-us"):
        try:
            out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                 capture_output=True, text=True, check=True).stdout
        except (OSError, subprocess.CalledProcessError):
            out = "unknown version"
        versions.append(f"{package} {out}")
    return versions


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--festival", default=FESTIVAL)
    ap.add_argument("--poslex", default=POSLEX)
    ap.add_argument("--pocketsphinx", default=POCKETSPHINX)
    ap.add_argument("--out", default="dictionary/cmudict.txt")
    args = ap.parse_args()

    festival = festival_entries(args.festival)
    shares = tag_shares(args.poslex)
    lines = {}
    for word, variants in festival.items():
        if WORD.match(word):
            lines[word] = readings(variants, shares.get(word, {}))
    for word, phones in pocketsphinx_entries(args.pocketsphinx).items():
        if WORD.match(word) and word not in lines:
            lines[word] = (estimated_stress(word, phones, festival), None, None)
    for word, reading in CORRECTED.items():
        lines[word] = (reading[0], None, None)
    for word, reading in FULL_FORMS.items():
        lines[word] = (reading, None, None)

    festival_v, poslex_v, pocketsphinx_v = source_versions()
    with open(args.out, "w", encoding="ascii", newline="\n") as out:
        out.write(f"# Made by dictionary/make_dictionary.py from {festival_v} (cmudict-0.4.out), "
                  f"{poslex_v} (wsj.wp39.poslexR) and {pocketsphinx_v} (cmudict-en-us.dict); "
                  "see dictionary/COPYING.\n")
        out.write("# WORD PHONES [|N PHONES] [|V PHONES]: CMU phones, a vowel's stress 1 or 0; "
                  "|N after a noun's cue, |V after a verb's.\n")
        count = 0
        for word in sorted(lines):
            if len(word) == 1 and word not in ("a", "i"):
                continue
            usual, after_noun_cue, after_verb_cue = lines[word]
            if word in FUNCTION:
                usual = weak(usual)
            line = word.upper() + " " + usual
            if after_noun_cue:
                line += " |N " + after_noun_cue
            if after_verb_cue:
                line += " |V " + after_verb_cue
            out.write(line + "\n")
            count += 1
    print(f"{args.out}: {count} words", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
