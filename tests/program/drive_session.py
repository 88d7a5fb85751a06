#!/usr/bin/python3
"""A search window left open over Log off, as a user meets it: logs in as the
given user, opens the search window, searches for a word that names both
links and reads the results; then moves the search window aside, chooses
Options > Log off in the main window and waits until the still open search
window lists only what a guest may see. Arguments: the user, the password,
the word, the private link's name, the shared link's name. Exits 1 on a
failure."""
import subprocess
import sys
import time

import drive_login
import drive_search
import program_driver as common

showing = drive_search.showing


def results(window):
    tree = common.tree_with(window, "Link Name")
    return common.cells(tree) if tree else []


def on_screen(root, name):
    return [n for n in common.find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                       and n.get_name() == name)
            if n.get_extents(common.Atspi.CoordType.SCREEN).width > 0 and showing(n)]


def frames():
    return [f for app in common.children(common.Atspi.get_desktop(0))
            for f in common.children(app) if f]


def main():
    user, password, word, private, shared = sys.argv[1:6]
    drive_login.wait_for("the login dialog", lambda: drive_login.frame(drive_login.LOGIN))
    subprocess.run(["xdotool", "search", "--sync", "--name", drive_login.LOGIN, "windowfocus",
                    "--sync"], check=True, stdout=subprocess.DEVNULL)
    drive_login.typed(user)
    drive_login.keys("Return")
    drive_login.typed(password)
    drive_login.keys("Return", "Return")
    frame = common.wait_for("the main window", common.main_frame)
    window = drive_search.search_for(word)
    common.wait_for("both links in the results",
                    lambda: private in results(window) and shared in results(window))
    print("before Log off, the results:", " | ".join(results(window)))

    # The search window stays open, out of the way of the main window's menus.
    subprocess.run(["xdotool", "search", "--name", drive_search.SEARCH, "windowmove", "--sync",
                    "500", "400"], check=False, stdout=subprocess.DEVNULL)
    time.sleep(0.5)
    common.click(common.wait_for("the menu Options", lambda: on_screen(frame, "Options"))[0])
    time.sleep(0.5)
    common.click(common.wait_for("the item Log off",
                                 lambda: [i for f in frames() for i in on_screen(f, "Log off")])[0])
    common.wait_for("the private link to leave the open search window",
                    lambda: private not in results(window) and shared in results(window))
    print("after Log off, the results:", " | ".join(results(window)))


main()
