#!/usr/bin/env python3
"""Runs the leak run under LeakSanitizer and fails on any leak allocated by our own code.

A leak "points into our code" when the first frame of its allocation stack that is not the
allocator itself lies in a source file of this repository. Leaks that the desktop libraries keep
until exit (fonts, Qt's own caches) are counted and listed, not failed on.
usage: check_leaks.py LEAK_RUN SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

ALLOCATORS = re.compile(r"\b(operator new|operator new\[\]|malloc|calloc|realloc|strdup|posix_memalign|__interceptor_\w+)\b")
FRAME = re.compile(r"^\s*#(\d+) 0x[0-9a-f]+ in (.*?) (\S+?)(?::\d+)*(?::\d+)?$")


def main():
    driver, source_dir = sys.argv[1], os.path.realpath(sys.argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "lsan")
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = f"detect_leaks=1:log_path={log}:abort_on_error=0"
        env["LSAN_OPTIONS"] = "exitcode=0:report_objects=0"
        run = subprocess.run([driver], env=env, capture_output=True, text=True, timeout=600)
        sys.stdout.write(run.stdout)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            print(f"leak run failed with exit code {run.returncode}")
            return 1
        report = ""
        for name in os.listdir(tmp):
            with open(os.path.join(tmp, name), errors="replace") as f:
                report += f.read()

    ours, theirs = [], []
    for block in re.split(r"\n(?=(?:Direct|Indirect) leak of )", report):
        if not block.startswith(("Direct leak", "Indirect leak")):
            continue
        header = block.splitlines()[0]
        site = None
        for line in block.splitlines()[1:]:
            m = FRAME.match(line)
            if not m:
                continue
            function, location = m.group(2), m.group(3)
            if ALLOCATORS.search(function) or "/compiler-rt/" in location or "asan_" in location:
                continue
            site = (function, location)
            break
        if site and os.path.realpath(site[1].split(":")[0]).startswith(source_dir + os.sep):
            ours.append((header, site))
        else:
            theirs.append((header, site))

    print(f"LeakSanitizer: {len(ours)} leaks allocated in our code, {len(theirs)} in the libraries")
    for header, site in ours:
        print(f"  OURS {header}\n       at {site[0]} {site[1]}")
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main())
