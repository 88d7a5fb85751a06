#!/usr/bin/python3
"""Drives the running program: selects the folder "Docs", opens its folder
card, presses the scan folder's browse button and, in the folder dialog,
goes from the desktop into the home folder with the keyboard and chooses
"Scans". Keeps a picture of the dialog before OK. Exits 1 on a failure.

Arguments: the expected chosen path, the window probe, the picture file."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from program_driver import (children, click, find_all, keys, main_frame, named, top_frame, tree_with,
                            wait_for)

DIALOG = "chose the scaned images location"


def texts(node):
    """The texts of the edit boxes under node."""
    boxes = find_all(node, lambda n: n.get_role_name() == "text")
    return [Atspi.Text.get_text(b, 0, -1) for b in boxes]


def main():
    expected, probe, picture = sys.argv[1:4]
    frame = wait_for("the main window", main_frame)
    folders = wait_for("the folder tree", lambda: tree_with(frame, "Files"))
    docs = wait_for("the folder Docs", lambda: named(folders, "Docs"))[0]
    click(docs)
    card_button = wait_for(
        "the Show folder card button",
        lambda: find_all(frame, lambda n: n.get_role_name() == "push button"
                         and n.get_description() == "Show folder card"))[0]
    click(card_button)

    card = wait_for("the folder card", lambda: top_frame("Folder data Card"))
    browse = wait_for("the scan folder's browse button",
                      lambda: find_all(card, lambda n: n.get_role_name() == "push button"
                                       and n.get_name() == "..."))[0]
    click(browse)

    dialog = wait_for("the folder dialog", lambda: top_frame(DIALOG))
    tree = wait_for("the dialog's tree", lambda: find_all(dialog, lambda n: n.get_role_name() == "tree"))[0]
    home = wait_for("the home folder in the tree",
                    lambda: find_all(tree, lambda n: n.get_name() == "Home"))[0]
    click(home)
    time.sleep(0.3)
    keys("Right")   # opens Home
    time.sleep(0.3)
    keys("Down")    # Letters
    keys("Down")    # Scans
    wait_for("Scans in the edit box", lambda: "Scans" in texts(dialog))
    subprocess.run([probe, DIALOG, picture, "10"], check=True)
    keys("Return")

    wait_for("the dialog to close", lambda: top_frame(DIALOG) is None)
    held = wait_for("the path in the card", lambda: expected in texts(card) and texts(card))
    print("card boxes:", held)
    if expected not in held:
        sys.exit("the scan folder box does not hold " + expected)
    print("chosen:", expected)
    keys("Escape")


main()
