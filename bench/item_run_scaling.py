#!/usr/bin/env python3
"""Item runs over growing listings: the time per system must not grow with the list.

Lays out a PRTG-like installation in a temporary directory, starts sapsim with one
simulated system (zero delays) that serves every listed profile, and times the sensor's
item run ("ITEM=Response:Time") over listings of each size. Reports the median wall time
per size, the time per system, and the marginal time per system beyond a one-system run
(which takes the process start-up out of the figure).

    bench/item_run_scaling.py [--build DIR] [--sizes 10,200] [--repeats 7]

DIR is a build tree holding kolvameno, kolvameno-profile and sapsim (default build/bench).
Linux only: the programs run natively.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

EXEXML = os.path.join("Program Files", "PRTG Network Monitor", "Custom Sensors", "ExeXml")
SAPSIM_CONFIG = """# One system for every listed profile, answering at once.
[system BEN]
port = 0
logon = 100 MONITOR secret
logon-delay-ms = 0
call-delay-ms = 0
logoff-delay-ms = 0

[transaction BEN *]
outcome = success
subrc = 0
"""


def find_program(build, name):
    for candidate in (os.path.join(build, name), os.path.join(build, "bin", name)):
        if os.access(candidate, os.X_OK):
            return candidate
    sys.exit(f"item_run_scaling: {name} not found in {build} (build it first)")


def wait_for_port(ready_file, sapsim, timeout_s=10.0):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if sapsim.poll() is not None:
            sys.exit(f"item_run_scaling: sapsim ended with {sapsim.returncode}")
        if os.path.exists(ready_file):
            with open(ready_file) as f:
                for line in f:
                    parts = line.split()
                    if len(parts) == 2 and parts[0] == "BEN":
                        return parts[1]
        time.sleep(0.02)
    sys.exit("item_run_scaling: sapsim did not get ready in time")


def write_profile(tool, path, port):
    arguments = [tool, "new", path, "--extcompany", "Kolvameno Bench", "--destination", "BEN",
                 "--client", "100", "--user", "MONITOR", "--language", "E", "--mode", "R/3",
                 "--hostname", "bench-host", "--sysnr", "00", "--gwhost", "127.0.0.1",
                 "--gwservice", port]
    subprocess.run(arguments, input=b"secret\n", check=True, stdout=subprocess.DEVNULL,
                   timeout=30)


def item_profile(size):
    lines = []
    entries = [f"SYS{i:04d}.P00#" for i in range(1, size + 1)]
    for start in range(0, size, 10):
        lines.append("# Gsng: ------------" + "".join(entries[start:start + 10]))
    return "\n".join(lines) + "\n"


def time_run(sensor, work, size, exexml):
    with open(os.path.join(exexml, "Dravilon.Prf"), "w", newline="") as f:
        f.write(item_profile(size))
    started = time.perf_counter()
    result = subprocess.run([sensor, "X", "ITEM=Response:Time,TRANID=SU01"], cwd=work,
                            capture_output=True, timeout=300)
    elapsed = time.perf_counter() - started
    summary = f"NoSystems={size}, Processed={size}, Failed=0".encode()
    if result.returncode != 0 or summary not in result.stdout:
        sys.exit(f"item_run_scaling: run over {size} systems went wrong "
                 f"(exit {result.returncode}):\n{result.stdout.decode(errors='replace')}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--sizes", default="10,200")
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]

    root = tempfile.mkdtemp(prefix="kolvameno-bench-")
    sapsim = None
    try:
        bin_dir = os.path.join(root, "bin")
        work = os.path.join(root, "work")
        drive_c = os.path.join(root, "drive_c")
        exexml = os.path.join(drive_c, EXEXML)
        for d in (bin_dir, work, exexml):
            os.makedirs(d)
        sensor = os.path.join(bin_dir, "kolvameno")
        shutil.copy2(find_program(args.build, "kolvameno"), sensor)
        with open(os.path.join(bin_dir, "Kolvameno.cfg"), "w") as f:
            f.write(f"Drive.C={drive_c}\n")

        config = os.path.join(root, "sapsim.cfg")
        ready = os.path.join(root, "sapsim.ready")
        with open(config, "w") as f:
            f.write(SAPSIM_CONFIG)
        sapsim = subprocess.Popen([find_program(args.build, "sapsim"), "--config", config,
                                   "--ready-file", ready])
        port = wait_for_port(ready, sapsim)

        template = os.path.join(root, "template.P00")
        write_profile(find_program(args.build, "kolvameno-profile"), template, port)
        for i in range(1, max(sizes) + 1):
            shutil.copyfile(template, os.path.join(exexml, f"SYS{i:04d}.P00"))

        time_run(sensor, work, 1, exexml)  # warm the caches
        baseline = statistics.median(time_run(sensor, work, 1, exexml)
                                     for _ in range(args.repeats))
        print(f"one system: {baseline * 1000:.1f} ms (median of {args.repeats})")
        print(f"{'systems':>8} {'median ms':>10} {'ms/system':>10} {'marginal ms/system':>19}")
        for size in sizes:
            median = statistics.median(time_run(sensor, work, size, exexml)
                                       for _ in range(args.repeats))
            marginal = (median - baseline) / (size - 1) if size > 1 else float("nan")
            print(f"{size:>8} {median * 1000:>10.1f} {median * 1000 / size:>10.3f} "
                  f"{marginal * 1000:>19.3f}")
    finally:
        if sapsim is not None:
            sapsim.terminate()
            try:
                sapsim.wait(timeout=10)
            except subprocess.TimeoutExpired:
                sapsim.kill()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
