"""wavrot's exact frequency shift for GNU Radio: the block rotator_cc, and
what a flowgraph needs to reproduce the wavrot tool (rate_from_text,
header_length)."""
from .wavrot_python import rate_from_text, rotator_cc

# The bytes of a recording the wavrot tool copies unchanged: those up to and
# including the four after the first "data" tag in its first 256 bytes, or
# its first 7 bytes when there is none.
SEARCH_WINDOW = 256
NO_TAG_HEADER_LENGTH = 7


def header_length(path):
    """The length of the header the wavrot tool copies from the recording at
    path; its frames start there (a File Source's offset, in bytes)."""
    with open(path, "rb") as recording:
        window = recording.read(SEARCH_WINDOW)
    tag = window.find(b"data")
    return NO_TAG_HEADER_LENGTH if tag < 0 else tag + 8


def header_floats(path):
    """The header's length in floats: the offset of the frames for a File
    Source of floats. A ValueError when the frames do not start on a float's
    boundary, where only a source of bytes can reach them."""
    length = header_length(path)
    if length % 4:
        raise ValueError(f"{path}: its frames start at byte {length}, within a float; "
                         "read it with a File Source of bytes at that offset")
    return length // 4


__all__ = ["rotator_cc", "rate_from_text", "header_length", "header_floats"]
