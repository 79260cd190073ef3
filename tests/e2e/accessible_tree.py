#!/usr/bin/env python3
"""Prints, as JSON, the accessibility tree of every program on the session's accessibility bus:
for each object its depth, role, name, states and place on the screen (x, y, width, height).

It needs the GObject bindings of the accessibility library, which the system's Python carries
(scripts/install-deps.sh installs them); viewer_harness.py runs it with that Python.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def walk(node, depth, out):
    try:
        states = node.get_state_set().get_states()
        box = node.get_extents(Atspi.CoordType.SCREEN)
        out.append({"depth": depth, "role": node.get_role_name(), "name": node.get_name() or "",
                    "states": [Atspi.StateType(s).value_nick for s in states],
                    "box": [box.x, box.y, box.width, box.height]})
        count = node.get_child_count()
    except GLib.Error:
        return  # an object that went away while it was read
    for index in range(count):
        child = node.get_child_at_index(index)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    desktop = Atspi.get_desktop(0)
    out = []
    for index in range(desktop.get_child_count()):
        program = desktop.get_child_at_index(index)
        if program is not None:
            walk(program, 0, out)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
