#!/usr/bin/python3
"""Drives the running program as a user would: finds its controls through
the accessibility tree, adds a folder with the toolbar, selects it with the
mouse, pastes the clipboard's files with Ctrl+V and waits for their links in
the list; then adds a second folder and drags the last link onto it. Prints
what it did; exits 1 on a failure."""
import sys

from program_driver import (children, click, cells, drag, find_all, keys, main_frame,  # noqa: F401
                            named, status, tree_with, wait_for)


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
