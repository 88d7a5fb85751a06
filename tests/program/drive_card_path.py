#!/usr/bin/python3
"""Drives the running program as a user would: selects the folder "Docs",
double-clicks the number of the link named in the arguments to show its
card, types another path over its path and presses OK; waits until the list
shows the new path.
Arguments: the link's name, its number as listed, its path, the new path.
Exits 1 on a failure."""
import subprocess
import sys

import program_driver as common


def main():
    name, number, path, new_path = sys.argv[1:5]
    frame = common.wait_for("the main window", common.main_frame)
    common.open_link(frame, name, number)
    card = common.wait_for("the link's card", common.card_frame)
    box = common.wait_for(
        "the path box", lambda: common.find_all(
            card, lambda n: n.get_role_name() == "text" and common.text_of(n) == path))[0]
    common.click(box)
    common.keys("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "20", new_path], check=True)
    common.click(common.find_all(card, lambda n: n.get_role_name() == "push button"
                                 and n.get_name() == "OK")[0])
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)
    common.wait_for("the new path in the list",
                    lambda: common.named(common.list_showing(frame, name), new_path))
    print("the list shows:", new_path)


main()
