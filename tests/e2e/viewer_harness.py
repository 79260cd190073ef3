"""The real viewer in a real X server: one Xvfb per test, books made by the real book tool,
the reader played by xdotool, and the screen read back through screenshots.

Every wait polls with a deadline; nothing sleeps for a fixed long time.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)

# Left edges of the toolbar buttons (all 50 x 40 at top 4).
BUTTON_LEFT = {"Back": 8, "Forward": 60, "Open": 112, "Home": 164, "Search": 216, "Exit": 268}


class TestFailure(Exception):
    pass


def wait_until(what, probe, timeout=20.0, interval=0.1):
    """Calls probe() until it returns something truthy; fails naming `what` after `timeout` s."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = probe()
        if last:
            return last
        time.sleep(interval)
    raise TestFailure(f"timed out after {timeout:.0f} s waiting for {what} (last seen: {last!r})")


class Screen:
    """An Xvfb server on a display number of its own, killed at the end. With `window_manager`
    ("openbox"), that window manager runs on it too, as on a reader's desktop."""

    def __init__(self, width=1280, height=1024, window_manager=None, accessibility=False):
        self.bus = None
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise TestFailure("Xvfb ended before it reported its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.width, self.height = width, height
        self.window_manager = None
        if window_manager:
            self.start_window_manager(window_manager)
        if accessibility:
            self.start_accessibility_bus()

    def start_window_manager(self, name):
        if name != "openbox":
            raise TestFailure(f"unknown window manager {name!r}")
        if shutil.which(name) is None:
            raise TestFailure(f"{name} is missing (scripts/install-deps.sh installs it)")
        self.window_manager = subprocess.Popen([name, "--sm-disable"], env=self.env(), stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, start_new_session=True)
        # A window manager that has taken the screen announces its desktops on the root window.
        wait_until(f"{name} to manage the screen",
                   lambda: self.window_manager.poll() is None and
                   self.xdotool("get_num_desktops", check=False).strip().isdigit(), timeout=15)

    def start_accessibility_bus(self):
        """A session bus of this screen's own: the viewers started on it publish their widgets on the
        accessibility bus it starts on demand, where accessible_tree() reads them."""
        if shutil.which("dbus-daemon") is None:
            raise TestFailure("dbus-daemon is missing (scripts/install-deps.sh installs it)")
        self.bus_folder = tempfile.mkdtemp(prefix="e2e-bus-")
        read_end, write_end = os.pipe()
        env = {**os.environ, "DISPLAY": self.display, "XDG_RUNTIME_DIR": self.bus_folder}
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                                    pass_fds=(write_end,), env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            address = pipe.readline().decode().strip()
        if not address:
            raise TestFailure("dbus-daemon ended before it reported its address")
        self.bus_address = address

    def env(self):
        env = {**os.environ, "DISPLAY": self.display}
        if self.bus is not None:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def accessible_tree(self):
        """Every object the programs on this screen publish for assistive technologies, as a list of
        dicts (depth, role, name, states, box), parents before their children."""
        if self.bus is None:
            raise TestFailure("the screen was started without an accessibility bus")
        result = subprocess.run([accessibility_python(), os.path.join(os.path.dirname(__file__), "accessible_tree.py")],
                                env=self.env(), capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise TestFailure(f"the accessibility tree could not be read: {result.stderr.strip()}")
        return json.loads(result.stdout)

    def run(self, *command, check=True):
        result = subprocess.run(list(command), env=self.env(), capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise TestFailure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *args, check=check)

    def screenshot(self):
        """The whole screen as (width, height, rgb bytes)."""
        result = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                                capture_output=True, timeout=20)
        if result.returncode != 0:
            raise TestFailure(f"import could not take a screenshot: {result.stderr.decode(errors='replace').strip()}")
        return parse_ppm(result.stdout)

    def pixel(self, x, y):
        width, _, rgb = self.screenshot()
        at = (y * width + x) * 3
        return tuple(rgb[at:at + 3])

    def save_screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path], timeout=20)

    def save_failure_screenshot(self, case_name):
        target = os.path.join(os.getcwd(), f"e2e-{case_name}-failure.png")
        self.save_screenshot(target)
        print(f"screenshot at failure: {target}")

    def visible_windows(self, name):
        """The ids of the visible windows titled `name` exactly."""
        return self.xdotool("search", "--onlyvisible", "--name", f"^{name}$", check=False).split()

    def geometry(self, window):
        """The window's own area, without a window manager's frame, as (x, y, width, height) on the
        screen. (xdotool's getwindowgeometry counts the frame's offset twice under a window manager.)"""
        out = self.run("xwininfo", "-id", window)
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
                int(values["Height"]))

    def frame_extents(self, window):
        """The window manager's frame around `window` as (left, right, top, bottom); zeros without one."""
        out = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False)
        if "=" not in out:
            return 0, 0, 0, 0
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def outer_geometry(self, window):
        """The window with its frame, as (x, y, width, height)."""
        x, y, w, h = self.geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return x - left, y - top, w + left + right, h + top + bottom

    def close(self):
        if self.window_manager is not None:
            end_process_group(self.window_manager)
        if self.bus is not None:
            end_process_group(self.bus)  # with the accessibility bus it started
            shutil.rmtree(self.bus_folder, ignore_errors=True)
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class WindowWatch:
    """Watches, from a thread of its own, for a visible window titled `name`, until stop(); seen()
    says whether one ever showed."""

    def __init__(self, screen, name, interval=0.05):
        self.screen, self.name, self.interval = screen, name, interval
        self.shown = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        while not self.stopping.is_set():
            windows = self.screen.visible_windows(self.name)
            if windows:
                self.shown.extend(windows)
            self.stopping.wait(self.interval)

    def stop(self):
        self.stopping.set()
        self.thread.join()
        return self.shown


def accessible_subtree(tree, role, name):
    """The objects below the first object of `role` named `name` in an accessible_tree()."""
    for index, node in enumerate(tree):
        if node["role"] == role and node["name"] == name:
            below = []
            for child in tree[index + 1:]:
                if child["depth"] <= node["depth"]:
                    break
                below.append(child)
            return below
    raise TestFailure(f"no {role} named {name!r} among the accessible objects")


def accessibility_python():
    """A Python that has the accessibility library's GObject bindings: this one, or the system's."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        probe = subprocess.run([candidate, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                               capture_output=True)
        if probe.returncode == 0:
            return candidate
    raise TestFailure("no Python with the accessibility bindings (scripts/install-deps.sh installs "
                      "python3-gi and gir1.2-atspi-2.0)")


def parse_ppm(data):
    """Reads a binary PPM (P6, 8 bits per channel) as import writes it."""
    fields, at = [], 0
    while len(fields) < 4:
        # A screenshot cut short (or none at all, when import failed) ends inside its header.
        while at < len(data) and data[at:at + 1].isspace():
            at += 1
        if at >= len(data):
            raise TestFailure(f"the screenshot ends inside its header ({len(data)} bytes)")
        if data[at:at + 1] == b"#":
            at = data.find(b"\n", at) + 1
            if at == 0:
                raise TestFailure("the screenshot ends inside a comment of its header")
            continue
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255" or not (fields[1].isdigit() and fields[2].isdigit()):
        raise TestFailure(f"unexpected screenshot format {b' '.join(fields)!r}")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise TestFailure(f"the screenshot holds {len(pixels)} bytes of pixels, not {width * height * 3}")
    return width, height, pixels


def close_to(colour, expected, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def open_page_menu(screen, x, y, page_colour):
    """Right-clicks the page at (x, y), where it shows `page_colour`, until its menu is open there.
    A right click while the window is still settling, or on a busy machine, can go unanswered. The
    menu opens below the pointer, or above it where the screen has no room below."""
    screen.xdotool("mousemove", str(x), str(y))

    def menu_shown():
        return any(not close_to(screen.pixel(x + 30, y + dy), page_colour) for dy in (12, -12))
    for attempt in range(3):
        time.sleep(0.5)
        screen.xdotool("click", "3")
        try:
            wait_until("the menu over the page", menu_shown, timeout=5)
            break
        except TestFailure:
            if attempt == 2:
                raise
    time.sleep(0.3)


def colour_page(colour, link=None, marker=""):
    """A page filled with one colour; with `link`, a click anywhere on it follows the link."""
    hex_colour = "#%02x%02x%02x" % colour
    body = f"<p style='margin:0'>{marker}</p>"
    if link:
        body = (f"<a href='{link}' style='display:block;width:100%;height:100vh;text-decoration:none'>"
                f"{marker}</a>")
    return f"<html><head><title>{marker}</title></head><body style='margin:0;background:{hex_colour}'>{body}</body></html>\n"


def page_point(geometry):
    """A point well inside the page area (below the 49-pixel toolbar) of a main window."""
    x, y, w, h = geometry
    return x + w // 2, y + 49 + (h - 49) // 2


def button_point(geometry, name):
    """The middle of the toolbar button `name` of a main window."""
    x, y, _, _ = geometry
    return x + BUTTON_LEFT[name] + 25, y + 4 + 20


def end_process_group(process, sig=signal.SIGTERM):
    """Ends a viewer started in a session of its own, with everything it started."""
    if process.poll() is None:
        os.killpg(process.pid, sig)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


class Viewer:
    """One viewer process: its own TMPDIR (so its private folder can be found), its own home.
    Viewers given one `tmpdir` share it, as viewers of one user started with the same TMPDIR do.
    A relative `tmpdir` is handed over as it is, taken from `cwd`, the folder the viewer starts in.
    `env` adds variables of its own (a state folder that outlives the viewer's home)."""

    def __init__(self, screen, book, args=(), workdir=None, tmpdir=None, cwd=None, env=None):
        self.screen = screen
        self.home = tempfile.mkdtemp(prefix="e2e-home-", dir=workdir)
        given_tmpdir = tmpdir or os.path.join(self.home, "tmp")
        self.tmpdir = os.path.join(cwd or os.getcwd(), given_tmpdir)
        os.makedirs(self.tmpdir, exist_ok=True)
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700)
        extra = env or {}
        env = screen.env()
        env["GSETTINGS_BACKEND"] = "memory"
        env.update({
            "TMPDIR": given_tmpdir,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_STATE_HOME": os.path.join(self.home, "state"),
            "XDG_RUNTIME_DIR": runtime,
        })
        env.update(extra)
        if screen.bus is None:
            env["NO_AT_BRIDGE"] = "1"  # no accessibility bus to look for
        self.log_path = os.path.join(self.home, "viewer.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([book, *args], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True, cwd=cwd)

    def private_folders(self):
        return [os.path.join(self.tmpdir, name) for name in os.listdir(self.tmpdir)
                if os.path.isdir(os.path.join(self.tmpdir, name))]

    def private_folder(self):
        folders = wait_until("the viewer's private folder", self.private_folders, timeout=15)
        if len(folders) != 1:
            raise TestFailure(f"expected one private folder, found {folders}")
        return folders[0]

    def window(self, name):
        """The id of the visible window titled `name`."""
        return wait_until(f"a window titled {name!r}", lambda: (self.screen.visible_windows(name) or [None])[0])

    def geometry(self, window):
        return self.screen.geometry(window)

    def click(self, x, y):
        # No --sync: it waits for a pointer motion that never comes when the pointer is already there.
        self.screen.xdotool("mousemove", str(x), str(y), "sleep", "0.1", "click", "1")

    def type_into(self, window, text):
        self.screen.xdotool("windowfocus", "--sync", window, check=False)
        self.screen.xdotool("type", "--delay", "20", text)
        self.screen.xdotool("key", "Return")

    def wait_for_colour(self, x, y, colour, what, timeout=20.0):
        return wait_until(f"{what} ({colour} at {x},{y})",
                          lambda: close_to(self.screen.pixel(x, y), colour), timeout=timeout)

    def wait_for_exit(self, timeout=15.0):
        wait_until("the viewer to end", lambda: self.process.poll() is not None, timeout=timeout)
        return self.process.returncode

    def output(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def close(self):
        end_process_group(self.process)
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


def run_one_case(cases, make_case, extra_options=()):
    """The command line of a case runner: runs the case named on it in a fresh work folder and exits
    0 when it passed. make_case(args, workdir) builds the case's state; its close(failed) runs last."""
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(cases))
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--book-tool", required=True)
    for option in extra_options:
        parser.add_argument(option)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwininfo", "xprop", "import"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing (scripts/install-deps.sh installs it)")
            return 1
    # Kept short: the viewers' runtime folders lie inside it, and a local socket's path may hold
    # at most 107 bytes.
    workdir = tempfile.mkdtemp(prefix=f"vm-{args.case[:20]}-")
    case = None
    failed = True
    try:
        case = make_case(args, workdir)
        cases[args.case](case)
        failed = False
    except TestFailure as failure:
        print(f"FAILED: {failure}")
    finally:
        if case is not None:
            case.close(failed)
        shutil.rmtree(workdir, ignore_errors=True)
    print("passed" if not failed else "failed")
    return 1 if failed else 0
