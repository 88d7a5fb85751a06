#!/usr/bin/python3
"""Drives the running program: selects the folder "Docs", chooses "Add Link"
in the Folders menu,
and in "Select Target Files" opens "Home" in the folder tree with a double
click and picks "Scans" with a click. The file list then shows the folder's
files; a click on "report.pdf" and the dialog's "Add Link" take it. A click on
the folder "Letters" while the dialog is open does not reach the main window:
the link is listed under "Docs" only. Keeps a picture of the dialog. Exits 1
on a failure.

Arguments: the window probe, the picture file."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from program_driver import (children, click, double_click, find_all, main_frame, named, top_frame, tree_with,
                            wait_for)

DIALOG = "Select Target Files"


def buttons(node, name):
    return find_all(node, lambda n: n.get_role_name() == "push button"
                    and name in (n.get_name(), n.get_description()))


def on_screen(root, name):
    """Menus and menu items of that name that have a place on the screen."""
    return [n for n in find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                and n.get_name() == name)
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0
            and n.get_state_set().contains(Atspi.StateType.SHOWING)]


def items(node, name):
    return find_all(node, lambda n: n.get_name() == name and n.get_role_name() != "push button")


def main():
    probe, picture = sys.argv[1:3]
    frame = wait_for("the main window", main_frame)
    folders = wait_for("the folder tree", lambda: tree_with(frame, "Files"))
    click(wait_for("the folder Docs", lambda: named(folders, "Docs"))[0])
    click(wait_for("the Folders menu", lambda: on_screen(frame, "Folders"))[0])
    # The open menu is a window of its own; its items show once it is open.
    time.sleep(0.5)
    click(wait_for("Add Link in it", lambda: on_screen(frame, "Add Link") or [
        i for app in children(Atspi.get_desktop(0)) for f in children(app)
        for i in on_screen(f, "Add Link")])[0])

    dialog = wait_for("the file dialog", lambda: top_frame(DIALOG))
    # Out of the way of the main window's tree, then a click on another folder.
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % DIALOG,
                    "windowmove", "640", "640"], check=True)
    time.sleep(0.5)
    click(wait_for("the folder Letters", lambda: named(folders, "Letters"))[0])
    time.sleep(0.5)
    home = wait_for("Home in the folder tree", lambda: items(dialog, "Home"))[0]
    double_click(home)
    scans = wait_for("Scans under Home", lambda: items(dialog, "Scans"))[0]
    time.sleep(0.3)
    click(scans)
    report = wait_for("the folder's files in the list", lambda: items(dialog, "report.pdf"))[0]
    wait_for("notes.txt beside it", lambda: items(dialog, "notes.txt"))
    subprocess.run([probe, DIALOG, picture, "10"], check=True)
    click(report)
    time.sleep(0.3)
    click(wait_for("the dialog's Add Link", lambda: buttons(dialog, "Add Link"))[0])

    wait_for("the dialog to close", lambda: top_frame(DIALOG) is None)
    wait_for("the new link in the list", lambda: items(frame, "report"))
    click(named(folders, "Letters")[0])
    wait_for("Letters without the link", lambda: not items(frame, "report"))
    click(named(folders, "Docs")[0])
    wait_for("Docs with the link", lambda: items(frame, "report"))
    print("a link to report.pdf was added from the folder picked with the mouse")


main()
