#!/usr/bin/python3
"""Drives the running program as a user would: selects the folder "Docs",
clicks a link with the right mouse button and waits for the single-link
menu's window; while it is open, runs the picture command it was given, then
chooses "Print Document" with the keys and waits until the print command got
the link's path. Arguments: the link's name, its path, the picture command,
the file the print command's recorder writes. Exits 1 on a failure."""
import os
import subprocess
import sys

import program_driver as common

# "Print Document" is the sixth item of the single-link menu.
PRINT_ITEM = 6


def menu_window():
    """The open single-link menu's window, known by the menu's caption."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pop_SingleLink$"],
                          capture_output=True, text=True).stdout.split()


def printed(recorded):
    if not os.path.exists(recorded):
        return []
    with open(recorded) as f:
        return [line.rstrip("\n") for line in f]


def main():
    name, path, picture, recorded = sys.argv[1:5]
    frame = common.wait_for("the main window", common.main_frame)
    folders = common.wait_for("the folder tree", lambda: common.tree_with(frame, "Files"))
    common.click(common.wait_for("the folder Docs", lambda: common.named(folders, "Docs"))[0])
    links = common.wait_for("the link list", lambda: common.tree_with(frame, "Link Name"))
    row = common.wait_for("the link", lambda: common.named(links, name))[0]
    box = row.get_extents(common.Atspi.CoordType.SCREEN)
    x, y = box.x + min(20, box.width // 2), box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True)
    common.wait_for("the single-link menu", menu_window)
    print("the single-link menu is open")
    subprocess.run(["bash", "-c", picture], check=True)
    for _ in range(PRINT_ITEM):
        common.keys("Down")
    common.keys("Return")
    common.wait_for("the print command", lambda: printed(recorded))
    lines = printed(recorded)
    print("the print command got:", " | ".join(lines))
    if lines != ["--", path]:
        sys.exit("expected the arguments -- and " + path)


main()
