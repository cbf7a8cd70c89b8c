#!/usr/bin/env python3
"""wavrot.rotator_cc in real flowgraphs: the tool's frames from a recording
read by a File Source, libwavrot's bits however the scheduler cuts the
stream, a new rate mid-stream, and GNU Radio's own rotator beside it."""
import subprocess
import tempfile
from pathlib import Path

import numpy as np
from gnuradio import blocks, gr, gr_unittest, wavrot

import wavrot as libwavrot
from support import MAKE_TONE, RATE_TEXTS, make_mixed_recording, run_tool


def rotated_file(recording, rate, output):
    """File Source (the frames after the header, as bytes gathered eight to an
    item, which is a complex sample), rotator_cc, File Sink."""
    tb = gr.top_block()
    source = blocks.file_source(gr.sizeof_char, str(recording), False, wavrot.header_length(recording), 0)
    frames = blocks.stream_to_vector(gr.sizeof_char, gr.sizeof_gr_complex)
    rotator = wavrot.rotator_cc(rate)
    sink = blocks.file_sink(gr.sizeof_gr_complex, str(output), False)
    tb.connect(source, frames, rotator, sink)
    tb.run()
    sink.close()
    return Path(output).read_bytes()


def streamed(rotator, samples, max_items):
    """samples through a vector source, the rotator and a vector sink, the
    rotator's work() given at most max_items at a call."""
    tb = gr.top_block()
    source = blocks.vector_source_c(samples.tolist())
    sink = blocks.vector_sink_c()
    rotator.set_max_noutput_items(max_items)
    tb.connect(source, rotator, sink)
    tb.run()
    return np.array(sink.data(), dtype=np.complex64)


def as_gnuradio_holds(samples):
    """The complex64 samples a vector source emits for samples: they pass
    through Python's complex, which quiets a signalling NaN."""
    return np.array(samples.tolist(), dtype=np.complex64)


class qa_rotator_cc(gr_unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = Path(cls.enterClassContext(tempfile.TemporaryDirectory(prefix="wavrot-gnuradio-")))
        # 60000 frames: stretches of every class of sample (NaNs, infinities,
        # zeros, subnormals, any bits) between stretches of a tone.
        cls.recording = make_mixed_recording(cls.directory / "rec.wav", 60000)

    def test_file_flowgraph_gives_the_tool_s_frames(self):
        header = wavrot.header_length(self.recording)
        self.assertEqual(header, 44)
        for i, text in enumerate(RATE_TEXTS):
            with self.subTest(rate=text):
                expected = run_tool(self.directory / f"tool{i}", self.recording, text)[header:]
                got = rotated_file(self.recording, wavrot.rate_from_text(text), self.directory / f"out{i}.cf32")
                self.assertEqual(len(got), len(expected))
                self.assertTrue(got == expected, f"the flowgraph's frames differ from the tool's at df.txt {text!r}")

    def test_small_work_calls_give_one_library_call_s_bits(self):
        frames = as_gnuradio_holds(np.fromfile(self.recording, dtype=np.complex64, offset=44))
        for rate in (0.7, -1e12, 31250.5):
            library = libwavrot.Rotator(rate)
            expected = library.rotate(frames).tobytes()
            for max_items in (1, 7, 64, 1000):
                with self.subTest(rate=rate, max_items=max_items):
                    rotator = wavrot.rotator_cc(rate)
                    self.assertTrue(streamed(rotator, frames, max_items).tobytes() == expected)
                    self.assertEqual(rotator.phase(), library.phase)

    def test_new_rate_mid_stream_keeps_the_phase(self):
        frames = as_gnuradio_holds(np.fromfile(self.recording, dtype=np.complex64, offset=44))
        head, tail = np.split(frames, [20011])
        rotator = wavrot.rotator_cc(0.7)
        first = streamed(rotator, head, 64)
        phase = rotator.phase()
        rotator.set_rate(-31.25)
        self.assertEqual((rotator.rate(), rotator.phase()), (-31.25, phase))
        self.assertEqual(rotator.phase_step(), libwavrot.Rotator(-31.25).phase_step)
        second = streamed(rotator, tail, 64)

        # Two library calls: the head at the first rate, the tail at the new
        # one, the phase carried over.
        library = libwavrot.Rotator(0.7)
        expected_head = library.rotate(head)
        library.set_rate(-31.25)
        expected_tail = library.rotate(tail)
        self.assertTrue(first.tobytes() == expected_head.tobytes())
        self.assertTrue(second.tobytes() == expected_tail.tobytes())

    def test_set_phase_resumes_a_stream(self):
        frames = as_gnuradio_holds(np.fromfile(self.recording, dtype=np.complex64, offset=44))
        whole = libwavrot.Rotator(1e12).rotate(frames)
        head = libwavrot.Rotator(1e12)
        head.rotate(frames[:12345])
        resumed = wavrot.rotator_cc(1e12)
        resumed.set_phase(head.phase)
        self.assertEqual(resumed.phase(), head.phase)
        self.assertTrue(streamed(resumed, frames[12345:], 1000).tobytes() == whole[12345:].tobytes())

    def test_gnuradio_s_own_rotator_is_not_the_model(self):
        # A tone of amplitude 0.5 at 1 kHz, 48 kHz, 1 million frames, shifted
        # by rate 2.5 (fs/50): GNU Radio's rotator turns its first sample by 0
        # and multiplies its phasor on, so ours starts a step back, where the
        # model's sum of steps gives the same angles.
        tone = self.directory / "tone.wav"
        subprocess.run([MAKE_TONE, tone, "1000", "48000", str(2**20 / 48000), "0.5"], check=True)
        samples = np.fromfile(tone, dtype=np.complex64, offset=44)
        ours = wavrot.rotator_cc(2.5)
        ours.set_phase(-ours.phase_step())
        theirs = blocks.rotator_cc(ours.phase_step())
        tb = gr.top_block()
        source = blocks.vector_source_c(samples.tolist())
        ours_sink, theirs_sink = blocks.vector_sink_c(), blocks.vector_sink_c()
        tb.connect(source, ours, ours_sink)
        tb.connect(source, theirs, theirs_sink)
        tb.run()
        model = libwavrot.Rotator(2.5)
        model.phase = -model.phase_step
        expected = model.rotate(samples)
        ours_out = np.array(ours_sink.data(), dtype=np.complex64)
        theirs_out = np.array(theirs_sink.data(), dtype=np.complex64)
        self.assertTrue(ours_out.tobytes() == expected.tobytes())
        error = np.abs(theirs_out.astype(np.complex128) - expected.astype(np.complex128))
        worst = int(np.argmax(error))
        print(f"\nblocks.rotator_cc against the model over {len(samples)} frames: largest error {error[worst]:.3g} "
              f"(frame {worst + 1}), {error[worst] / np.spacing(np.float32(0.5)):.0f} ulps of the amplitude 0.5")
        self.assertGreater(error[worst], 0.0)


if __name__ == "__main__":
    gr_unittest.run(qa_rotator_cc)
