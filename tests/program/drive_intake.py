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


def main():
    name, probe, card_picture, list_picture = sys.argv[1:5]
    frame = common.wait_for("the main window", common.main_frame)
    card = common.wait_for("the card of the handed document", common.card_frame)
    print("card shown:", card.get_name())
    time.sleep(0.5)
    subprocess.run([probe, card.get_name(), card_picture, "10"], check=True)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)
    folders = common.wait_for("the folder tree", lambda: common.tree_with(frame, "Files"))
    common.click(common.wait_for("the folder Inbox", lambda: common.named(folders, "Inbox"))[0])
    common.wait_for("the link in the list", lambda: common.list_showing(frame, name))
    time.sleep(0.5)
    subprocess.run([probe, common.TITLE, list_picture, "10"], check=True)
    print("the list shows:", name)


main()
