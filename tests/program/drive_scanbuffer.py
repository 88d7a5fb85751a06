#!/usr/bin/python3
"""Drives the running program through the scan buffer: selects the folder
"Docs", chooses "Scan with images buffer" in the Folders menu, scans three
pages (answering the scanner's dialog each time), selects the second
thumbnail and saves it under the path given, closes the card and checks
the list. Keeps a picture of the window with its thumbnails and preview.
Exits 1 on a failure.

Arguments: the window probe, the picture file, the path to save as."""
import subprocess
import sys
import time

from program_driver import (Atspi, children, click, cells, find_all, main_frame, named, top_frame,
                            tree_with, wait_for)

WINDOW = "Scan with images buffer"
SAVE_DIALOG = "Provide path and file name to save scanned image"
# Thumbnails of the first size are squares of 96 pixels, the buffer's
# first row 11 pixels from the top.
CELL = 96
ROW_TOP = 11


def on_screen(root, name):
    """Menus and menu items of that name that have a place on the screen."""
    return [n for n in find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                and n.get_name() == name)
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0
            and n.get_state_set().contains(Atspi.StateType.SHOWING)]


def anywhere(test):
    desktop = Atspi.get_desktop(0)
    return [n for app in children(desktop) for f in children(app) if f is not None
            for n in find_all(f, test)]


def tool_button(window, tip):
    return wait_for("the button " + tip, lambda: find_all(
        window, lambda n: n.get_role_name() == "push button" and n.get_description() == tip))[0]


def scan_page(window, number):
    # The scan runs inside the press (the scanner's dialog is modal), so the
    # pointer presses it.
    click(tool_button(window, "Scan new image"))
    scan = wait_for("the scanner's dialog for page %d" % number, lambda: anywhere(
        lambda n: n.get_role_name() == "push button" and n.get_name() == "Scan"))[0]
    scan.do_action(0)
    wait_for("the scanner's dialog to close", lambda: not anywhere(
        lambda n: n.get_role_name() == "push button" and n.get_name() == "Scan"
        and n.get_state_set().contains(Atspi.StateType.SHOWING)))
    time.sleep(1.0)


def click_cell(viewer, index):
    """Clicks the centre of thumbnail `index` of the first row, laid out as
    the viewer lays it: the free width shared out between the cells."""
    box = viewer.get_extents(Atspi.CoordType.SCREEN)
    width = box.width - 16
    per_row = max(1, width // (CELL + 1))
    gap = (width % (CELL + 1)) // (per_row + 1)
    x = box.x + gap + index * (CELL + gap) + CELL // 2
    y = box.y + ROW_TOP + CELL // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def main():
    probe, picture, target = sys.argv[1:4]
    frame = wait_for("the main window", main_frame)
    folders = wait_for("the folder tree", lambda: tree_with(frame, "Files"))
    click(wait_for("the folder Docs", lambda: named(folders, "Docs"))[0])
    time.sleep(0.5)
    click(wait_for("the Folders menu", lambda: on_screen(frame, "Folders"))[0])
    time.sleep(0.5)
    click(wait_for("the menu entry", lambda: anywhere(
        lambda n: n.get_role_name() == "menu item" and n.get_name() == WINDOW
        and n.get_state_set().contains(Atspi.StateType.SHOWING)))[0])

    window = wait_for("the scan-buffer window", lambda: top_frame(WINDOW))
    # The buffer shows a second after the window opens.
    time.sleep(2.0)
    for page in (1, 2, 3):
        scan_page(window, page)

    viewer = wait_for("the thumbnails", lambda: find_all(
        window, lambda n: n.get_name() == "Scan buffer"))[0]
    click_cell(viewer, 1)
    time.sleep(0.5)

    click(tool_button(window, "Save image"))
    wait_for("the save dialog", lambda: top_frame(SAVE_DIALOG))
    time.sleep(0.5)
    # The file name box has the focus; a full path names the folder too.
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "20", target], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    wait_for("the save dialog to close", lambda: top_frame(SAVE_DIALOG) is None)

    card = wait_for("the link card", lambda: top_frame("Link Card"))
    print("the card shows after saving")
    cancel = wait_for("the card's CANCEL", lambda: find_all(
        card, lambda n: n.get_role_name() == "push button" and n.get_name() == "CANCEL"))[0]
    cancel.do_action(0)
    wait_for("the card to close", lambda: top_frame("Link Card") is None)
    time.sleep(1.0)
    subprocess.run([probe, WINDOW, picture, "10"], check=True)

    lists = find_all(frame, lambda n: n.get_role_name() in ("tree table", "table", "tree"))
    shown = [c for l in lists for c in cells(l)]
    if target not in shown:
        sys.exit("the list does not show the filed page: " + repr(shown))
    print("listed:", target)


main()
