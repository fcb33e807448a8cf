#!/usr/bin/python3
"""Prints the accessibility tree of one application, as a screen reader reads
it over AT-SPI, as JSON lines: one object per line with its depth, role, name,
text, states and object attributes.

    atspi-tree.py APPLICATION-NAME
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_NODES = 5000


def text_of(node):
    text = node.get_text_iface()
    if text is None:
        return None
    count = text.get_character_count()
    return text.get_text(0, count) if count > 0 else ""


def states_of(node):
    states = node.get_state_set()
    wanted = ("focused", "focusable", "enabled", "showing", "visible")
    return [name for name in wanted if states.contains(getattr(Atspi.StateType, name.upper()))]


def walk(node, depth, out):
    if node is None or len(out) >= MAX_NODES:
        return
    try:
        out.append({
            "depth": depth,
            "role": node.get_role_name(),
            "name": node.get_name() or "",
            "description": node.get_description() or "",
            "text": text_of(node),
            "states": states_of(node),
            "attributes": node.get_attributes() or {},
        })
        for i in range(node.get_child_count()):
            walk(node.get_child_at_index(i), depth + 1, out)
    except gi.repository.GLib.Error as error:
        out.append({"depth": depth, "error": str(error)})


def main():
    wanted = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    found = [app for app in apps if app is not None and app.get_name() == wanted]
    if not found:
        names = [app.get_name() for app in apps if app is not None]
        print(json.dumps({"error": f"no application {wanted!r} among {names!r}"}))
        return 1
    out = []
    walk(found[0], 0, out)
    for line in out:
        print(json.dumps(line, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
