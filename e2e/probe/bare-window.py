#!/usr/bin/python3
"""A bare GTK 3 window with a WebKitGTK 4.1 web view showing one file, nothing of the program; with
--sandbox, its web process runs in the engine's bubblewrap sandbox as the program's does.

    bare-window.py [--sandbox] FILE
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402

context = WebKit2.WebContext.get_default()
if sys.argv[1] == "--sandbox":
    context.set_sandbox_enabled(True)
    sys.argv.pop(1)
window = Gtk.Window(title="Probe")
window.set_default_size(700, 500)
view = WebKit2.WebView.new_with_context(context)
window.add(view)
view.load_uri("file://" + os.path.abspath(sys.argv[1]))
window.connect("destroy", Gtk.main_quit)
window.show_all()
view.grab_focus()
Gtk.main()
