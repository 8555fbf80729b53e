"""Compares Prometheus's answer for marlox_actions_today with korvex-sim's
truth for one day: every account of the truth, every kind, nothing more.

usage: compare-today.py QUERY_JSON TRUTH_FILE YYYY-MM-DD
"""
import json
import sys

KINDS = ("follow", "unfollow", "like")

answer = json.load(open(sys.argv[1], encoding="utf-8"))
if answer.get("status") != "success":
    sys.exit("the query failed: %s" % answer)
scraped = {}
for series in answer["data"]["result"]:
    labels = series["metric"]
    scraped[(labels["account"], labels["kind"])] = int(float(series["value"][1]))

expected = {}
for line in open(sys.argv[2], encoding="utf-8").read().splitlines():
    name, day, *counts = line.split(";")
    for kind in KINDS:
        expected.setdefault((name, kind), 0)
    if day == sys.argv[3]:
        for kind, count in zip(KINDS, counts):
            expected[(name, kind)] = int(count)

if scraped != expected:
    for key in sorted(set(scraped) | set(expected)):
        if scraped.get(key) != expected.get(key):
            print("%s %s: Prometheus %s, truth %s" % (key[0], key[1], scraped.get(key), expected.get(key)))
    sys.exit("marlox_actions_today differs from the truth")
accounts = sorted({name for name, _ in expected})
print("marlox_actions_today matches the truth for %d accounts: %s" % (len(accounts), ", ".join(accounts)))
