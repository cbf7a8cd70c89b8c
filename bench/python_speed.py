#!/usr/bin/env python3
"""The Python module wavrot against the NumPy line users write,

    x * np.exp(1j * (np.arange(1, n + 1) * step))

and against libwavrot's C interface called through ctypes, timed side by side
in one run on the same complex64 tone, round after round (the module and the
C interface taking turns going first); then how far the NumPy line lies from
the exact rotation (the module's output, which the C interface's must equal
bit for bit).

    PYTHONPATH=build/python python3 bench/python_speed.py [--frames N] [--rounds R] [--rate RATE]

64 Mi frames by default (the NumPy line then takes about 4 GiB at its peak),
5 rounds, rate 1.0. Build first with cmake --build build; python3 is Debian's
(/usr/bin/python3), the one the module is built for."""
import argparse
import ctypes
import platform
import statistics
import time

import numpy as np
import wavrot

from machine import machine


def loaded_library():
    """libwavrot as the module loaded it: the same file, called through ctypes."""
    path = next(line.split()[-1] for line in open("/proc/self/maps") if "/libwavrot.so" in line)
    library = ctypes.CDLL(path)
    library.wavrot_rotator_create.restype = ctypes.c_void_p
    library.wavrot_rotator_create.argtypes = [ctypes.c_double]
    library.wavrot_rotator_destroy.argtypes = [ctypes.c_void_p]
    library.wavrot_rotate.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    return path, library


def seconds(call):
    start = time.perf_counter_ns()
    call()
    return (time.perf_counter_ns() - start) / 1e9


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--frames", type=int, default=64 << 20)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--rate", type=float, default=1.0)
    options = parser.parse_args()
    n, rate = options.frames, options.rate

    # A complex tone of amplitude 0.5 at 1000 Hz, 48000 frames a second.
    x = (0.5 * np.exp(2j * np.pi * 1000 / 48000 * np.arange(n))).astype(np.complex64)
    step = wavrot.Rotator(rate).phase_step
    module_out, c_out = np.empty_like(x), np.empty_like(x)
    module_out[:] = 0  # the pages touched before any timing
    c_out[:] = 0
    path, library = loaded_library()

    def by_module():
        wavrot.Rotator(rate).rotate(x, out=module_out)

    def by_c_interface():
        rotator = library.wavrot_rotator_create(rate)
        assert library.wavrot_rotate(rotator, x.ctypes.data, c_out.ctypes.data, n) == 0
        library.wavrot_rotator_destroy(rotator)

    def by_numpy():
        return x * np.exp(1j * (np.arange(1, n + 1) * step))

    names = ["module", "C interface", "NumPy line"]
    times = {name: [] for name in names}
    by_module(), by_c_interface()  # warm-up
    calls = {"module": by_module, "C interface": by_c_interface, "NumPy line": by_numpy}
    for round in range(options.rounds):
        # The module and the C interface take turns going first.
        order = names if round % 2 == 0 else [names[1], names[0], names[2]]
        for name in order:
            times[name].append(seconds(calls[name]))

    assert module_out.tobytes() == c_out.tobytes(), "the module and the C interface give different bits"
    # The NumPy line's error, a million frames at a time to bound the memory.
    largest_error, differing, first_error = 0.0, 0, None
    for start in range(0, n, 1 << 20):
        part = slice(start, min(start + (1 << 20), n))
        turned = np.exp(1j * (np.arange(part.start + 1, part.stop + 1) * step))
        line = x[part] * turned
        exact = module_out[part]
        largest_error = max(largest_error, float(np.max(np.abs(line - exact), initial=0.0)))
        differing += int(np.count_nonzero(line.astype(np.complex64) != exact))
        first_error = largest_error if first_error is None else first_error

    print(f"machine: {machine()}; Python {platform.python_version()}, NumPy {np.__version__}")
    print(f"wavrot {wavrot.__version__}, kernel {wavrot.kernel()}, {path}")
    print(f"{n} frames at rate {rate}, {options.rounds} rounds, each run once a round, the first two in turns")
    for name in names:
        median = statistics.median(times[name])
        print(f"  {name:12} {median * 1e9 / n:8.3f} ns/frame  (median {median:.4f} s)")
    ratio = lambda a, b: statistics.median(ta / tb for ta, tb in zip(times[a], times[b]))
    print(f"NumPy line / module:  {ratio('NumPy line', 'module'):.2f}x  (median of the rounds' ratios)")
    print(f"module / C interface: {ratio('module', 'C interface'):.3f}x")
    # The model's phase is a running sum of the step, rounded frame by frame as
    # the tool's; the line's, n * step rounded once: the two drift apart with n.
    print(f"NumPy line against the exact rotation: largest error {largest_error:.3e} over all frames, "
          f"{first_error:.3e} over the first 1 Mi ({largest_error / 2**-24:.1f} and {first_error / 2**-24:.1f} "
          f"ulps of 0.5, the amplitude); {differing} of {n} frames ({differing / n:.1%}) differ once rounded "
          f"to complex64")


if __name__ == "__main__":
    main()
