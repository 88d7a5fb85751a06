#!/usr/bin/python3
"""Drives the running program as a user would: selects the folder "Docs",
double-clicks the number of the link named in the arguments to show its card,
changes its name and a custom field, keeps a picture of the card and presses
OK; waits until the list shows the new name.
Arguments: the link's name, its number as listed, the custom field's stored
value, the new name, the new value, the window probe, the picture's path.
Exits 1 on a failure."""
import subprocess
import sys
import time

import program_driver as common
from program_driver import Atspi


def replace_text(box, text):
    common.click(box)
    common.keys("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def main():
    name, number, value, new_name, new_value, probe, picture = sys.argv[1:8]
    frame = common.wait_for("the main window", common.main_frame)
    common.open_link(frame, name, number)
    card = common.wait_for("the link's card", common.card_frame)
    print("card shown:", card.get_name())

    name_box = common.wait_for(
        "the name box", lambda: common.find_all(
            card, lambda n: n.get_role_name() == "text" and common.text_of(n) == name))[0]
    replace_text(name_box, new_name)
    tabs = common.find_all(card, lambda n: n.get_role_name() == "page tab")
    if len(tabs) < 4:
        sys.exit("the card shows %d tabs" % len(tabs))
    common.click(tabs[3])
    field = common.wait_for(
        "the custom field", lambda: common.find_all(
            card, lambda n: n.get_role_name() == "text" and common.text_of(n) == value
            and showing(n)))[0]
    replace_text(field, new_value)
    time.sleep(0.5)
    subprocess.run([probe, card.get_name(), picture, "10"], check=True)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the new name in the list",
                    lambda: common.list_showing(frame, new_name) is not None)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)
    print("the list shows:", new_name)


main()
