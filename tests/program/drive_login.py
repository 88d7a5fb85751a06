#!/usr/bin/python3
"""Logs in to the running program as a user would: waits for the login
dialog, types the user name and a wrong password and reads the reason shown,
then the right password; waits for the main window and prints its status
text. Exits 1 on a failure."""
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from program_driver import children, find_all, wait_for  # noqa: E402

LOGIN = "login to the Dociment Management system"
MAIN = "Tallybook Document Management Shell"
FAILED = "Invalid user name and password, login failed"


def frame(title):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        for f in children(app):
            if f and f.get_name() == title and f.get_state_set().contains(Atspi.StateType.SHOWING):
                return f
    return None


def label_named(root, text):
    found = find_all(root, lambda n: n.get_role() == Atspi.Role.LABEL and text in n.get_name())
    return found[0] if found else None


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def main():
    user, wrong, right = sys.argv[1:4]
    dialog = wait_for("the login dialog", lambda: frame(LOGIN))
    subprocess.run(["xdotool", "search", "--sync", "--name", LOGIN, "windowfocus", "--sync"],
                   check=True, stdout=subprocess.DEVNULL)
    typed(user)
    keys("Return")
    typed(wrong)
    keys("Return", "Return")
    wait_for("the reason of the failed login", lambda: label_named(dialog, FAILED))
    print("wrong password refused:", FAILED)
    if frame(MAIN):
        sys.exit("the main window showed after a failed login")
    # The focus is back in the user box and both texts stay.
    keys("Return", "ctrl+a")
    typed(right)
    keys("Return", "Return")
    window = wait_for("the main window", lambda: frame(MAIN))
    status = wait_for("the status text", lambda: label_named(window, ". user "))
    print("status:", status.get_name())


if __name__ == "__main__":
    main()
