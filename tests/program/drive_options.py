#!/usr/bin/python3
"""Drives the options dialog of the running program as a user would.
Arguments: a step and its values.
  open                 Options > Settings; waits for the dialog.
  tick_apply TEXT      ticks the check box TEXT (it must be unticked), Apply.
  ticked TEXT          the check box TEXT shows ticked.
  language CODE        types CODE as the language, Apply, answers the message.
  cancel               closes the dialog with Cancel.
Exits 1 on a failure."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from program_driver import (children, click, find_all, main_frame, top_frame,  # noqa: E402
                            wait_for)

DIALOG = "Options"
RESTART = "Restart the program to change the Language"


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def on_screen(root, role, name):
    return [n for n in find_all(root, lambda n: n.get_role_name() == role
                                and n.get_name() == name)
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0 and showing(n)]


def menus(root, name):
    return on_screen(root, "menu", name) + on_screen(root, "menu item", name)


def dialog():
    return wait_for("the options dialog", lambda: top_frame(DIALOG))


def check_box(frame, text):
    return wait_for("the check box " + text, lambda: on_screen(frame, "check box", text))[0]


def button(frame, text):
    return wait_for("the button " + text, lambda: on_screen(frame, "push button", text))[0]


def ticked(box):
    return box.get_state_set().contains(Atspi.StateType.CHECKED)


def open_dialog():
    frame = wait_for("the main window", main_frame)
    # English or, after a restart in Hebrew, whatever the texts table gives.
    click(wait_for("the menu Options", lambda: menus(frame, "Options"))[0])
    time.sleep(0.5)
    click(wait_for("the item Settings", lambda: menus(frame, "Settings") or [
        i for app in children(Atspi.get_desktop(0)) for f in children(app)
        for i in menus(f, "Settings")])[0])
    dialog()
    print("the options dialog is open")


def tick_apply(text):
    frame = dialog()
    box = check_box(frame, text)
    if ticked(box):
        sys.exit(text + " was ticked already")
    click(box)
    wait_for(text + " ticked", lambda: ticked(box))
    click(button(frame, "Apply"))
    print("ticked", text, "and applied")


def language(code):
    frame = dialog()
    # The one editable box of the first page: its text entry.
    entries = [t for n in find_all(frame, lambda n: n.get_role_name() == "combo box")
               if showing(n) for t in find_all(n, lambda c: c.get_role_name() == "text")
               if showing(t)]
    if not entries:
        sys.exit("no language box")
    click(entries[0])
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "60", code], check=True)
    # Leaving the box marks it; Apply takes the focus.
    click(button(frame, "Apply"))
    ok = wait_for("the restart message", lambda: [
        f for app in children(Atspi.get_desktop(0)) for f in children(app)
        if f and showing(f) and find_all(f, lambda n: RESTART in (n.get_name() or ""))])[0]
    click(button(ok, "Ok"))
    print("language", code, "applied:", RESTART)


def main():
    step = sys.argv[1]
    if step == "open":
        open_dialog()
    elif step == "tick_apply":
        tick_apply(sys.argv[2])
    elif step == "ticked":
        box = check_box(dialog(), sys.argv[2])
        if not ticked(box):
            sys.exit(sys.argv[2] + " is not ticked")
        print(sys.argv[2], "is ticked")
    elif step == "language":
        language(sys.argv[2])
    elif step == "cancel":
        frame = dialog()
        click(button(frame, "Cancel"))
        wait_for("the dialog to close", lambda: not top_frame(DIALOG))
        print("the dialog closed")
    else:
        sys.exit("unknown step " + step)


main()
