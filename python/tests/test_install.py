"""cmake --install of the library and the module into a prefix: every file
goes under it, and a fresh Python with PYTHONPATH set there imports the
installed module, which loads the installed libwavrot, not the build's."""
import os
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
    # Installed below a DESTDIR, so that a file outside the prefix shows up
    # beside it instead of landing in the system; the module's run path is
    # relative, so the prefix works wherever it lies.
    root, prefix = tmp_path / "root", "/opt/wavrot"
    for component in ("library", "python"):
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix, "--component", component],
                       env=os.environ | {"DESTDIR": str(root)}, capture_output=True, check=True)
    installed = [path.relative_to(root) for path in root.rglob("*") if not path.is_dir()]
    outside = [path for path in installed if not Path("/", path).is_relative_to(prefix)]
    assert installed and not outside, f"installed outside {prefix}: {outside}"
    modules = [path for path in installed if path.name.startswith("wavrot.") and path.suffix == ".so"]
    assert [module.parent for module in modules] == [Path(prefix[1:], "lib/python3/dist-packages")]
    module = root / modules[0]

    # Only what the sanitizers' runs need comes along: no build paths.
    environment = {name: value for name, value in os.environ.items()
                   if name in ("PATH", "LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
    environment |= {"PYTHONPATH": str(module.parent), "PYTHONDONTWRITEBYTECODE": "1"}
    run = subprocess.run([sys.executable, "-c", IMPORT_AND_ROTATE], cwd=tmp_path, env=environment,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    loaded_module, library, rotated = run.stdout.split()
    assert Path(loaded_module) == module
    assert Path(library).resolve().is_relative_to((root / prefix[1:]).resolve())
    expected = wavrot.Rotator(wavrot.rate_from_text(b"2.5")).rotate(np.arange(5, dtype=np.complex64))
    assert bytes.fromhex(rotated) == expected.tobytes()
