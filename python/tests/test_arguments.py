"""What rotate() refuses, and says what to pass instead, with nothing done:
arrays whose conversion would change the bits, other shapes, arrays with
gaps between frames, and outs that do not match; empty arrays work."""
import numpy as np
import pytest
import wavrot

FRAMES = (np.arange(8) + 1j * np.arange(8, 16)).astype(np.complex64)

# Every one of these as x, and again as out for FRAMES.
REFUSED = [
    pytest.param(FRAMES.astype(np.complex128), TypeError, id="complex128"),
    pytest.param(FRAMES.view(np.float32).reshape(-1, 2).astype(np.float64), TypeError, id="float64 pairs"),
    pytest.param(FRAMES.astype(">c8"), TypeError, id="big-endian complex64"),
    pytest.param(FRAMES.view(np.float32).astype(np.float16).reshape(-1, 2), TypeError, id="float16 pairs"),
    pytest.param(np.zeros(8, dtype=np.int16), TypeError, id="int16"),
    pytest.param(FRAMES.tolist(), TypeError, id="a list"),
    pytest.param(np.complex64(1), TypeError, id="a scalar"),
    pytest.param(np.zeros((), dtype=np.complex64), ValueError, id="0-d complex64"),
    pytest.param(FRAMES.reshape(2, 4), ValueError, id="2-d complex64"),
    pytest.param(FRAMES.view(np.float32), ValueError, id="1-d float32"),
    pytest.param(FRAMES.view(np.float32).reshape(-1, 4), ValueError, id="float32 (N, 4)"),
    pytest.param(FRAMES.view(np.float32).reshape(-1, 2, 1), ValueError, id="float32 (N, 2, 1)"),
    pytest.param(np.zeros(16, dtype=np.complex64)[::2], ValueError, id="x[::2]"),
    pytest.param(np.zeros((2, 8), dtype=np.float32).T, ValueError, id="float32 transposed"),
    pytest.param(np.zeros((8, 4), dtype=np.float32)[:, :2], ValueError, id="float32 columns"),
]


@pytest.mark.parametrize("x, error", REFUSED)
def test_refused_as_x(x, error):
    rotator = wavrot.Rotator(2.5)
    before = np.copy(x) if isinstance(x, np.ndarray) else None
    with pytest.raises(error, match="complex64 .* float32 of shape \\(N, 2\\)"):
        rotator.rotate(x)
    assert rotator.phase == 0.0
    if before is not None:
        assert np.array_equal(x, before)


@pytest.mark.parametrize("out, error", REFUSED)
def test_refused_as_out(out, error):
    rotator = wavrot.Rotator(2.5)
    with pytest.raises(error, match="complex64 .* float32 of shape \\(N, 2\\)"):
        rotator.rotate(FRAMES, out=out)
    assert rotator.phase == 0.0


OUTS_THAT_DO_NOT_MATCH = [
    pytest.param(np.zeros((8, 2), dtype=np.float32), TypeError, "x's dtype and shape", id="pairs for complex64"),
    pytest.param(np.zeros(9, dtype=np.complex64), ValueError, "x's dtype and shape", id="one frame more"),
    pytest.param(np.zeros(0, dtype=np.complex64), ValueError, "x's dtype and shape", id="empty"),
    pytest.param(np.zeros(8, dtype=np.complex64), ValueError, "read-only", id="read-only"),
]


@pytest.mark.parametrize("out, error, message", OUTS_THAT_DO_NOT_MATCH)
def test_out_must_match_x(out, error, message):
    out.flags.writeable = message != "read-only"
    rotator = wavrot.Rotator(2.5)
    with pytest.raises(error, match=message):
        rotator.rotate(FRAMES, out=out)
    assert rotator.phase == 0.0
    assert not out.any()


def test_out_overlapping_x_is_refused():
    frames = np.copy(FRAMES)
    rotator = wavrot.Rotator(2.5)
    with pytest.raises(ValueError, match="out=x"):
        rotator.rotate(frames[:-1], out=frames[1:])
    assert rotator.phase == 0.0
    assert np.array_equal(frames, FRAMES)


def test_in_place_through_another_view_of_the_same_memory():
    frames = np.copy(FRAMES)
    expected = wavrot.Rotator(2.5).rotate(frames)
    wavrot.Rotator(2.5).rotate(frames, out=frames.view())
    assert frames.tobytes() == expected.tobytes()


@pytest.mark.parametrize("empty", [np.zeros(0, dtype=np.complex64), np.zeros((0, 2), dtype=np.float32)],
                         ids=["complex64", "float32 pairs"])
def test_empty_arrays(empty):
    rotator = wavrot.Rotator(2.5)
    rotated = rotator.rotate(empty)
    assert (rotated.dtype, rotated.shape) == (empty.dtype, empty.shape)
    assert rotated is not empty
    assert rotator.rotate(empty, out=empty) is empty
    assert rotator.phase == 0.0
    # The stream goes on from where it was, as if the empty call never happened.
    assert rotator.rotate(FRAMES).tobytes() == wavrot.Rotator(2.5).rotate(FRAMES).tobytes()


def test_kernels():
    names = wavrot.kernels()
    assert names[-1] == "reference"
    assert wavrot.kernel() == names[0]
    with pytest.raises(ValueError, match="wavrot.kernels()"):
        wavrot.set_kernel("no such kernel")
    assert wavrot.kernel() == names[0]


def test_version():
    major, minor, patch = wavrot.__version__.split(".")
    assert all(part.isdigit() for part in (major, minor, patch))
