#!/usr/bin/python3
"""Opens the pop-up menus of the link list and of the folder tree with the
right mouse button, as a user would, and reads each open menu as a screen
reader does: through the accessibility tree, a showing menu with its items
by their captions, each caption with its mnemonic letter. Then leaves each
menu with Escape. Argument: the folder's name, the link's name. Exits 1 on a
failure."""
import subprocess
import sys

import program_driver as common

STATE = common.Atspi.StateType


def open_menus():
    """The menus on the screen, anywhere in the program's accessibility tree."""
    found = []
    for app in common.children(common.Atspi.get_desktop(0)):
        found += [n for n in common.find_all(app, lambda n: n.get_role_name() in ("menu", "popup menu"))
                  if n.get_state_set().contains(STATE.SHOWING)
                  and n.get_extents(common.Atspi.CoordType.SCREEN).width > 0
                  and any(c.get_role_name() == "menu item" for c in common.children(n))]
    return found


def right_click(node):
    box = node.get_extents(common.Atspi.CoordType.SCREEN)
    x, y = box.x + min(20, box.width // 2), box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True)


def read_menu(what, expected):
    menu = common.wait_for(what + " in the accessibility tree", open_menus, 10)[0]
    items = [c for c in common.children(menu) if c.get_role_name() == "menu item"
             and c.get_state_set().contains(STATE.VISIBLE)]
    captions = [c.get_name() for c in items]
    print(what + ":", " | ".join(captions))
    missing = [e for e in expected if e not in captions]
    if missing:
        sys.exit(what + " lacks " + ", ".join(missing))
    # A reader hears the letter that chooses the item: Alt+letter in the menu.
    unlettered = [c.get_name() for c in items
                  if not common.Atspi.Action.get_key_binding(c, 0)]
    if unlettered:
        sys.exit(what + ": items without a mnemonic letter: " + ", ".join(unlettered))
    common.keys("Escape")
    common.wait_for(what + " to close", lambda: not open_menus(), 10)


def main():
    folder, link = sys.argv[1:3]
    frame = common.wait_for("the main window", common.main_frame)
    folders = common.wait_for("the folder tree", lambda: common.tree_with(frame, "Files"))
    docs = common.wait_for("the folder", lambda: common.named(folders, folder))[0]
    common.click(docs)
    links = common.wait_for("the link list", lambda: common.tree_with(frame, "Link Name"))
    row = common.wait_for("the link", lambda: common.named(links, link))[0]
    right_click(row)
    read_menu("the single-link menu", ["Run Link", "Show Card", "Print Document"])
    right_click(docs)
    read_menu("the folder menu", [])


main()
