"""The README's Python example, run as written on a tone in a directory with
a df.txt, writes the tool's bytes."""
import re
import subprocess
import sys

from support import MAKE_TONE, SOURCE_DIR, run_tool


def readme_example():
    readme = (SOURCE_DIR / "README.md").read_text()
    section = readme[readme.index("\n## From code\n"):].split("\n## ")[1]
    return re.search(r"^```python\n(.*?)^```$", section, re.MULTILINE | re.DOTALL).group(1)


def test_readme_example_makes_the_tool_s_bytes(tmp_path):
    # 1.5 s at 48000 Hz: 72000 frames, more than one of the example's pieces.
    subprocess.run([MAKE_TONE, tmp_path / "rec.wav", "1000", "48000", "1.5"], check=True, capture_output=True)
    (tmp_path / "df.txt").write_bytes(b"2.5\n")
    subprocess.run([sys.executable, "-c", readme_example()], cwd=tmp_path, check=True)
    expected = run_tool(tmp_path / "tool", tmp_path / "rec.wav", b"2.5\n")
    assert (tmp_path / "rec_rot.wav").read_bytes() == expected
