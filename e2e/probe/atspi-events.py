#!/usr/bin/python3
"""Prints every AT-SPI event of the kinds a screen reader follows, for SECONDS seconds, one a line.

    atspi-events.py SECONDS
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def source_of(event):
    try:
        return f"{event.source.get_role_name()} {event.source.get_name()!r}"
    except GLib.Error as error:
        return f"? ({error.message})"


def on_event(event):
    data = event.any_data
    if isinstance(data, Atspi.Accessible):
        try:
            data = f"{data.get_role_name()} {data.get_name()!r}"
        except GLib.Error:
            data = "?"
    print(f"{event.type} ({event.detail1}, {event.detail2}, {data!r}) from {source_of(event)}", flush=True)


listener = Atspi.EventListener.new(on_event)
for kind in ("object:", "window:", "focus:", "document:"):
    listener.register(kind)
GLib.timeout_add_seconds(int(sys.argv[1]), Atspi.event_quit)
Atspi.event_main()
