"""The command line the package comparisons share: ORIGINAL SAVED [ORIGINAL SAVED ...] after the
options. Each pair is compared by the script's own function; with several pairs, the differences of
each pair follow a line naming its original. Exits with 1 when any pair differs."""
import sys


def compare_pairs(files, compare):
    pairs = list(zip(files[0::2], files[1::2]))
    failed = False
    for original, saved in pairs:
        differences = compare(original, saved)
        if differences and len(pairs) > 1:
            print("== %s" % original)
        for line in differences:
            print(line)
        failed = failed or bool(differences)
    sys.exit(1 if failed else 0)
