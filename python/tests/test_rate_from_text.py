"""rate_from_text reads a df.txt's bytes as the tool does: the README's table,
and more items, each checked against the tool's output at that rate."""
import math
import re
import struct

import numpy as np
import pytest
import wavrot

from support import HEADER_BYTES, SOURCE_DIR, frames_of, make_mixed_recording, run_tool


def readme_table():
    """(bytes, rate) for each row of the README's table of df.txt contents."""
    readme = (SOURCE_DIR / "README.md").read_text()
    section = readme[readme.index("## How `df.txt` is read"):]
    rows = re.findall(r"^\| (.*?) \| (\S+) \|.*\|$", section.split("\n## ")[0], re.MULTILINE)
    table = []
    for text, rate in rows:
        if rate == "rate":  # the heading
            continue
        item = re.search(r"`([^`]*)`", text).group(1).encode()
        if text.startswith("byte-order mark"):
            item = b"\xef\xbb\xbf" + item
        table.append(pytest.param(item, float(rate.replace("\N{MINUS SIGN}", "-")), id=text))
    assert table, "the README's table of df.txt contents was not found"
    return table


MORE_ITEMS = [(b"", 0.0), (b"\n2.5", 0.0), (b" \t2.5\r\n", 2.5), (b"2.5 3.5", 2.5), (b"inf.", math.inf),
              (b"-1e999", -math.inf), (b"nan.", math.nan), (b"-0.0", -0.0), (b"0x1.8p1", 3.0), (b"&O17", 15.0),
              (b"&B101", 5.0), (b"4.9e-324", 5e-324), (b"1.5d-3", 1.5e-3), (b"12,5", 12.0)]


def same_double(a, b):
    return (math.isnan(a) and math.isnan(b)) or struct.pack("<d", a) == struct.pack("<d", b)


@pytest.mark.parametrize("text, rate", readme_table() + MORE_ITEMS)
def test_the_tool_s_rate(tmp_path, text, rate):
    read = wavrot.rate_from_text(text)
    assert same_double(read, rate), f"{text!r} reads as {read!r}"
    # The tool, given the same df.txt, rotates by that rate.
    recording = make_mixed_recording(tmp_path / "rec.wav", 6000)
    expected = run_tool(tmp_path / "tool", recording, text)[HEADER_BYTES:]
    assert wavrot.Rotator(read).rotate(frames_of(recording)).tobytes() == expected


@pytest.mark.parametrize("text", [bytearray(b"1.5D2"), memoryview(b"1.5D2"), np.frombuffer(b"1.5D2", np.uint8)],
                         ids=["bytearray", "memoryview", "NumPy bytes"])
def test_any_bytes_like(text):
    assert wavrot.rate_from_text(text) == 150.0


@pytest.mark.parametrize("text, error", [("2.5", TypeError), (2.5, TypeError), (None, TypeError),
                                         (memoryview(b"2x.x5")[::2], BufferError)])
def test_refused_texts(text, error):
    with pytest.raises(error):
        wavrot.rate_from_text(text)
