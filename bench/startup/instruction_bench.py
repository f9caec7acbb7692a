#!/usr/bin/env python3
"""Instructions counted by callgrind, the panel against the minimal dialog in the same run.

Usage: instruction_bench.py PROGRAM MINIMAL_DIALOG FIRST_PAINT_PROBE [TICKS=100 [WARMUP=0]]

Each program runs under valgrind's callgrind on Qt's offscreen platform (unless QT_QPA_PLATFORM
names another) with the first-paint probe preloaded, which dumps the counts at the first paint and
again after TICKS ticks of the 100 ms timer (the minimal dialog gets a timer that does nothing),
counted after WARMUP ticks, in which the panel turns its needles to the angles it keeps.
The panel runs twice with a private, empty cache directory: cold, then warm with the images the
first run kept. Counts are a stable figure where wall times on a shared machine are not; they
leave out the X server and the kernel.
"""

import os
import re
import subprocess
import sys
import tempfile


def totals(path):
    """The instruction count in one callgrind output file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"(?:summary|totals):\s+(\d+)", line)
            if m:
                return int(m.group(1))
    return 0


def run(program, probe, ticks, warmup, workdir, tag, cache_home, stand_in):
    out = os.path.join(workdir, "callgrind." + tag)
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["LD_PRELOAD"] = probe
    env["VORANDEL_REPORT_FIRST_PAINT"] = "quit"
    env["VORANDEL_CALLGRIND_TICKS"] = str(ticks)
    env["VORANDEL_CALLGRIND_WARMUP_TICKS"] = str(warmup)
    env["XDG_CACHE_HOME"] = cache_home
    if stand_in:
        env["VORANDEL_CALLGRIND_STAND_IN_TICK"] = "1"
    subprocess.run(["valgrind", "--tool=callgrind", "--separate-threads=yes",
                    "--callgrind-out-file=" + out + ".%p", program],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   timeout=3600)
    # Files are <out>.<pid>.<dump>-<thread> for the dumps the probe asks for, which hold the main
    # thread only (dump 1 at the first paint, dump 2 after the ticks), and <out>.<pid>-<thread> at
    # the exit. The other threads (the thread pool drawing images) work at start-up, so their whole
    # run is counted to the first paint.
    result = {"paint_all": 0, "paint_main": 0, "ticks_main": 0}
    for name in os.listdir(workdir):
        m = re.fullmatch(re.escape("callgrind." + tag) + r"\.\d+(?:\.(\d+))?-(\d+)", name)
        if not m:
            continue
        dump, thread = int(m.group(1) or 0), int(m.group(2))
        count = totals(os.path.join(workdir, name))
        if dump == 1 and thread == 1:
            result["paint_main"] = count
            result["paint_all"] += count
        elif dump == 0 and thread != 1:
            result["paint_all"] += count
        elif dump == 2 and thread == 1:
            result["ticks_main"] = count
    return result


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    program, minimal, probe = sys.argv[1:4]
    ticks = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    warmup = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    with tempfile.TemporaryDirectory() as workdir:
        cache = os.path.join(workdir, "cache")
        os.mkdir(cache)
        bare = run(minimal, probe, ticks, warmup, workdir, "minimal", cache, True)
        cold = run(program, probe, ticks, 0, workdir, "cold", cache, False)
        warm = run(program, probe, ticks, warmup, workdir, "warm", cache, False)

    def m(n):
        return f"{n / 1e6:8.1f} M"

    print("start-up to first paint, all threads (main thread)")
    print(f"  minimal dialog  {m(bare['paint_all'])} ({m(bare['paint_main'])})")
    for name, r in (("panel, cold", cold), ("panel, warm", warm)):
        print(f"  {name:14}  {m(r['paint_all'])} ({m(r['paint_main'])})   "
              f"ratio {r['paint_all'] / bare['paint_all']:.2f} ({r['paint_main'] / bare['paint_main']:.2f})")
    print(f"{ticks} ticks of 100 ms after {warmup}, main thread")
    print(f"  minimal dialog  {m(bare['ticks_main'])}")
    per_tick = (warm["ticks_main"] - bare["ticks_main"]) / ticks
    print(f"  panel           {m(warm['ticks_main'])}   ratio {warm['ticks_main'] / max(bare['ticks_main'], 1):.1f}")
    print(f"  per tick, beyond the minimal dialog: {per_tick / 1e6:.2f} M")


if __name__ == "__main__":
    main()
