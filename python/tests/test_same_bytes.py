"""The module's rotation gives the tool's bytes, however the frames are handed
to it: whole, in uneven pieces, resumed from the phase alone, in place, as
float32 pairs, by every kernel, and from two threads at once."""
import threading

import numpy as np
import pytest
import wavrot

from support import HEADER_BYTES, RATE_TEXTS, frames_of, run_tool

# Pieces that end anywhere: single frames, odd sizes, most of the recording.
CUTS = [1, 2, 9, 1000, 1001, 4096, 30001, 59999]


@pytest.fixture(scope="module")
def tool_output(recording, tmp_path_factory):
    """The frames of the tool's output for a df.txt text, run once per text."""
    outputs = {}

    def output(rate_text):
        if rate_text not in outputs:
            directory = tmp_path_factory.mktemp("tool")
            outputs[rate_text] = run_tool(directory, recording, rate_text)[HEADER_BYTES:]
        return outputs[rate_text]

    return output


@pytest.mark.parametrize("rate_text", RATE_TEXTS)
def test_whole_in_pieces_resumed_and_in_place(recording, tool_output, rate_text):
    expected = tool_output(rate_text)
    frames = frames_of(recording)
    rate = wavrot.rate_from_text(rate_text)

    assert wavrot.Rotator(rate).rotate(frames).tobytes() == expected

    rotator = wavrot.Rotator(rate)
    pieces = [rotator.rotate(piece) for piece in np.split(frames, CUTS)]
    assert b"".join(piece.tobytes() for piece in pieces) == expected

    # A stream checkpointed by its phase alone, each piece by a new rotator.
    phase, pieces = 0.0, []
    for piece in np.split(frames, CUTS):
        rotator = wavrot.Rotator(rate)
        rotator.phase = phase
        pieces.append(rotator.rotate(piece))
        phase = rotator.phase
    assert b"".join(piece.tobytes() for piece in pieces) == expected

    pairs = frames.view(np.float32).reshape(-1, 2).copy()
    assert wavrot.Rotator(rate).rotate(pairs, out=pairs) is pairs
    assert pairs.tobytes() == expected


@pytest.mark.parametrize("name", wavrot.kernels())
@pytest.mark.parametrize("rate_text", [b"1", b"1e12", b"-1e-30", b"nan."])
def test_every_kernel(recording, tool_output, kernel, name, rate_text):
    kernel(name)
    assert wavrot.kernel() == name
    rotator = wavrot.Rotator(wavrot.rate_from_text(rate_text))
    pieces = [rotator.rotate(piece) for piece in np.split(frames_of(recording), CUTS)]
    assert b"".join(piece.tobytes() for piece in pieces) == tool_output(rate_text)


def test_set_rate_from_the_next_frame_keeps_the_phase(recording):
    head, tail = np.split(frames_of(recording), [20000])
    changed = wavrot.Rotator(0.7)
    changed.rotate(head)
    phase = changed.phase
    changed.set_rate(-31.25)
    assert changed.phase == phase
    assert changed.phase_step == wavrot.Rotator(-31.25).phase_step
    # The rest as a rotator at the new rate resumed where the first part ended.
    resumed = wavrot.Rotator(-31.25)
    resumed.phase = phase
    assert changed.rotate(tail).tobytes() == resumed.rotate(tail).tobytes()


def test_two_threads_give_one_thread_s_bytes(recording):
    frames = np.tile(frames_of(recording), 20)  # 1.2 million frames
    rates = [0.7, 1e12]
    alone = [wavrot.Rotator(rate).rotate(frames).tobytes() for rate in rates]
    together = [None, None]
    start = threading.Barrier(2)

    def rotate(i):
        rotator = wavrot.Rotator(rates[i])
        start.wait()
        together[i] = b"".join(rotator.rotate(piece).tobytes() for piece in np.array_split(frames, 12))

    threads = [threading.Thread(target=rotate, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert together == alone


def test_one_rotator_shared_by_two_threads_takes_one_call_at_a_time(recording):
    # Whatever order the calls come in, the stream ends where one thread
    # alone ends after as many frames.
    frames = np.tile(frames_of(recording), 5)
    shared = wavrot.Rotator(0.7)
    together = threading.Barrier(2)

    def rotate():
        together.wait()
        for piece in np.array_split(frames, 30):
            shared.rotate(piece)

    threads = [threading.Thread(target=rotate) for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    alone = wavrot.Rotator(0.7)
    alone.rotate(np.concatenate([frames, frames]))
    assert shared.phase == alone.phase


def test_other_threads_run_while_it_rotates():
    # Python code that sees the output half written is running during the
    # rotation, which it could not while the GIL was held.
    frames = np.ones(1 << 24, dtype=np.complex64)
    for _ in range(5):
        out = np.zeros_like(frames)
        started = threading.Event()

        def rotate():
            started.set()
            wavrot.Rotator(2.5).rotate(frames, out=out)

        thread = threading.Thread(target=rotate)
        thread.start()
        started.wait()
        seen_half_written = False
        while thread.is_alive() and not seen_half_written:
            seen_half_written = out[0] != 0 and out[-1] == 0
        thread.join()
        if seen_half_written:
            return
    pytest.fail("no other thread ran during five rotations of 16 Mi frames: the GIL is held while rotating")
