"""cmake --install of the library and the module into a scratch prefix: every
file goes under it, and a fresh Python with PYTHONPATH set there imports the
installed module, which loads the installed libwavrot, not the build's."""
import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import wavrot

from support import BUILD_DIR, CMAKE

# Run by the fresh Python: where the module and libwavrot were loaded from,
# and a rotation's bytes.
IMPORT_AND_ROTATE = """
import numpy as np, wavrot
print(wavrot.__file__)
print(next(line.split()[-1] for line in open("/proc/self/maps") if "libwavrot" in line))
print(wavrot.Rotator(wavrot.rate_from_text(b"2.5")).rotate(np.arange(5, dtype=np.complex64)).tobytes().hex())
"""


def test_installed_module_in_a_fresh_process(tmp_path):
    prefix = tmp_path / "prefix"
    installed = []
    for component in ("library", "python"):
        install = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix, "--component", component],
                                 capture_output=True, text=True, check=True)
        # Every file the install writes: "-- Installing: PATH", "-- Up-to-date: PATH",
        # "-- Set runtime path of "PATH" to ...".
        installed += [Path(path) for path in re.findall(r'^-- (?:Installing: |Up-to-date: |.*"(?=/))([^"\n]+)',
                                                       install.stdout, re.MULTILINE)]
    outside = [path for path in installed if not path.is_relative_to(prefix)]
    assert installed and not outside, f"installed outside {prefix}: {outside}"
    modules = [path for path in set(installed) if path.name.startswith("wavrot.") and path.suffix == ".so"]
    assert len(modules) == 1 and modules[0].parent == prefix / "lib/python3/dist-packages"

    # Only what the sanitizers' runs need comes along: no build paths.
    environment = {name: value for name, value in os.environ.items()
                   if name in ("PATH", "LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
    environment |= {"PYTHONPATH": str(modules[0].parent), "PYTHONDONTWRITEBYTECODE": "1"}
    run = subprocess.run([sys.executable, "-c", IMPORT_AND_ROTATE], cwd=tmp_path, env=environment,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    module, library, rotated = run.stdout.split()
    assert Path(module) == modules[0]
    assert Path(library).resolve().is_relative_to(prefix.resolve())
    expected = wavrot.Rotator(wavrot.rate_from_text(b"2.5")).rotate(np.arange(5, dtype=np.complex64))
    assert bytes.fromhex(rotated) == expected.tobytes()
