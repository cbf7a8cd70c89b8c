#!/usr/bin/env python3
"""The examples: the flowgraph that grcc compiles with the block's GRC file,
whose script shifts a recording into the tool's frames, and the README's
Python flowgraph, which writes the tool's bytes. Also the header rule the
examples' File Sources rely on."""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from gnuradio import gr_unittest, wavrot

from support import MAKE_TONE, SOURCE_DIR as WAVROT_SOURCE_DIR, make_mixed_recording, run_tool

SOURCE_DIR = Path(os.environ["WAVROT_GNURADIO_SOURCE_DIR"])
EXAMPLE = SOURCE_DIR / "examples" / "shift_recording.grc"


# Run beside the compiled example: its top block at one rate, then another.
CHANGE_RATE = """
from shift_recording import shift_recording
tb = shift_recording(recording="rec.wav", output="out.cf32", rate="0.7")
print(tb.wavrot_rotator_cc_0.rate())
tb.set_rate("-2.5")
print(tb.wavrot_rotator_cc_0.rate())
"""

# The block as GNU Radio Companion loads it from the block paths.
LOAD_BLOCK = """
from gnuradio import gr
from gnuradio.grc.core.platform import Platform
platform = Platform(prefs=gr.prefs(), version=gr.version(),
                    version_parts=(gr.major_version(), gr.api_version(), gr.minor_version()))
platform.build_library()
block = platform.blocks["wavrot_rotator_cc"]
print(block.category, "rate" in [p["id"] for p in block.parameters_data], block.templates["callbacks"])
"""


class qa_example(gr_unittest.TestCase):
    def setUp(self):
        self.directory = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="wavrot-grcc-")))

    def grc_environment(self):
        """The block's GRC file on the block path, and GRC's cache in the
        scratch directory rather than the user's."""
        return os.environ | {"GRC_BLOCKS_PATH": str(SOURCE_DIR / "grc"), "HOME": str(self.directory)}

    def test_companion_lists_the_block_under_wavrot(self):
        loaded = subprocess.run([sys.executable, "-c", LOAD_BLOCK], cwd=self.directory, env=self.grc_environment(),
                                capture_output=True, text=True)
        self.assertEqual(loaded.returncode, 0, loaded.stderr)
        self.assertEqual(loaded.stdout.strip().splitlines()[-1], "['wavrot'] True ['set_rate(${rate})']")

    def test_compiled_example_gives_the_tool_s_frames(self):
        # The header is found when the flowgraph is built, so grcc runs where
        # the example's default recording, rec.wav, lies.
        recording = make_mixed_recording(self.directory / "rec.wav", 5000, seed=11)
        compiled = subprocess.run(["grcc", "-o", self.directory, EXAMPLE], cwd=self.directory,
                                  env=self.grc_environment(), capture_output=True, text=True)
        self.assertEqual(compiled.returncode, 0, compiled.stdout + compiled.stderr)
        script = self.directory / "shift_recording.py"

        # The rate is changed while the flowgraph stands, through the block's callback.
        changed = subprocess.run([sys.executable, "-c", CHANGE_RATE], cwd=self.directory, capture_output=True,
                                 text=True)
        self.assertEqual(changed.returncode, 0, changed.stderr)
        self.assertEqual(changed.stdout.split(), ["0.7", "-2.5"])
        for text in (b"0.7", b"-1e12", b"nan."):
            with self.subTest(rate=text):
                output = self.directory / "out.cf32"
                run = subprocess.run([sys.executable, script, "--recording", recording, "--output", output,
                                      b"--rate=" + text],
                                     cwd=self.directory, stdin=subprocess.DEVNULL, capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                expected = run_tool(self.directory / f"tool-{text.decode()}", recording, text)[44:]
                self.assertTrue(output.read_bytes() == expected, f"the example's frames differ at df.txt {text!r}")

    def test_readme_flowgraph_writes_the_tool_s_bytes(self):
        readme = (WAVROT_SOURCE_DIR / "README.md").read_text()
        section = readme[readme.index("\n### GNU Radio\n"):].split("\n## ")[0]
        flowgraph = re.search(r"^```python\n(.*?)^```$", section, re.MULTILINE | re.DOTALL).group(1)
        # 1.5 s at 48000 Hz, and 3 bytes more than whole frames, which the
        # tool drops too.
        recording = self.directory / "rec.wav"
        subprocess.run([MAKE_TONE, recording, "1000", "48000", "1.5"], check=True, capture_output=True)
        with open(recording, "ab") as tail:
            tail.write(b"\x01\x02\x03")
        (self.directory / "df.txt").write_bytes(b"-2.5\n")
        subprocess.run([sys.executable, "-c", flowgraph], cwd=self.directory, check=True)
        expected = run_tool(self.directory / "tool", recording, b"-2.5\n")
        self.assertTrue((self.directory / "rec_rot.wav").read_bytes() == expected)

    def test_header_rule(self):
        # (the recording's first bytes, its header length): the four bytes
        # after the first "data" tag in the first 256, else 7.
        cases = [(b"RIFF" + bytes(32) + b"data" + bytes(12), 44),
                 (b"data" + bytes(20), 8),
                 (bytes(70) + b"data" + bytes(8), 78),
                 (bytes(252) + b"data" + bytes(8), 260),
                 (bytes(253) + b"data" + bytes(8), 7),
                 (b"dat" + bytes(300), 7)]
        for i, (head, length) in enumerate(cases):
            with self.subTest(case=i):
                path = self.directory / f"head{i}"
                path.write_bytes(head)
                self.assertEqual(wavrot.header_length(path), length)
                if length % 4:
                    with self.assertRaisesRegex(ValueError, f"byte {length}"):
                        wavrot.header_floats(path)
                else:
                    self.assertEqual(wavrot.header_floats(path), length // 4)


if __name__ == "__main__":
    gr_unittest.run(qa_example)
