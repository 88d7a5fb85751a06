#!/usr/bin/env python3
"""Plays the user in Firefox: waits for the "Tallybook" button on the
browser's toolbar, clicks it with the pointer, prints the time from the
click to the program's card on the screen, checks that the card shows the
page's path, keeps a picture of it and presses OK.
Arguments: the page, the window probe, the picture. Exits 1 on a failure."""
import subprocess
import sys
import time

import program_driver as common
from gi.repository import Atspi


def toolbar_button():
    """The extension's button among the browser's toolbars, not in a menu."""
    for app in common.children(Atspi.get_desktop(0)):
        if app is None or "Firefox" not in (app.get_name() or ""):
            continue
        for bar in common.find_all(app, lambda n: n.get_role_name() == "tool bar"):
            found = common.find_all(bar, lambda n: n.get_role_name() == "push button"
                                    and (n.get_name() or "").startswith("Tallybook"))
            if found:
                return found[0]
    return None


def main():
    page, probe, picture = sys.argv[1:4]
    common.wait_for("the main window", common.main_frame)
    button = common.wait_for("the button on Firefox's toolbar", toolbar_button, 120)
    time.sleep(2)  # the page loaded, the browser idle
    box = button.get_extents(Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2)], check=True)
    time.sleep(0.3)
    clicked = time.monotonic()
    subprocess.run(["xdotool", "click", "1"], check=True)
    print("card on the screen %d ms after the click" % common.shown_after("Link Card", clicked))
    card = common.wait_for("the card of the page", common.card_frame)
    common.wait_for("the page's path on the card", lambda: page in common.texts(card), 10)
    time.sleep(0.5)
    subprocess.run([probe, card.get_name(), picture, "10"], check=True)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)


main()
