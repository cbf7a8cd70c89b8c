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
