#!/usr/bin/python3
"""Drives the running program after another program handed it a document:
waits for the card of the new document, keeps a picture of it and presses
OK; then selects the folder "Inbox" and waits until the list shows the link.
Arguments: the document's name, the window probe, the card's picture, the
list's picture. Exits 1 on a failure."""
import subprocess
import sys
import time

import program_driver as common


def card_frame():
    """A top-level window of the program that holds the CANCEL button."""
    desktop = common.Atspi.get_desktop(0)
    for app in common.children(desktop):
        for frame in common.children(app):
            if frame is None or frame.get_name() == common.TITLE:
                continue
            if common.find_all(frame, lambda n: n.get_role_name() == "push button"
                               and n.get_name() == "CANCEL"):
                return frame
    return None


def link_list(frame, name):
    for tree in common.find_all(frame, lambda n: n.get_role_name() == "tree"):
        if name in common.cells(tree):
            return tree
    return None


def main():
    name, probe, card_picture, list_picture = sys.argv[1:5]
    frame = common.wait_for("the main window", common.main_frame)
    card = common.wait_for("the card of the handed document", card_frame)
    print("card shown:", card.get_name())
    time.sleep(0.5)
    subprocess.run([probe, card.get_name(), card_picture, "10"], check=True)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the card to close", lambda: card_frame() is None, 10)
    folders = common.wait_for("the folder tree", lambda: common.tree_with(frame, "Files"))
    common.click(common.wait_for("the folder Inbox", lambda: common.named(folders, "Inbox"))[0])
    common.wait_for("the link in the list", lambda: link_list(frame, name))
    time.sleep(0.5)
    subprocess.run([probe, common.TITLE, list_picture, "10"], check=True)
    print("the list shows:", name)


main()
