"""The machine a benchmark ran on, as its figures name it."""
import os
import platform


def machine():
    """The processor's model name and the number of cores."""
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 platform.machine())
    return f"{model}, {os.cpu_count()} cores"
