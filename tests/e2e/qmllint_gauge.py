#!/usr/bin/env python3
"""qmllint on QML files that use GaugeItem from an installed QML module, held against a plain Item.

    qmllint_gauge.py QMLLINT IMPORT_DIR QMLTYPES [FILE.qml ...]

Lints each FILE, and a file written here that sets, reads or handles every property and signal the
installed type information (QMLTYPES) gives GaugeItem. Each file is linted twice: as it is, and with
every GaugeItem made a plain Item. A warning of the first run that the second does not give too (same
line, same message) is the module's fault: its types are not resolved, its base type is unknown, or a
property is missing. Warnings both runs give come from Qt's own modules and the file itself.
Exits 1 on any such warning, printing them.
"""

import json
import pathlib
import re
import subprocess
import sys
import tempfile

# What the file written here must at least cover, so that a type information that lost its
# properties cannot pass by having nothing to check.
KNOWN_PROPERTIES = {"look", "needle", "value", "loaded", "error"}

# A value to bind to a writable property, by its name or else by its type, and the QML type to read
# one into.
WRITE_VALUES_BY_NAME = {"look": '"looks/sample.json"', "needle": '"Needle2"'}
WRITE_VALUES = {
    "QString": '"text"',
    "QUrl": '"looks/sample.json"',
    "double": "42.5",
    "float": "42.5",
    "int": "3",
    "bool": "true",
}
READ_TYPES = {"QString": "string", "QUrl": "url", "double": "real", "float": "real", "int": "int", "bool": "bool"}


def gauge_item_members(qmltypes):
    """The properties (name, type, read-only) and signals of the component exported as GaugeItem."""
    text = pathlib.Path(qmltypes).read_text(encoding="utf-8")
    for component in re.split(r"\n\s*Component\s*\{", text)[1:]:
        if not re.search(r'exports:\s*\[[^\]]*"VorandelGauge/GaugeItem ', component):
            continue
        properties = []
        for block in re.findall(r"Property\s*\{(.*?)\}", component, re.S):
            name = re.search(r'name:\s*"([^"]+)"', block).group(1)
            kind = re.search(r'type:\s*"([^"]+)"', block).group(1)
            readonly = re.search(r"isReadonly:\s*true", block) is not None
            properties.append((name, kind, readonly))
        signals = re.findall(r'Signal\s*\{\s*name:\s*"([^"]+)"', component)
        return properties, signals
    sys.exit(f"qmllint_gauge: {qmltypes} exports no GaugeItem")


def every_member_file(properties, signals):
    lines = ["import QtQuick", "import VorandelGauge", "", "Item {", "    id: root", "    width: 200",
             "    height: 200", ""]
    reads = []
    lines += ["    GaugeItem {", "        id: gauge", "        anchors.fill: parent"]
    for name, kind, readonly in properties:
        value = WRITE_VALUES_BY_NAME.get(name, WRITE_VALUES.get(kind))
        if not readonly and value is not None:
            lines.append(f"        {name}: {value}")
        reads.append(f"    readonly property {READ_TYPES.get(kind, 'var')} {name}Read: gauge.{name}")
    for signal in signals:
        handler = "on" + signal[0].upper() + signal[1:]
        lines.append(f'        {handler}: console.log("{signal}")')
    lines += ["    }", ""] + reads + ["}", ""]
    return "\n".join(lines)


def warnings(qmllint, import_dir, path):
    run = subprocess.run([qmllint, "--json", "-", "-I", import_dir, str(path)],
                         capture_output=True, text=True, check=False)
    try:
        report = json.loads(run.stdout)
    except json.JSONDecodeError:
        sys.exit(f"qmllint_gauge: qmllint gave no JSON for {path}: {run.stderr}")
    found = set()
    for entry in report["files"]:
        for warning in entry["warnings"]:
            if warning["type"] in ("warning", "critical"):
                found.add((warning.get("line", 0), warning["message"]))
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    qmllint, import_dir, qmltypes = sys.argv[1:4]
    properties, signals = gauge_item_members(qmltypes)
    missing = KNOWN_PROPERTIES - {name for name, _, _ in properties}
    if missing:
        sys.exit(f"qmllint_gauge: GaugeItem's type information lacks {', '.join(sorted(missing))}")

    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        every = tmp / "EveryProperty.qml"
        every.write_text(every_member_file(properties, signals), encoding="utf-8")
        files = [every] + [pathlib.Path(f) for f in sys.argv[4:]]
        for index, path in enumerate(files):
            text = path.read_text(encoding="utf-8")
            if "GaugeItem" not in text:
                sys.exit(f"qmllint_gauge: {path} uses no GaugeItem")
            plain = tmp / f"plain-{index}-{path.name}"
            plain.write_text(re.sub(r"\bGaugeItem\b", "Item", text), encoding="utf-8")
            own = sorted(warnings(qmllint, import_dir, path) - warnings(qmllint, import_dir, plain))
            for line, message in own:
                print(f"{path}:{line}: {message}")
            if own:
                failed = True
                if path == every:
                    print(f"--- {path.name}, written from {qmltypes}:\n{every.read_text(encoding='utf-8')}")
            else:
                print(f"qmllint: {path.name}: no warning beyond a plain Item's")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
