#!/usr/bin/python3
"""Brings one window of the running program up as a user would and leaves it
up: "list-management" (File > Tallybook Basis), "list-designer" (the design
of an existing list, from there), "users" (Options > Users And Permits),
"card-box" (a link's card with its own box up: a name of blanks refused) or
"options" (Options > Settings). Argument: which. Exits 1 on a failure."""
import sys
import time

import program_driver as common
from drive_list_designer import window
from program_driver import Atspi

MANAGER = "Tallybook Basis List Management"
DESIGN = "Tallybook Basis - Design Existing List"


def frames():
    return [f for app in common.children(Atspi.get_desktop(0)) for f in common.children(app) if f]


def on_screen(root, name):
    """Menus and menu items of that name that have a place on the screen."""
    return [n for n in common.find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                       and n.get_name() == name)
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0
            and n.get_state_set().contains(Atspi.StateType.SHOWING)]


def menu_item(menu, item):
    frame = common.wait_for("the main window", common.main_frame)
    common.click(common.wait_for("the menu " + menu, lambda: on_screen(frame, menu))[0])
    time.sleep(0.5)
    common.click(common.wait_for("the item " + item, lambda: [
        i for f in frames() for i in on_screen(f, item)])[0])


def design_existing_list():
    menu_item("File", "Tallybook Basis")
    manager = window(MANAGER)
    button = common.wait_for("a list to design", lambda: [
        b for b in common.find_all(manager, lambda n: n.get_role_name() == "push button"
                                   and n.get_name().startswith("Design ")
                                   and n.get_name() != "Design Add new list")
        if b.get_state_set().contains(Atspi.StateType.SHOWING)])[0]
    print("pressing", button.get_name())
    common.click(button)
    window(DESIGN)


def card_with_a_box():
    frame = common.wait_for("the main window", common.main_frame)
    common.open_link(frame, "Lease", "001")
    card = common.wait_for("the link's card", common.card_frame)
    name = common.wait_for("the name box", lambda: common.find_all(
        card, lambda n: n.get_role_name() == "text" and common.text_of(n) == "Lease"))[0]
    common.click(name)
    common.keys("ctrl+a")
    common.keys("space")
    common.click(common.find_all(card, lambda n: n.get_role_name() == "push button"
                                 and n.get_name() == "OK")[0])
    common.wait_for("the card's box", lambda: [
        f for f in frames() if f.get_name() == "Tallybook"
        and common.find_all(f, lambda n: n.get_role_name() == "push button")])


def main():
    which = sys.argv[1]
    if which == "list-management":
        menu_item("File", "Tallybook Basis")
        window(MANAGER)
    elif which == "list-designer":
        design_existing_list()
    elif which == "users":
        menu_item("Options", "Users And Permits")
        window("Users and Permits")
    elif which == "card-box":
        card_with_a_box()
    elif which == "options":
        menu_item("Options", "Settings")
        window("Options")
    else:
        sys.exit("no such window: " + which)
    print("up:", which)


if __name__ == "__main__":
    main()
