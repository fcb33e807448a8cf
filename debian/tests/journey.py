#!/usr/bin/python3
"""The installed program, inside the private session start-and-sign-in made:
starts the test server and the program, checks the first screen over AT-SPI
(as a screen reader reads it), signs in through the stand-in browser, checks
that the library lists the server's documents, closes the window and checks
that the program ends cleanly.

    journey.py PORT WORK_DIR
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio  # noqa: E402
from Xlib import X, display, protocol  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIGN_IN = "ورود در مرورگر"  # the first screen's button: sign in in the browser
TITLES = ["Tide Tables of the Northern Coast", "A Field Guide to Lichens"]


def fail(message):
    sys.exit(f"FAIL: {message}")


def wait_for(what, probe, timeout=90):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.25)
    return fail(f"{what}: not within {timeout} s")


def bus_has(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                          gi.repository.GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE, -1)
    return reply.unpack()[0]


def accessible_objects():
    """The program's accessible objects as (role, name, object), or [] before it is on the bus."""
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    stack = [app for app in apps if app is not None and app.get_name() == "inkwarden"]
    out = []
    while stack and len(out) < 5000:
        node = stack.pop()
        try:
            out.append((node.get_role_name(), node.get_name() or "", node))
            stack.extend(node.get_child_at_index(i) for i in reversed(range(node.get_child_count())))
        except gi.repository.GLib.Error:
            continue
    return out


def find(role, name):
    return next((node for r, n, node in accessible_objects() if r == role and n == name), None)


def close_window():
    """Asks the window to close, as a window manager's close button does."""
    screen = display.Display()
    root = screen.screen().root
    windows = [w for w in root.query_tree().children if w.get_wm_name() == "Inkwarden"]
    if not windows:
        fail("no top-level window named Inkwarden")
    protocols, delete = screen.intern_atom("WM_PROTOCOLS"), screen.intern_atom("WM_DELETE_WINDOW")
    for window in windows:
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
    screen.flush()


def main():
    port, work = sys.argv[1], sys.argv[2]
    # The session's keyring, unlocked, and its accessibility bus, as a desktop starts them.
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets", "--daemonize"],
                   input=b"test-password", stdout=subprocess.DEVNULL, check=True)
    wait_for("the keyring on the session bus", lambda: bus_has("org.freedesktop.secrets"))
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    wait_for("the accessibility bus", lambda: bus_has("org.a11y.Bus"))

    server = subprocess.Popen([sys.executable, os.path.join(HERE, "fake-server.py"), port],
                              stdout=subprocess.PIPE, stderr=open(os.path.join(work, "server.log"), "w"), text=True)
    print(server.stdout.readline().strip())
    program = subprocess.Popen(["inkwarden"], stderr=open(os.path.join(work, "program.log"), "w"))
    try:
        button = wait_for("the first screen's button to sign in", lambda: find("push button", SIGN_IN))
        print(f"first screen: the button {SIGN_IN!r}")
        button.do_action(0)
        browser = os.path.join(work, "browser.log")
        wait_for("the browser handing the sign-in back",
                 lambda: os.path.exists(browser) and "link inkwarden://auth" in open(browser).read())
        for title in TITLES:
            wait_for(f"the library card {title!r}", lambda t=title: find("list item", t))
        print(f"library after signing in: {', '.join(TITLES)}")
        close_window()
        try:
            code = program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("the program was still running 30 s after its window was closed")
        if code != 0:
            fail(f"the program ended with {code} after its window was closed")
        print("closed: the program ended with 0")
    finally:
        if program.poll() is None:
            program.kill()
        server.terminate()
        for log in ("program.log", "server.log", "browser.log"):
            path = os.path.join(work, log)
            if os.path.exists(path):
                print(f"--- {log}\n{open(path).read()}", end="")


if __name__ == "__main__":
    main()
