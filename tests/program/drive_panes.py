#!/usr/bin/python3
"""Drives the running program as a user would: finds its controls through
the accessibility tree, adds a folder with the toolbar, selects it with the
mouse, pastes the clipboard's files with Ctrl+V and waits for their links in
the list; then adds a second folder and drags the last link onto it. Prints
what it did; exits 1 on a failure."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from accessibility import children, find_all, wait_for  # noqa: E402

TITLE = "Tallybook Document Management Shell"


def main_frame():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        for frame in children(app):
            if frame and frame.get_name() == TITLE:
                return frame
    return None


def tree_with(frame, header):
    """The tree view whose first child (column header or root item) is named so."""
    trees = find_all(frame, lambda n: n.get_role_name() == "tree")
    for tree in trees:
        if any(c.get_name() == header for c in children(tree)):
            return tree
    return None


def cells(tree):
    return [c.get_name() for c in children(tree) if c.get_role_name() == "table cell"]


def click(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    x, y = box.x + min(20, box.width // 2), box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def drag(source, target):
    start = source.get_extents(Atspi.CoordType.SCREEN)
    end = target.get_extents(Atspi.CoordType.SCREEN)
    x0, y0 = start.x + min(20, start.width // 2), start.y + start.height // 2
    x1, y1 = end.x + min(20, end.width // 2), end.y + end.height // 2
    subprocess.run(["xdotool", "mousemove", str(x0), str(y0), "mousedown", "1"], check=True)
    # Past the drag threshold first, then over the target in small steps.
    for i in range(1, 21):
        x = x0 + (x1 - x0) * i // 20
        y = y0 + (y1 - y0) * i // 20
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        time.sleep(0.05)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def keys(combination):
    subprocess.run(["xdotool", "key", combination], check=True)


def status(frame):
    labels = find_all(frame, lambda n: n.get_role_name() == "label")
    return [l.get_name() for l in labels]


def named(parent, name):
    return [c for c in children(parent) if c.get_name() == name]


def main():
    expected = sys.argv[1:]
    frame = wait_for("the main window", main_frame)
    add_folder = wait_for(
        "the Add Folder button",
        lambda: find_all(frame, lambda n: n.get_role_name() == "push button"
                         and n.get_description() == "Add new data folder or subfolder"))[0]
    add_folder.do_action(0)

    folders = wait_for("the folder tree", lambda: tree_with(frame, "Files"))
    node = wait_for("the new folder",
                    lambda: [c for c in children(folders) if c.get_name() == "New Folder"])[0]
    click(node)
    wait_for("the folder to be selected",
             lambda: "Current folder contains 0 document cards" in status(frame))
    keys("ctrl+v")

    links = wait_for("the link list", lambda: tree_with(frame, "Link Name"))
    shown = wait_for("both links in the list",
                     lambda: set(expected) <= set(cells(links)) and cells(links))
    print("links listed:", ", ".join(n for n in shown if n in expected))

    # A second top-level folder, then the first one listed again.
    click(named(folders, "Files")[0])
    add_folder.do_action(0)
    second = wait_for("the second folder", lambda: named(folders, "New Folder (1)"))[0]
    click(named(folders, "New Folder")[0])
    moved = wait_for("the links listed again", lambda: named(links, expected[-1]))[0]
    drag(moved, second)
    wait_for("the dragged link to leave the list", lambda: not named(links, expected[-1]))
    print("moved by drag:", expected[-1])


main()
