#!/usr/bin/python3
"""Drives both scan windows against a scanner that stalls: the scan-buffer
window reads a page while Scan is pressed twice in the scan window (a box
says the scanner is busy each time); then each window is closed by the
window manager during its page and must leave the screen, the
accessibility tree and its work folder behind it, with no box.
Arguments: the program's home. Exits 1 on a failure."""
import glob
import os
import subprocess
import sys
import time

import gi

from program_driver import (Atspi, children, click, close_by_window_manager, find_all,
                            main_frame, named, top_frame, tree_with, wait_for, window_id)

SCAN_WINDOW = "Acquire Image Fron Scanner:"
BUFFER_WINDOW = "Scan with images buffer"
CHOOSER = "chose image format"
UNSAVED = "you start new scan without saving previously scanned image"


def anywhere(test):
    desktop = Atspi.get_desktop(0)
    return [n for app in children(desktop) for f in children(app) if f is not None
            for n in find_all(f, test)]


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def enabled(node):
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def tool_button(window, tip):
    return wait_for("the button " + tip, lambda: [b for b in find_all(
        window, lambda n: n.get_role_name() == "push button" and n.get_description() == tip)
        if enabled(b)])[0]


def alerts():
    """The message boxes on the screen; one that goes while it is looked at
    is left out."""
    found = []
    for app in children(Atspi.get_desktop(0)):
        for f in children(app):
            try:
                if f.get_role_name() == "alert":
                    found.append((f, " ".join(l.get_name() for l in find_all(
                        f, lambda n: n.get_role_name() == "label"))))
            except gi.repository.GLib.Error:
                pass
    return found


def boxes():
    return [text for _, text in alerts()]


def answer_box(text):
    box = wait_for("a box saying " + text, lambda: [f for f, t in alerts() if text in t], 15)[0]
    find_all(box, lambda n: n.get_role_name() == "push button")[0].do_action(0)
    wait_for("the box to close", lambda: not any(text in b for b in boxes()), 10)


def press_on_top(window, title, tip):
    """What the button opens is modal inside the press: the pointer presses
    it, on the window brought to the top."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window_id(title)], check=False)
    time.sleep(0.5)
    click(tool_button(window, tip))


def start_page(window, title, tip):
    press_on_top(window, title, tip)
    wait_for("the scanner's dialog", lambda: anywhere(
        lambda n: n.get_role_name() == "push button" and n.get_name() == "Scan"
        and showing(n)))[0].do_action(0)
    wait_for("the scanner's dialog to close", lambda: not anywhere(
        lambda n: n.get_role_name() == "push button" and n.get_name() == "Scan"
        and showing(n)))
    time.sleep(1.0)


def gone(title, folders):
    """The window left the accessibility tree and its work folder went; no
    box came meanwhile."""
    def ended():
        if boxes():
            sys.exit("a box came as %s closed: %r" % (title, boxes()))
        return top_frame(title) is None and not any(glob.glob(f) for f in folders)

    def left():
        frames = [f.get_name() for app in children(Atspi.get_desktop(0))
                  for f in children(app) if f is not None]
        return "frames %r, work files %r" % (
            frames, [p for f in folders for p in glob.glob(f + "/*") + glob.glob(f)])
    wait_for(title + " to go with its work folder", ended, 20, left)
    time.sleep(1.0)
    if boxes():
        sys.exit("a box came after %s closed: %r" % (title, boxes()))
    print(title, "went with its work folder")


def main():
    home = sys.argv[1]
    frame = wait_for("the main window", main_frame)
    folders = wait_for("the folder tree", lambda: tree_with(frame, "Files"))
    click(wait_for("the folder Docs", lambda: named(folders, "Docs"))[0])
    time.sleep(0.5)
    click(wait_for("the Folders menu", lambda: [
        n for n in find_all(frame, lambda n: n.get_role_name() in ("menu", "menu item")
                            and n.get_name() == "Folders")
        if n.get_extents(Atspi.CoordType.SCREEN).width > 0 and showing(n)])[0])
    time.sleep(0.5)
    click(wait_for("the menu entry", lambda: anywhere(
        lambda n: n.get_role_name() == "menu item" and n.get_name() == BUFFER_WINDOW
        and showing(n)))[0])
    buffer = wait_for("the scan-buffer window", lambda: top_frame(BUFFER_WINDOW))
    time.sleep(2.0)
    # The main window's button needs no pointer: the windows cover each other.
    tool_button(frame, "Get document from scaner").do_action(0)
    scan = wait_for("the scan window", lambda: top_frame(SCAN_WINDOW))

    start_page(buffer, BUFFER_WINDOW, "Scan new image")
    for attempt in (1, 2):
        press_on_top(scan, SCAN_WINDOW, "Scan new single page image")
        answer_box("busy")
        if any(UNSAVED in b for b in boxes()):
            sys.exit("the scan window asked about an image it never had")
        print("scan %d in the scan window refused in a box" % attempt)

    close_by_window_manager(BUFFER_WINDOW)
    gone(BUFFER_WINDOW, [os.path.join(home, "scanbufferwindow-*")])

    # The scan window, closed during a page of a PDF run.
    tool_button(scan, "select graphic format").do_action(0)
    chooser = wait_for("the format chooser", lambda: top_frame(CHOOSER))
    wait_for("the Pdf option", lambda: find_all(
        chooser, lambda n: n.get_role_name() == "radio button" and n.get_name() == "Pdf"))[0] \
        .do_action(0)
    wait_for("OK", lambda: find_all(
        chooser, lambda n: n.get_role_name() == "push button" and n.get_name() == "OK"))[0] \
        .do_action(0)
    wait_for("the chooser to close", lambda: top_frame(CHOOSER) is None)
    start_page(scan, SCAN_WINDOW, "Scan new single page image")
    work = glob.glob(os.path.join(home, "scanwindow-*", ".*.part"))
    if not work:
        sys.exit("no page is being written in the scan window's work folder")
    close_by_window_manager(SCAN_WINDOW)
    gone(SCAN_WINDOW, [os.path.join(home, "scanwindow-*")])


main()
