"""What the program drivers share: finding controls through the accessibility
tree and acting on them with the pointer and the keyboard."""
import struct
import subprocess
import sys
import time
import zlib

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TITLE = "Tallybook Document Management Shell"


def text_of(node):
    """The text a node holds; None for a node without text."""
    try:
        return Atspi.Text.get_text(node, 0, -1)
    except Exception:  # a node without text
        return None


def children(node):
    # The program may drop a child between the count and the fetch (a row
    # moved away, an application gone): such a child comes back as None.
    if node is None:
        return []
    try:
        found = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except gi.repository.GLib.Error:
        return []
    return [c for c in found if c is not None]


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


def wait_for(what, probe, seconds=30, found=None):
    """Waits until probe answers; found, when given, says at the time-out
    what was there instead."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = probe()
        if result:
            return result
        time.sleep(0.2)
    sys.exit("timed out waiting for " + what + (": " + found() if found else ""))


def main_frame():
    return top_frame(TITLE)


def tree_with(frame, header):
    """The tree view whose first child (column header or root item) is named so."""
    trees = find_all(frame, lambda n: n.get_role_name() == "tree")
    for tree in trees:
        if any(c.get_name() == header for c in children(tree)):
            return tree
    return None


def cells(tree):
    return [c.get_name() for c in children(tree) if c.get_role_name() == "table cell"]


def list_showing(frame, name):
    """The tree view (a link list) that has a cell of that name."""
    for tree in find_all(frame, lambda n: n.get_role_name() == "tree"):
        if name in cells(tree):
            return tree
    return None


def other_window(test):
    """A top-level window of the program, other than the main window, that
    holds a node test accepts."""
    for app in children(Atspi.get_desktop(0)):
        for frame in children(app):
            if frame.get_name() != TITLE and find_all(frame, test):
                return frame
    return None


def card_frame():
    """The link card: the window that holds the CANCEL button."""
    return other_window(lambda n: n.get_role_name() == "push button" and n.get_name() == "CANCEL")


def wait_window():
    """The progress window the program shows while it waits for the word
    processor ("Waiting for ..."): the windows under it take no clicks until
    it goes."""
    return other_window(lambda n: n.get_role_name() == "label" and (
        n.get_name() or "").startswith("Waiting for"))


def click(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    x, y = box.x + min(20, box.width // 2), box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def drag(source, target):
    start = source.get_extents(Atspi.CoordType.SCREEN)
    end = target.get_extents(Atspi.CoordType.SCREEN)
    x0, y0 = start.x + min(20, start.width // 2), start.y + start.height // 2
    x1, y1 = end.x + min(20, end.width // 2), end.y + end.height // 2
    subprocess.run(["xdotool", "mousemove", str(x0), str(y0), "mousedown", "1"], check=True)
    # Past the drag threshold first, then over the target in small steps.
    for i in range(1, 21):
        x = x0 + (x1 - x0) * i // 20
        y = y0 + (y1 - y0) * i // 20
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        time.sleep(0.05)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def keys(combination):
    subprocess.run(["xdotool", "key", combination], check=True)


def status(frame):
    labels = find_all(frame, lambda n: n.get_role_name() == "label")
    return [l.get_name() for l in labels]


def named(parent, name):
    return [c for c in children(parent) if c.get_name() == name]


def top_frame(title):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        for frame in children(app):
            if frame and frame.get_name() == title:
                return frame
    return None


def window_id(title):
    """The X window of the shown window of that title."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                           capture_output=True, text=True).stdout.split()
    if not found:
        sys.exit("no window " + title + " on the screen")
    return found[0]


def close_by_window_manager(title):
    """Asks the window manager to close the window, as its title bar's close
    button does. Unlike Alt+F4 this reaches the named window whatever holds
    the focus: a box that just closed hands the focus back to its own
    window, and a key pressed meanwhile would close that one."""
    subprocess.run(["wmctrl", "-i", "-c", window_id(title)], check=True)


def double_click(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    x, y = box.x + min(20, box.width // 2), box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", "2",
                    "--delay", "80", "1"], check=True)


def texts(frame):
    """The texts of the frame's text boxes."""
    found = []
    for node in find_all(frame, lambda n: n.get_role_name() == "text"):
        try:
            found.append(Atspi.Text.get_text(node, 0, -1))
        except Exception:  # a box without text contents
            pass
    return found


def shown_after(title, since, seconds=30):
    """The milliseconds from since (a time.monotonic() reading) until a window
    of that title is mapped on the screen. The X server is asked every 20 ms,
    closer than the accessibility tree can be walked."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if found.returncode == 0 and found.stdout.strip():
            return round((time.monotonic() - since) * 1000)
        time.sleep(0.02)
    sys.exit("timed out waiting for the window " + title)


def folder_tree_frame():
    """The frame of the folder tree: the main window, whose frame may go
    nameless while it is minimised or hidden."""
    for app in children(Atspi.get_desktop(0)):
        for frame in children(app):
            if frame and tree_with(frame, "Files"):
                return frame
    return None


def open_link(frame, name, number):
    """Opens the folder Docs in frame's tree and double-clicks the link listed
    as name by its number."""
    folders = wait_for("the folder tree", lambda: tree_with(frame, "Files"))
    click(wait_for("the folder Docs", lambda: named(folders, "Docs"))[0])
    links = wait_for("the link", lambda: list_showing(frame, name))
    double_click(wait_for("the link's number", lambda: named(links, number))[0])


def read_png(path):
    """Width, height and a pixel function of an 8-bit RGB(A) picture."""
    data = open(path, "rb").read()
    pos, chunks = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6):
        sys.exit("unexpected picture format")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(chunks)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        rows.append(line)
        prev = line

    def pixel(x, y):
        row = rows[y]
        return tuple(row[x * bpp:x * bpp + 3])

    return width, height, pixel
