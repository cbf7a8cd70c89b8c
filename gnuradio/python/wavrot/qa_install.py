#!/usr/bin/env python3
"""cmake --install of the block's component with the library's into a
prefix: every file goes under it, the GRC file where GNU Radio Companion
looks, and a fresh Python with PYTHONPATH set there runs the installed block
in a flowgraph, loading the installed libraries through their run paths, not
the build's."""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from gnuradio import blocks, gr, gr_unittest, wavrot

from support import BUILD_DIR, CMAKE

PREFIX = Path("/opt/gr-wavrot")
PYTHON_DIR = PREFIX / "lib/python3/dist-packages"
RATE = 0.7
SAMPLES = [complex(0.25 * k, 1.0 - 0.125 * k) for k in range(-8, 9)] + [complex(1e30, -1e-40), 0j]

# Run by the fresh Python: where the package and the libraries were loaded
# from, and the flowgraph's bytes.
FLOWGRAPH = f"""
import json
import numpy as np
from gnuradio import blocks, gr, wavrot
tb = gr.top_block()
source, sink = blocks.vector_source_c({SAMPLES!r}), blocks.vector_sink_c()
tb.connect(source, wavrot.rotator_cc({RATE!r}), sink)
tb.run()
loaded = sorted({{line.split()[-1] for line in open("/proc/self/maps") if "wavrot" in line}})
print(json.dumps({{"package": wavrot.__file__, "loaded": loaded,
                  "rotated": np.array(sink.data(), dtype=np.complex64).tobytes().hex()}}))
"""


def rotated_here():
    """The flowgraph's bytes from the block in the build tree."""
    tb = gr.top_block()
    source, sink = blocks.vector_source_c(SAMPLES), blocks.vector_sink_c()
    tb.connect(source, wavrot.rotator_cc(RATE), sink)
    tb.run()
    return np.array(sink.data(), dtype=np.complex64).tobytes()


class qa_install(gr_unittest.TestCase):
    def setUp(self):
        self.directory = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="wavrot-gr-install-")))

    def test_installed_block_in_a_fresh_process(self):
        # Below a DESTDIR, so that a file outside the prefix shows up beside
        # it instead of landing in the system.
        root = self.directory / "root"
        for component in ("library", "gnuradio"):
            subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", PREFIX, "--component", component],
                           env=os.environ | {"DESTDIR": str(root)}, capture_output=True, check=True)
        installed = [Path("/", path.relative_to(root)) for path in root.rglob("*") if not path.is_dir()]
        outside = [path for path in installed if not path.is_relative_to(PREFIX)]
        self.assertTrue(installed)
        self.assertEqual(outside, [], f"installed outside {PREFIX}")
        for path in (PREFIX / "share/gnuradio/grc/blocks/wavrot_rotator_cc.block.yml",
                     PYTHON_DIR / "gnuradio/wavrot/__init__.py"):
            self.assertIn(path, installed)

        # Nothing of the build's environment comes along: PYTHONPATH holds
        # only the installed package, beside which the system's gnuradio
        # package takes it in.
        environment = {name: value for name, value in os.environ.items() if name == "PATH"}
        environment |= {"PYTHONPATH": f"{root}{PYTHON_DIR}", "PYTHONDONTWRITEBYTECODE": "1",
                        "GR_DONT_LOAD_PREFS": "1", "GR_CONF_CONTROLPORT_ON": "False"}
        run = subprocess.run([sys.executable, "-c", FLOWGRAPH], cwd=self.directory, env=environment,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        got = json.loads(run.stdout.splitlines()[-1])

        self.assertEqual(Path(got["package"]), Path(f"{root}{PYTHON_DIR}/gnuradio/wavrot/__init__.py"))
        installed_root = Path(f"{root}{PREFIX}").resolve()
        for name in ("libwavrot.so.1", "libgnuradio-wavrot.so.1", "wavrot_python."):
            with self.subTest(loaded=name):
                paths = [Path(path).resolve() for path in got["loaded"] if name in path]
                self.assertTrue(paths, f"{name} not loaded: {got['loaded']}")
                self.assertTrue(all(path.is_relative_to(installed_root) for path in paths), paths)
        self.assertTrue(bytes.fromhex(got["rotated"]) == rotated_here(), "the installed block's bytes differ")


if __name__ == "__main__":
    gr_unittest.run(qa_install)
