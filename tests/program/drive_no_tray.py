#!/usr/bin/python3
"""On a desktop without a tray: answers the one box that says the window is
minimised instead of hidden, closes the window with File > Exit (which only closes it) when asked,
and after the window was brought back adds a folder with the mouse to show
that it works. Arguments: "close" (close, then answer the box) or "box"
(answer the box the hidden start shows) or "use" (add a folder). Exits 1 on
a failure."""
import sys
import time

import program_driver as common

NO_TRAY = ("This desktop has no system tray, so the window is minimised instead of hidden. "
           "To end the program, use Terminate in the File menu.")


def boxes_saying(text):
    found = []
    for app in common.children(common.Atspi.get_desktop(0)):
        for window in common.children(app):
            if window and common.find_all(window, lambda n: n.get_name() == text):
                found.append(window)
    return found


def answer_the_box():
    box = common.wait_for("the box without a tray", lambda: boxes_saying(NO_TRAY))[0]
    ok = common.wait_for(
        "its OK button",
        lambda: common.find_all(box, lambda n: n.get_role_name() == "push button"
                                and n.get_name() == "OK"))[0]
    ok.do_action(0)
    common.wait_for("the box to go", lambda: not boxes_saying(NO_TRAY))
    # Said once: no second box follows.
    time.sleep(1)
    if boxes_saying(NO_TRAY):
        sys.exit("the box came again")
    print("told once:", NO_TRAY)


def close():
    frame = common.wait_for("the main window", common.main_frame)
    menu = common.wait_for(
        "the File menu",
        lambda: common.find_all(frame, lambda n: n.get_role_name() == "menu item"
                                and n.get_name() == "File"))[0]
    common.click(menu)
    item = common.wait_for("File > Exit", lambda: [
        n for n in common.find_all(menu, lambda n: n.get_role_name() == "menu item"
                                   and n.get_name() == "Exit")
        if n.get_state_set().contains(common.Atspi.StateType.SHOWING)])[0]
    common.click(item)
    answer_the_box()


def use():
    frame = common.wait_for("the main window", common.folder_tree_frame)
    add_folder = common.wait_for(
        "the Add Folder button",
        lambda: common.find_all(frame, lambda n: n.get_role_name() == "push button"
                                and n.get_description() == "Add new data folder or subfolder"))[0]
    common.click(add_folder)
    folders = common.wait_for("the folder tree", lambda: common.tree_with(frame, "Files"))
    common.wait_for("the new folder", lambda: common.named(folders, "New Folder"))
    print("the window works again: a folder was added with the mouse")


{"close": close, "box": answer_the_box, "use": use}[sys.argv[1]]()
