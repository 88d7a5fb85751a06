"""What the program tests share to read the running program's controls
through the accessibility tree."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402,F401


def children(node):
    try:
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except gi.repository.GLib.Error:
        return []


def find_all(node, test, found=None):
    found = [] if found is None else found
    if node is None:
        return found
    try:
        if test(node):
            found.append(node)
    except gi.repository.GLib.Error:
        return found
    for child in children(node):
        find_all(child, test, found)
    return found


def wait_for(what, probe, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = probe()
        if result:
            return result
        time.sleep(0.2)
    sys.exit("timed out waiting for " + what)
