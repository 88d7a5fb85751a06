#!/usr/bin/python3
"""Drives the running program through a scan: adds a folder, presses the
"AddNewScan" button, chooses PDF in the format chooser, scans (answering the
scanner's dialog), goes on after page 1, stops after page 2 and saves. Keeps
a picture of the scan window with its preview. Exits 1 on a failure.

Arguments: the window probe, the picture file."""
import subprocess
import sys
import time

import gi

from program_driver import (Atspi, children, click, cells, find_all, keys, main_frame, named,
                            top_frame, tree_with, wait_for)

SCAN_WINDOW = "Acquire Image Fron Scanner:"
CHOOSER = "chose image format"


def buttons(node, description):
    return find_all(node, lambda n: n.get_role_name() == "push button"
                    and n.get_description() == description)


def enabled(node):
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def press(node, description, when=lambda b: True):
    """Presses the push button with that tip once it shows and `when` holds."""
    def pressed():
        found = [b for b in buttons(node, description) if when(b)]
        if not found:
            return False
        try:
            return found[0].do_action(0) or True
        except gi.repository.GLib.Error:
            return False
    wait_for("the button " + description, pressed)


def main():
    probe, picture = sys.argv[1:3]
    frame = wait_for("the main window", main_frame)
    tree = wait_for("the folder tree", lambda: tree_with(frame, "Files"))
    press(frame, "Add new data folder or subfolder")
    folder = wait_for("the new folder", lambda: named(tree, "New Folder"))[0]
    click(folder)
    time.sleep(0.5)
    press(frame, "Get document from scaner", enabled)

    scan = wait_for("the scan window", lambda: top_frame(SCAN_WINDOW))
    press(scan, "select graphic format", enabled)
    chooser = wait_for("the format chooser", lambda: top_frame(CHOOSER))
    pdf = wait_for("the Pdf option", lambda: find_all(
        chooser, lambda n: n.get_role_name() == "radio button" and n.get_name() == "Pdf"))[0]
    pdf.do_action(0)
    ok = wait_for("OK", lambda: find_all(
        chooser, lambda n: n.get_role_name() == "push button" and n.get_name() == "OK"))[0]
    ok.do_action(0)
    wait_for("the chooser to close", lambda: top_frame(CHOOSER) is None)
    boxes = find_all(scan, lambda n: n.get_role_name() == "text")
    name = Atspi.Text.get_text(boxes[0], 0, -1)
    print("file name box:", name)
    if not name.endswith(".pdf"):
        sys.exit("the file name did not take the pdf extension: " + name)

    # The scan runs inside the press (the scanner's dialog is modal), so
    # the pointer presses it.
    scan_button = wait_for("the scan button", lambda: [
        b for b in buttons(scan, "Scan new single page image") if enabled(b)])[0]
    click(scan_button)
    # The scanner's own dialog, titled with the device's name.
    def scanner_dialog():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            for frame_ in children(app):
                if frame_ is None:
                    continue
                found = find_all(frame_, lambda n: n.get_role_name() == "push button"
                                 and n.get_name() == "Scan")
                if found:
                    return found[0]
        return None
    wait_for("the scanner's dialog", scanner_dialog).do_action(0)

    # Page 1 arrives and the run waits: next. Page 2: stop.
    press(scan, "next", enabled)
    time.sleep(1.0)
    press(scan, "stop", enabled)
    wait_for("save after the run", lambda: any(enabled(b) for b in buttons(scan, "Save loaded image")))
    time.sleep(0.5)
    subprocess.run([probe, SCAN_WINDOW, picture, "10"], check=True)
    press(scan, "Save loaded image", enabled)
    wait_for("the scan window to close", lambda: top_frame(SCAN_WINDOW) is None)
    card = wait_for("the link card", lambda: top_frame("Link Card"))
    print("the card shows after saving")
    time.sleep(0.5)
    subprocess.run([probe, "Link Card", picture.replace(".png", "-card.png"), "10"], check=True)
    cancel = wait_for("the card's CANCEL", lambda: find_all(
        card, lambda n: n.get_role_name() == "push button" and n.get_name() == "CANCEL"))[0]
    cancel.do_action(0)
    wait_for("the card to close", lambda: top_frame("Link Card") is None)
    lists = find_all(frame, lambda n: n.get_role_name() in ("tree table", "table", "tree"))
    shown = [c for l in lists for c in cells(l)]
    if not any(c.endswith(".pdf") for c in shown):
        sys.exit("the list does not show the scanned file: " + repr(shown))
    print("listed:", [c for c in shown if c.endswith(".pdf")])
    del card


main()
