#!/usr/bin/python3
"""Drives the running program as a user would: selects the folder "Docs",
double-clicks a link to open its document, waits until the desktop was asked
to open it, opens the log viewer with the toolbar, types the user into its
User box, presses Find and waits for the opening in the viewer's list.
Arguments: the link's name, its path, the file the desktop's recorder
writes, the user name. Exits 1 on a failure."""
import os
import subprocess
import sys
import urllib.parse

import program_driver as common

VIEWER = "File opening events log"


def opened(recorded):
    """The files the desktop's opener was given, as paths."""
    if not os.path.exists(recorded):
        return []
    with open(recorded) as f:
        return [urllib.parse.unquote(urllib.parse.urlparse(line.strip()).path) for line in f]


def main():
    name, path, recorded, user = sys.argv[1:5]
    frame = common.wait_for("the main window", common.main_frame)
    folders = common.wait_for("the folder tree", lambda: common.tree_with(frame, "Files"))
    common.click(common.wait_for("the folder Docs", lambda: common.named(folders, "Docs"))[0])
    links = common.wait_for("the link list", lambda: common.tree_with(frame, "Link Name"))
    row = common.wait_for("the link", lambda: common.named(links, name))[0]
    common.double_click(row)
    common.wait_for("the desktop to be asked to open the document",
                    lambda: path in opened(recorded))
    print("opened through the desktop:", path)

    show_log = common.wait_for(
        "the Show Log button",
        lambda: common.find_all(frame, lambda n: n.get_role_name() == "push button"
                                and n.get_description() == "Show Log"))[0]
    show_log.do_action(0)
    viewer = common.wait_for("the log viewer", lambda: common.top_frame(VIEWER))
    box = common.wait_for(
        "the User box",
        lambda: common.find_all(viewer, lambda n: n.get_role_name() == "text"
                                and n.get_name() == "User:"))[0]
    common.click(box)
    subprocess.run(["xdotool", "type", "--delay", "50", user], check=True)
    find = common.wait_for(
        "the Find button",
        lambda: common.find_all(viewer, lambda n: n.get_role_name() == "push button"
                                and n.get_name() == "Find Log Records"
                                and n.get_state_set().contains(common.Atspi.StateType.SHOWING)))[0]
    find.do_action(0)
    listed = common.wait_for("the opening in the viewer",
                             lambda: common.tree_with(viewer, "Date")
                             and path in common.cells(common.tree_with(viewer, "Date"))
                             and common.cells(common.tree_with(viewer, "Date")))
    print("the viewer lists:", " | ".join(listed))


main()
