"""Checks the JSON look schema against the sample looks: the schema is a valid draft 2020-12 schema,
every sample passes it, and a sample broken in any of a table of ways is refused.

Usage: check_look_schema.py SCHEMA SAMPLE.json...
Run by Debian's /usr/bin/python3 with python3-jsonschema.
"""

import copy
import json
import sys

from jsonschema import Draft202012Validator


def broken(sample, path, value=None, remove=False):
    """A copy of sample with the value at path (keys and indices) replaced, or removed."""
    look = copy.deepcopy(sample)
    parent = look
    for key in path[:-1]:
        parent = parent[key]
    if remove:
        del parent[path[-1]]
    else:
        parent[path[-1]] = value
    return look


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)

    failures = 0
    samples = []
    for path in argv[2:]:
        with open(path, encoding="utf-8") as f:
            sample = json.load(f)
        samples.append(sample)
        errors = list(validator.iter_errors(sample))
        for error in errors[:3]:
            print(f"{path}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
        failures += bool(errors)
    print(f"{len(samples) - failures} of {len(samples)} samples pass the schema")

    needle = ["elements", 2, "needle"]
    ranges = [i for i, e in enumerate(samples[0]["elements"]) if "range" in e]
    zone = ["elements", ranges[0], "range", "zone"]
    zoned = broken(samples[0], zone, {"name": "redline", "severity": "critical"})
    cases = [
        ("a string for a length", broken(samples[0], needle + ["length"], "long")),
        ("a colour that is a name", broken(samples[0], needle + ["fill", "first"], "red")),
        ("a colour of five digits", broken(samples[0], needle + ["fill", "first"], "#12345")),
        ("a negative count", broken(samples[0], ["elements", 1, "layer", "majorMarks"], -1)),
        ("a count beyond 32 bits", broken(samples[0], ["elements", 1, "layer", "majorMarks"], 2**32)),
        ("a float beyond its range", broken(samples[0], ["elements", 0, "root", "width"], 1e39)),
        ("an unknown choice", broken(samples[0], needle + ["shape"], "triangle")),
        ("a missing field", broken(samples[0], needle + ["tipLength"], remove=True)),
        ("an unknown field", broken(samples[0], needle + ["tipWidth"], 1)),
        ("an unknown top-level field", broken(samples[0], ["comment"], "mine")),
        ("bits of the wrong length", broken(samples[0], ["elements", 1, "layer", "sweep"], "0x7ff8")),
        ("an element without a payload", broken(samples[0], needle, remove=True)),
        ("an element with two payloads", broken(samples[0], ["elements", 2, "cap"], samples[0]["elements"][3]["cap"])),
        ("a zone of no known severity", broken(zoned, zone + ["severity"], "fatal")),
        ("a zone without a name", broken(zoned, zone + ["name"], remove=True)),
        ("a zone with a blank name", broken(zoned, zone + ["name"], " ")),
        ("a zone on the scale background",
         broken(samples[0], ["elements", next(i for i, e in enumerate(samples[0]["elements"]) if "scaleBackground" in e),
                             "scaleBackground", "zone"], {"name": "redline", "severity": "critical"})),
        ("a field under its name and its former name",
         broken(broken(samples[0], needle + ["fill", "opacity"], 50), needle + ["fill", "word20"], 50)),
    ]
    # A field whose meaning became known is still read under its former name.
    formerKey = broken(samples[0], needle + ["fill", "word20"], 50)
    for error in list(validator.iter_errors(formerKey))[:3]:
        print(f"a field under its former name: {'/'.join(map(str, error.absolute_path))}: {error.message}")
        failures += 1
    # A range band may name a zone.
    for error in list(validator.iter_errors(zoned))[:3]:
        print(f"a zoned range: {'/'.join(map(str, error.absolute_path))}: {error.message}")
        failures += 1
    for what, look in cases:
        if validator.is_valid(look):
            print(f"the schema accepts {what}")
            failures += 1
    print(f"{len(cases)} broken samples checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
