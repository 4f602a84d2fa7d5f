#!/usr/bin/python3
"""The lowest login FRR any single threshold offset reaches on recorded scores.

Reads a score file of recognition_eval --scores (best of a --stepup run) and replays the
step-up logins of typing/recognition/step_up_login.h on it with every run's threshold moved by
one offset: the user's logins take a session's typings in order, each impostor's logins start at
each of its rows and take its following rows (from its first again after its last), as
bench/recognition_eval_login.h does. For each target login FAR it finds the smallest offset
whose impostor logins stay within it and prints the login FRR there. The offset is chosen on
the test scores themselves, so this is a bound for threshold rules, not a figure of one; the
adaptation is the one the recorded run made.

    bench/login_offset_bound.py scores.csv adaptive 0.05 0.03 0.01
"""
import collections
import csv
import sys

BAND_LOW, BAND_HIGH, FINAL_CUT, MOST_TYPINGS = -0.25, 0.0, -0.05, 3
ROWS_PER_TEST_IMPOSTOR = 5


def login(margins, start, wrap, offset):
    """(granted, typings) of one login from margins[start]."""
    total, typings, i = 0.0, 0, start
    while True:
        if i >= len(margins):
            if not wrap or len(margins) < MOST_TYPINGS:
                return typings > 0 and total / typings >= FINAL_CUT, typings
            i = 0
        total += margins[i] - offset
        typings += 1
        mean = total / typings
        if typings >= MOST_TYPINGS:
            return mean >= FINAL_CUT, typings
        if mean >= BAND_HIGH:
            return True, typings
        if mean < BAND_LOW:
            return False, typings
        i += 1


def read(path, recogniser):
    genuine, impostor = collections.OrderedDict(), collections.OrderedDict()
    with open(path, newline="") as file:
        for row in csv.DictReader(file):
            if row["recogniser"] != recogniser:
                continue
            key = (row["subject"], row["split"], row["session"])
            margin = float(row["score"]) - float(row["threshold"])
            (genuine if row["typist"] == "genuine" else impostor).setdefault(key, []).append(margin)
    impostors = [margins[j:j + ROWS_PER_TEST_IMPOSTOR]
                 for margins in impostor.values()
                 for j in range(0, len(margins), ROWS_PER_TEST_IMPOSTOR)]
    return list(genuine.values()), impostors


def rates(genuine, impostors, offset):
    logins = refused = 0
    for margins in genuine:
        i = 0
        while i < len(margins):
            granted, typings = login(margins, i, False, offset)
            logins += 1
            refused += not granted
            i += typings
    tries = granted_tries = 0
    for margins in impostors:
        for i in range(len(margins)):
            tries += 1
            granted_tries += login(margins, i, True, offset)[0]
    return refused / logins, granted_tries / tries


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    genuine, impostors = read(sys.argv[1], sys.argv[2])
    for target in map(float, sys.argv[3:]):
        low, high = -0.5, 1.0  # the FAR falls as the offset grows
        for _ in range(40):
            middle = (low + high) / 2
            if rates(genuine, impostors, middle)[1] <= target:
                high = middle
            else:
                low = middle
        frr, far = rates(genuine, impostors, high)
        print(f"{sys.argv[2]} FAR_TARGET={target:.4f} OFFSET={high:+.4f} LOGIN_FRR={frr:.4f} LOGIN_FAR={far:.4f}")


if __name__ == "__main__":
    main()
