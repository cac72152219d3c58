#!/usr/bin/env python3
"""The state check of the examples' test.sh scripts: every value named in the
expected JSON object must be in the --state-out file with the same value.

usage: state_has.py STATE.json '{"name": value, ...}'
"""
import json
import sys

got = json.load(open(sys.argv[1]))
want = json.loads(sys.argv[2])
bad = {k: got.get(k) for k in want if got.get(k) != want[k]}
if bad:
    sys.exit(f"{sys.argv[1]}: got {bad}, expected {want}")
