#!/usr/bin/env python3
"""End-to-end tests of the viewer on Wayland: the real viewer on GDK's Wayland backend, under
weston's headless backend (a compositor of its own per test, with no X server anywhere), the
screen read back through weston's screenshooter. Cases that type or click run weston's X11 backend
in a private Xvfb instead: the headless one has no keyboard or pointer, which a modal dialog needs.
The viewer is a Wayland client either way. Run one case by name.

    run_wayland_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL

A Wayland compositor places windows itself: a program cannot, so these cases look for the book's
page wherever it shows and check its size, which the book's configuration still decides.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import (GREEN, RED, Screen, TestFailure, close_to, colour_page,  # noqa: E402
                            end_process_group, parse_ppm, wait_until)

WIDTH, HEIGHT = 1280, 1024
# The book's window: its page area is as wide as the window and as high as it less the toolbar.
BOOK_WIDTH, BOOK_HEIGHT, TOOLBAR_HEIGHT = 640, 480, 49


class Compositor:
    """weston's headless backend on a socket of its own, in a runtime folder of its own (which the
    viewers share, as one user's programs do), drawing with its software renderer so that its
    screenshooter sees what the programs drew. With `seat`, weston's X11 backend in a private Xvfb,
    whose keyboard and pointer xdotool drives. Ended, with its helper clients, at close()."""

    def __init__(self, workdir, seat=False):
        # weston's output fills the X screen, so a point on one is the same point on the other.
        self.x_screen = Screen(width=WIDTH, height=HEIGHT) if seat else None
        self.runtime = os.path.join(workdir, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.socket = "wayland-e2e"
        self.log = open(os.path.join(workdir, "weston.log"), "wb")
        # --debug lets the screenshooter in; --idle-time=0 keeps the screen from blanking.
        backend = "x11-backend.so" if seat else "headless-backend.so"
        compositor_env = self.base_env()
        if seat:
            compositor_env["DISPLAY"] = self.x_screen.display
        self.process = subprocess.Popen(
            ["weston", f"--backend={backend}", f"--socket={self.socket}", f"--width={WIDTH}",
             f"--height={HEIGHT}", "--use-pixman", "--debug", "--idle-time=0", "--no-config"],
            env=compositor_env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.shots = os.path.join(workdir, "shots")
        os.makedirs(self.shots)
        wait_until("weston to take its socket", lambda: self.process.poll() is not None or
                   os.path.exists(os.path.join(self.runtime, self.socket)), timeout=20)
        if self.process.poll() is not None:
            raise TestFailure(f"weston ended at once:\n{self.output()}")
        # The desktop shell draws its background a moment later; the first screenshot waits for it.
        wait_until("a first screenshot", self.try_screenshot, timeout=30)

    def base_env(self):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        return env

    def env(self):
        """What a program needs to be a client of this compositor, and of nothing else."""
        env = self.base_env()
        env.update({"WAYLAND_DISPLAY": self.socket, "GDK_BACKEND": "wayland", "NO_AT_BRIDGE": "1",
                    "GSETTINGS_BACKEND": "memory"})
        return env

    def output(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def try_screenshot(self):
        for old in glob.glob(os.path.join(self.shots, "*.png")):
            os.remove(old)
        result = subprocess.run(["weston-screenshooter"], cwd=self.shots, env=self.env(), capture_output=True,
                                timeout=20)
        taken = glob.glob(os.path.join(self.shots, "*.png"))
        if result.returncode != 0 or not taken:
            return None
        converted = subprocess.run(["convert", taken[0], "-depth", "8", "ppm:-"], capture_output=True, timeout=20)
        if converted.returncode != 0:
            return None
        self.last_png = taken[0]
        return parse_ppm(converted.stdout)

    def screenshot(self):
        shot = self.try_screenshot()
        if shot is None:
            raise TestFailure("weston-screenshooter took no screenshot")
        return shot

    def save_screenshot(self, target):
        if self.try_screenshot():
            shutil.copy(self.last_png, target)

    def xdotool(self, *args):
        """Drives the seat's keyboard and pointer (a compositor made with `seat` only)."""
        self.x_screen.xdotool(*args)

    def close(self):
        end_process_group(self.process)
        self.log.close()
        if self.x_screen is not None:
            self.x_screen.close()


def colour_box(shot, colour):
    """The bounding box (left, top, width, height) of the pixels of `colour`, and how many there
    are; (None, 0) when there are none."""
    width, height, rgb = shot
    left, top, right, bottom, count = width, height, -1, -1, 0
    # Every other row and column: the page areas looked for are large and solid.
    for y in range(0, height, 2):
        row = y * width * 3
        for x in range(0, width, 2):
            at = row + x * 3
            if close_to(rgb[at:at + 3], colour):
                count += 1
                left, right = min(left, x), max(right, x)
                top, bottom = min(top, y), max(bottom, y)
    if count == 0:
        return None, 0
    return (left, top, right - left + 2, bottom - top + 2), count * 4


class Start:
    """One viewer process of the book, a client of the compositor, with its own TMPDIR and home."""

    def __init__(self, case, args):
        self.home = tempfile.mkdtemp(prefix="start-", dir=case.workdir)
        self.tmpdir = os.path.join(self.home, "tmp")
        os.makedirs(self.tmpdir)
        env = case.compositor.env()
        env.update({"TMPDIR": self.tmpdir, "HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                    "XDG_STATE_HOME": os.path.join(self.home, "state")})
        self.log_path = os.path.join(self.home, "viewer.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([case.book, *args], env=env, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)

    def private_folders(self):
        return [name for name in os.listdir(self.tmpdir) if os.path.isdir(os.path.join(self.tmpdir, name))]

    def wait_for_exit(self, timeout=15.0):
        wait_until("the viewer to end", lambda: self.process.poll() is not None, timeout=timeout)
        return self.process.returncode

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")


class Case:
    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.starts = []
        self.compositor = Compositor(workdir, seat=args.case in CASES_WITH_A_SEAT)
        self.outside = os.path.join(workdir, "outside")
        os.makedirs(self.outside)
        with open(os.path.join(self.outside, "green.html"), "w") as f:
            f.write(colour_page(GREEN, marker="green"))
        self.book = None

    def build_book(self, *options):
        source = os.path.join(self.workdir, "pages")
        os.makedirs(source, exist_ok=True)
        with open(os.path.join(source, "index.html"), "w") as f:
            f.write(colour_page(RED, marker="book"))
        self.book = os.path.join(self.workdir, "book")
        subprocess.run([self.args.book_tool, "build", source, "-o", self.book, "--viewer", self.args.viewer,
                        "--set", "Window.Caption=Wayland Book", "--set", f"Window.Width={BOOK_WIDTH}",
                        "--set", f"Window.Height={BOOK_HEIGHT}", *options], check=True, capture_output=True)

    def start(self, *args):
        self.starts.append(Start(self, args))
        return self.starts[-1]

    def page_of(self, colour, what, timeout=40.0):
        """Waits until the page area shows `colour`, wherever the compositor put the window; returns
        its box."""
        def shown():
            box, count = colour_box(self.compositor.screenshot(), colour)
            return box if count >= 100 * 100 else None
        return wait_until(f"{what} ({colour})", shown, timeout=timeout, interval=0.5)

    def close(self, failed):
        if failed:
            target = os.path.join(os.getcwd(), f"e2e-{self.args.case}-failure.png")
            self.compositor.save_screenshot(target)
            print(f"screenshot at failure: {target}")
            for start in self.starts:
                print(f"viewer output ({start.home}):\n{start.output()}")
            print(f"weston output:\n{self.compositor.output()}")
        for start in self.starts:
            end_process_group(start.process)
        self.compositor.close()


# On Wayland the toolkit draws the window's decorations itself and counts them, with their shadow,
# in the window's size: the title bar and up to this much a side.
DECORATION_ALLOWANCE = 64


def expect_page_size(box, what):
    """The page area is as large as the book's configuration makes it, less what the toolkit's own
    decorations take on Wayland (the compositor may place the window anywhere, but not size it)."""
    _, _, width, height = box
    most = (BOOK_WIDTH, BOOK_HEIGHT - TOOLBAR_HEIGHT)
    least = (most[0] - DECORATION_ALLOWANCE, most[1] - DECORATION_ALLOWANCE - 40)
    if not (least[0] <= width <= most[0] + 2 and least[1] <= height <= most[1] + 2):
        raise TestFailure(f"{what}: the page area is {width}x{height}, not within {least} to {most}")


# ---------------------------------------------------------------------------------------------


def wayland_first_page(case):
    """The book shows its first page at the size its configuration gives, on Wayland alone."""
    case.build_book()
    start = case.start()
    box = case.page_of(RED, "the book's first page")
    expect_page_size(box, "the first page")
    if start.process.poll() is not None:
        raise TestFailure(f"the viewer ended:\n{start.output()}")


def wayland_hand_over(case):
    """A second start of the book hands its file to the running viewer, which shows it, and ends;
    viewers find each other on Wayland as on X."""
    case.build_book()
    case.start()
    case.page_of(RED, "the book's first page")
    second = case.start(os.path.join(case.outside, "green.html"))
    code = second.wait_for_exit(timeout=20)
    if code != 0:
        raise TestFailure(f"the second start ended with status {code}:\n{second.output()}")
    if second.private_folders():
        raise TestFailure(f"the second start left files behind: {second.private_folders()}")
    box = case.page_of(GREEN, "the handed-over file in the first viewer")
    expect_page_size(box, "the handed-over page")
    _, red = colour_box(case.compositor.screenshot(), RED)
    if red >= 100 * 100:
        raise TestFailure("a second window of the book shows its first page")


# The toolkit's dialogs, light grey, against the compositor's darker desktop.
DIALOG_GREY = (246, 245, 244)


def wayland_dialog(case):
    """A book with a viewer password asks for it in a dialog before its window shows; the password
    typed into the dialog opens the book, whose first page shows at its configured size."""
    password = os.path.join(case.workdir, "password")
    with open(password, "w") as f:
        f.write("sesame\n")
    case.build_book("--password-file", password)
    start = case.start()

    def dialog():
        box, count = colour_box(case.compositor.screenshot(), DIALOG_GREY)
        return box if count >= 200 * 80 else None
    left, top, width, height = wait_until("the viewer password's dialog", dialog, timeout=40, interval=0.5)
    if colour_box(case.compositor.screenshot(), RED)[1] > 0:
        raise TestFailure("the book's page showed before its password was given")
    # A click gives the dialog the keyboard, as a reader's would.
    case.compositor.xdotool("mousemove", str(left + width // 2), str(top + height // 3), "click", "1")
    case.compositor.xdotool("type", "--delay", "40", "sesame")
    case.compositor.xdotool("key", "Return")
    box = case.page_of(RED, "the book's first page once its password was given")
    expect_page_size(box, "the first page")
    if start.process.poll() is not None:
        raise TestFailure(f"the viewer ended:\n{start.output()}")


CASES = {f.__name__: f for f in (wayland_first_page, wayland_hand_over, wayland_dialog)}
CASES_WITH_A_SEAT = {"wayland_dialog"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--book-tool", required=True)
    args = parser.parse_args()
    for tool in ("weston", "weston-screenshooter", "convert", "Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing (scripts/install-deps.sh installs it)")
            return 1
    # Kept short: the compositor's socket and the viewers' meeting places lie inside it.
    workdir = tempfile.mkdtemp(prefix=f"vw-{args.case[:20]}-")
    case = None
    failed = True
    try:
        case = Case(args, workdir)
        CASES[args.case](case)
        failed = False
    except TestFailure as failure:
        print(f"FAILED: {failure}")
    finally:
        if case is not None:
            case.close(failed)
        shutil.rmtree(workdir, ignore_errors=True)
    print("passed" if not failed else "failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
