#!/usr/bin/env python3
"""wavrot.rotator_cc against GNU Radio's own rotator, blocks.rotator_cc
(VOLK's, inexact), in the same flowgraph:

    null source -> head(N) -> rotator -> null sink

timed side by side in one run, round after round, the two taking turns going
first; the figure is the median of the rounds' ratios of wavrot's time to
GNU Radio's. GNU Radio's performance counters also give the time each
rotator spent in its work(), without the rest of the flowgraph, whose
threads and buffers take most of the time.

    PYTHONPATH=build/gnuradio/python python3 bench/gnuradio_speed.py [--samples N] [--rounds R] [--rate RATE]

256 Mi samples by default, 9 rounds, rate 1.0. Build first with cmake --build
build (GNU Radio's development files found); python3 is Debian's
(/usr/bin/python3), the one the block is built for."""
import argparse
import os
import statistics
import time

# Before GNU Radio reads its settings: the blocks' performance counters on.
os.environ["GR_CONF_PERFCOUNTERS_ON"] = "True"
from gnuradio import blocks, gr, wavrot  # noqa: E402

from machine import machine  # noqa: E402


def flowgraph_seconds(rotator, samples):
    """The flowgraph's time, and the rotator's time in work(), in seconds."""
    tb = gr.top_block()
    tb.connect(blocks.null_source(gr.sizeof_gr_complex), blocks.head(gr.sizeof_gr_complex, samples), rotator,
               blocks.null_sink(gr.sizeof_gr_complex))
    start = time.perf_counter_ns()
    tb.run()
    return (time.perf_counter_ns() - start) / 1e9, rotator.pc_work_time_total() / gr.high_res_timer_tps()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--samples", type=int, default=256 << 20)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--rate", type=float, default=1.0)
    arguments = parser.parse_args()

    step = wavrot.rotator_cc(arguments.rate).phase_step()
    makers = {"wavrot.rotator_cc": lambda: wavrot.rotator_cc(arguments.rate),
              "blocks.rotator_cc": lambda: blocks.rotator_cc(step)}
    print(f"{machine()}; GNU Radio {gr.version()}; {arguments.samples} samples at rate {arguments.rate}")
    flowgraph_seconds(makers["wavrot.rotator_cc"](), arguments.samples // 16)  # warm-up
    times = {name: [] for name in makers}
    work_times = {name: [] for name in makers}
    for round_number in range(arguments.rounds):
        order = list(makers) if round_number % 2 == 0 else list(reversed(makers))
        for name in order:
            whole, work = flowgraph_seconds(makers[name](), arguments.samples)
            times[name].append(whole)
            work_times[name].append(work)
    for what, table in (("flowgraph", times), ("work()", work_times)):
        for name, seconds in table.items():
            best = min(seconds)
            print(f"{what:9} {name:18} median {statistics.median(seconds):.3f} s, best {best:.3f} s "
                  f"({best * 1e9 / arguments.samples:.3f} ns/sample)")
        ratios = [ours / theirs for ours, theirs in zip(table["wavrot.rotator_cc"], table["blocks.rotator_cc"])]
        print(f"{what:9} wavrot / GNU Radio: median {statistics.median(ratios):.3f} over {len(ratios)} paired rounds "
              f"(from {min(ratios):.3f} to {max(ratios):.3f})")


if __name__ == "__main__":
    main()
