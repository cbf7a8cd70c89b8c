import pytest
import wavrot

import support


@pytest.fixture(scope="session")
def recording(tmp_path_factory):
    """60000 frames: 20 stretches of each kind of mixed_recording's samples."""
    return support.make_mixed_recording(tmp_path_factory.mktemp("recording") / "rec.wav", 60000)


@pytest.fixture
def kernel():
    """Sets a kernel with kernel(name) for one test, then goes back to the widest."""
    yield wavrot.set_kernel
    wavrot.set_kernel(None)
