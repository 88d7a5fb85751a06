#!/usr/bin/python3
"""Opens one manager of the running program as a user would: clicks a menu of
the main window's menu bar, then one of its items, and waits for the
manager's window and a text it must show. Arguments: the menu, the item, the
manager's title, the text. Exits 1 on a failure."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from program_driver import (children, click, find_all, main_frame, top_frame,  # noqa: E402
                            wait_for)


def on_screen(root, name):
    """Menus and menu items of that name that have a place on the screen."""
    return [n for n in find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                and n.get_name() == name)
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0
            and n.get_state_set().contains(Atspi.StateType.SHOWING)]


def main():
    menu, item, title, text = sys.argv[1:5]
    frame = wait_for("the main window", main_frame)
    click(wait_for("the menu " + menu, lambda: on_screen(frame, menu))[0])
    # The open menu is a window of its own; its items show once it is open.
    time.sleep(0.5)
    click(wait_for("the item " + item, lambda: on_screen(frame, item) or [
        i for app in children(Atspi.get_desktop(0)) for f in children(app)
        for i in on_screen(f, item)])[0])
    manager = wait_for("the window " + title, lambda: top_frame(title))
    wait_for("\"" + text + "\" in " + title,
             lambda: find_all(manager, lambda n: n.get_name() == text))
    print("opened", title, "showing", text)


main()
