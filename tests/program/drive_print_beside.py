#!/usr/bin/python3
"""Drives the running program as a user would: prints the link "Lease" (an
office file) from its pop-up menu and, while the conversion runs, pings the
main window, opens the folder "Other" and sees its link, then presses Cancel
in the print's window. Then prints "Deed" from "Other", whose conversion ends
at once, and reads the box that says it went to the printer.
Arguments: the pinger, the window probe, the file the conversion's
stand-in writes its process id to while it runs, the file the print
command's recorder writes, a folder to keep pictures in. Exits 1 on a
failure."""
import os
import subprocess
import sys

import program_driver as common

# "Print Document" is the sixth item of the single-link menu.
PRINT_ITEM = 6


def print_link(frame, links, name):
    row = common.wait_for("the link " + name, lambda: common.named(links, name))[0]
    box = row.get_extents(common.Atspi.CoordType.SCREEN)
    x, y = box.x + min(20, box.width // 2), box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True)
    common.wait_for("the single-link menu", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Pop_SingleLink$"],
        capture_output=True, text=True).stdout.split())
    for _ in range(PRINT_ITEM):
        common.keys("Down")
    common.keys("Return")


def box_button(text, button):
    """The button of a window of the program that shows the text."""
    desktop = common.Atspi.get_desktop(0)
    for app in common.children(desktop):
        for frame in common.children(app):
            if frame is None or not common.find_all(
                    frame, lambda n: n.get_role_name() == "label" and text in n.get_name()):
                continue
            found = common.find_all(frame, lambda n: n.get_role_name() == "push button"
                                    and n.get_name().replace("&", "") == button)
            if found:
                return found
    return []


def running(pid_file):
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip() or 0)
    except (OSError, ValueError):
        return None
    try:
        os.kill(pid, 0)
        return pid
    except OSError:
        return None


def main():
    pinger, probe, pid_file, recorded, artifacts = sys.argv[1:6]
    frame = common.wait_for("the main window", common.main_frame)
    window = common.wait_for("the main window on the screen", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % common.TITLE],
        capture_output=True, text=True).stdout.split())[0]
    folders = common.wait_for("the folder tree", lambda: common.tree_with(frame, "Files"))
    common.click(common.wait_for("the folder Docs", lambda: common.named(folders, "Docs"))[0])
    links = common.wait_for("the link list", lambda: common.tree_with(frame, "Link Name"))
    print_link(frame, links, "Lease")
    pid = common.wait_for("the conversion", lambda: running(pid_file))
    print("the conversion runs as process", pid)

    # The main window answers while the office converts.
    stop = pid_file + ".stop-pinging"
    pinger_run = subprocess.Popen([pinger, window, stop, "3", "50"])
    common.click(common.wait_for("the folder Other", lambda: common.named(folders, "Other"))[0])
    common.wait_for("the link of Other in the list",
                    lambda: common.named(common.tree_with(frame, "Link Name"), "Deed"), 15)
    if pinger_run.wait() != 0:
        sys.exit("a ping went unanswered during the conversion")
    if not running(pid_file):
        sys.exit("the conversion ended before the test could cancel it")
    print("the window answered and took a click during the conversion")

    printing = common.wait_for("the print's window", lambda: common.top_frame("Print Document"))
    subprocess.run([probe, "Print Document", os.path.join(artifacts, "print-progress.png"), "5"])
    cancel = common.wait_for("its Cancel button", lambda: common.find_all(
        printing, lambda n: n.get_role_name() == "push button" and n.get_name() == "Cancel"))[0]
    common.click(cancel)
    common.wait_for("the conversion to be stopped", lambda: running(pid_file) is None, 30)
    common.wait_for("the print's window to close",
                    lambda: common.top_frame("Print Document") is None, 30)
    if os.path.exists(recorded):
        sys.exit("a cancelled print reached the print command")
    print("Cancel stopped the conversion")

    open(pid_file + ".done", "w").close()
    print_link(frame, common.tree_with(frame, "Link Name"), "Deed")
    said = "Deed.odt was sent to the printer."
    ok = common.wait_for("the box that says so", lambda: box_button(said, "OK"), 60)[0]
    with open(recorded) as f:
        arguments = [line.rstrip("\n") for line in f]
    if len(arguments) != 2 or arguments[0] != "--" or not arguments[1].endswith("/Deed.pdf"):
        sys.exit("the print command got: " + " | ".join(arguments))
    common.click(ok)
    common.wait_for("the box to close", lambda: not box_button(said, "OK"))
    print("the box said:", said)


main()
