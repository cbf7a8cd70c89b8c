"""What the tests compare the module with: the built tool, run on recordings
made by the tests' own recording maker, from the paths CTest passes (or those
of a build in build/, for a run by hand)."""
import os
import subprocess
from pathlib import Path

import numpy as np

SOURCE_DIR = Path(os.environ.get("WAVROT_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("WAVROT_BUILD_DIR", SOURCE_DIR / "build")).resolve()
TOOL = Path(os.environ.get("WAVROT_TOOL", BUILD_DIR / "wavrot"))
MIXED_RECORDING = Path(os.environ.get("WAVROT_MIXED_RECORDING", BUILD_DIR / "tests" / "mixed_recording"))
MAKE_TONE = Path(os.environ.get("WAVROT_MAKE_TONE", BUILD_DIR / "demo" / "make_tone"))
CMAKE = os.environ.get("WAVROT_CMAKE", "cmake")

# Both recording makers write the canonical 44-byte header.
HEADER_BYTES = 44

# df.txt texts: the rates of the C++ tests that stall, crawl, cross many
# binades or overflow, the platform comparison's, and a few ordinary ones.
# "inf." and "nan." are floating-point items; plain "inf" would be rate 0.
RATE_TEXTS = [b"1", b"0.7", b"-0.7", b"1e-30", b"-1e-30", b"31250.5", b"62.5", b"31.25", b"1e12", b"-1e12",
              b"1e15", b"-3e7", b"1e308", b"-1e308", b"1.7976931348623157e308", b"1e-300", b"1e-320",
              b"4.9e-324", b"0", b"-0.0", b"inf.", b"-1e999", b"nan.", b"3.0e-9", b"123.456", b"2.5"]


def make_mixed_recording(path, frames, seed=7):
    """A tone with NaNs, infinities, zeros, subnormals and any bits mixed in."""
    subprocess.run([MIXED_RECORDING, path, str(frames), str(seed)], check=True)
    return path


def frames_of(recording):
    """The recording's frames as a read-only complex64 array, as NumPy reads a file."""
    return np.frombuffer(Path(recording).read_bytes(), dtype=np.complex64, offset=HEADER_BYTES)


def run_tool(directory, recording, rate_text):
    """The bytes the tool writes for `recording` with df.txt holding `rate_text`."""
    directory.mkdir(parents=True, exist_ok=True)
    (directory / "rec.wav").symlink_to(Path(recording).resolve())
    (directory / "df.txt").write_bytes(rate_text)
    run = subprocess.run([TOOL, "rec.wav"], cwd=directory, capture_output=True)
    assert (run.returncode, run.stderr) == (0, b""), f"the tool failed on df.txt {rate_text!r}"
    return (directory / "rec_rot.wav").read_bytes()
