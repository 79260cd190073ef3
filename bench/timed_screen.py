"""What the start-up benchmarks share: a screen to start programs on, and the environment that
gives each run a home of its own and turns on the viewer's timing marks."""

import os
import subprocess
import tempfile


def start_screen():
    """The display to use: $DISPLAY, or a private Xvfb (returned too, for the caller to end)."""
    if os.environ.get("DISPLAY"):
        return None, os.environ["DISPLAY"]
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = ":" + pipe.readline().strip()
    return xvfb, display


def run_environment(display):
    """A fresh private home for one run, and the environment that points the program at it."""
    home = tempfile.mkdtemp(prefix="vellumark-bench-")
    os.chmod(home, 0o700)
    env = {**os.environ, "DISPLAY": display, "TMPDIR": home, "XDG_CONFIG_HOME": home,
           "XDG_RUNTIME_DIR": home, "VELLUMARK_STARTUP_TIMING": "1", "GSETTINGS_BACKEND": "memory",
           "NO_AT_BRIDGE": "1"}
    return home, env
