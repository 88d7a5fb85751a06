#!/usr/bin/python3
"""Runs a report as a user would: in the report list, the button of
"Links by profession"; in the viewer, 3 typed as the profession, "Load
Report", the count read (2 rows), "To Excel", and the program's output
watched until it names the workbook shown. Pictures of the list and the
viewer are kept. Arguments: the window probe, the artifacts folder, the
program's output file. Exits 1 on a failure."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from program_driver import click, find_all, top_frame, wait_for  # noqa: E402

LIST = "Report list"
VIEWER = "x-view"

probe, artifacts, output = sys.argv[1:4]


def window(title):
    return wait_for("the window " + title, lambda: top_frame(title))


def picture(title, name):
    subprocess.run([probe, title, artifacts + "/" + name + ".png", "10"], check=True)


def shown(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return box.width > 0 and box.height > 0


def labels(frame):
    return [n.get_name() for n in find_all(frame, lambda n: n.get_role_name() == "label")]


report_list = window(LIST)
wait_for("the report rows", lambda: "Links by profession" in labels(report_list))
picture(LIST, "report-list")
buttons = wait_for("the rows' buttons", lambda: [
    n for n in find_all(report_list, lambda n: n.get_role_name() == "push button")
    if shown(n)])
# The rows' buttons from the top: the first opens the first report.
buttons.sort(key=lambda n: n.get_extents(Atspi.CoordType.SCREEN).y)
click(buttons[0])

viewer = window(VIEWER)
editor = wait_for("the profession box", lambda: [
    n for n in find_all(viewer, lambda n: n.get_role_name() == "text") if shown(n)])[0]
click(editor)
subprocess.run(["xdotool", "type", "--delay", "60", "3"], check=True)
load = wait_for("Load Report", lambda: [
    n for n in find_all(viewer, lambda n: n.get_name() == "Load Report")])[0]
click(load)
wait_for("the count of 2 rows", lambda: "2" in labels(viewer))
picture(VIEWER, "report-viewer")
export = wait_for("To Excel", lambda: [
    n for n in find_all(viewer, lambda n: n.get_name() == "To Excel")])[0]
click(export)


def workbook():
    with open(output) as text:
        return [line for line in text if line.startswith("shown: ")]


wait_for("the workbook to be shown", workbook)
print("the report was loaded and exported through the viewer")
