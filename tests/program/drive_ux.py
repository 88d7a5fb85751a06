#!/usr/bin/python3
"""Drives the running program as a new user would and keeps a picture of each
step. Phases:
  plain <holder> <probe> <artifacts> <first file> <second file>
      a folder selected with the arrow keys lists its links and count; links
      copied in the program give way to files another program copies later.
  scaled <holder> <probe> <artifacts> <file> <width> <height> <scale>
      in a window narrower than the screen, at 1.5x, the link list's scroll
      bar brings its last column into view; the toolbar's buttons fit their
      pictures at that scale.
  mirrored <holder> <probe> <artifacts> <file>
      right to left: a pasted link's path in the list, and the folder card.
Exits 1 on a failure."""
import subprocess
import sys
import time

import gi

from program_driver import (Atspi, children, click, cells, find_all, keys, main_frame, named,
                            status, top_frame, wait_for)


def toolbar_buttons(frame):
    bars = find_all(frame, lambda n: n.get_role_name() == "tool bar")
    # The first one, without a tip, is the toolbar's own overflow button.
    return [b for b in children(bars[0])
            if b.get_role_name() == "push button" and b.get_description()] if bars else []


def press_button(frame, index):
    """Presses the toolbar's button of that place once the toolbar is built."""
    def pressed():
        buttons = toolbar_buttons(frame)
        if len(buttons) < 20:
            return False
        try:
            return buttons[index].do_action(0) or True
        except gi.repository.GLib.Error:
            return False
    wait_for("the toolbar button", pressed)


def trees(frame):
    return find_all(frame, lambda n: n.get_role_name() == "tree")


def headers(tree):
    return [c for c in children(tree) if c.get_role_name() == "table column header"]


def link_list(frame):
    """The tree view with the most column headers: the link list."""
    found = sorted(trees(frame), key=lambda t: len(headers(t)), reverse=True)
    return found[0] if found and len(headers(found[0])) > 1 else None


def folder_tree(frame):
    lists = link_list(frame)
    others = [t for t in trees(frame) if lists is None or t.get_index_in_parent() !=
              lists.get_index_in_parent() or t.get_parent() != lists.get_parent()]
    return others[0] if others else None


def extents(node):
    return node.get_extents(Atspi.CoordType.SCREEN)


def inside(inner, outer):
    return (inner.x >= outer.x and inner.y >= outer.y and
            inner.x + inner.width <= outer.x + outer.width and
            inner.y + inner.height <= outer.y + outer.height)


def picture(probe, artifacts, name):
    subprocess.run([probe, "Tallybook Document Management Shell", f"{artifacts}/{name}", "30"],
                   check=True, stdout=subprocess.DEVNULL)
    print("picture", name)


def hold(holder, *files):
    """Another program copies files; it holds the clipboard until ended."""
    process = subprocess.Popen([holder, *files], stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    if not line.startswith("holding"):
        sys.exit("the clipboard holder did not take the clipboard")
    return process


def add_folder(frame, tree, name):
    press_button(frame, 0)
    return wait_for("the folder " + name, lambda: named(tree, name))[0]


def plain(holder, probe, artifacts, first, second):
    frame = wait_for("the main window", main_frame)
    tree = wait_for("the folder tree", lambda: folder_tree(frame))
    root = children(tree)[0]
    one = add_folder(frame, tree, "New Folder")
    click(named(tree, "Files")[0])
    two = add_folder(frame, tree, "New Folder (1)")
    click(one)
    wait_for("the first folder's count",
             lambda: "Current folder contains 0 document cards" in status(frame))
    holding = hold(holder, first)
    keys("ctrl+v")
    links = wait_for("the link list", lambda: link_list(frame))
    wait_for("the pasted link", lambda: "Contract 2024" in cells(links))
    wait_for("the count after the paste",
             lambda: "Current folder contains 1 document cards" in status(frame))
    holding.terminate()

    # The arrow keys move the selection; the list and the count follow.
    click(two)
    wait_for("the second folder's empty list", lambda: "Contract 2024" not in cells(links))
    keys("Up")
    wait_for("the link of the folder chosen by key", lambda: "Contract 2024" in cells(links))
    wait_for("the count of the folder chosen by key",
             lambda: "Current folder contains 1 document cards" in status(frame))
    picture(probe, artifacts, "keyboard-selection.png")
    print("arrow keys select the folder:", root.get_name(), "> New Folder")

    # Copy in the program, then another program copies a file: its file wins.
    click(named(links, "Contract 2024")[0])
    keys("ctrl+c")
    time.sleep(0.5)
    holding = hold(holder, second)
    click(two)
    wait_for("the second folder's empty list", lambda: not cells(links) or
             "Contract 2024" not in cells(links))
    keys("ctrl+v")
    wait_for("the other program's file", lambda: "Invoice" in cells(links))
    if "Contract 2024" in cells(links):
        sys.exit("the program's older copy was pasted too")
    picture(probe, artifacts, "clipboard-newest-wins.png")
    holding.terminate()
    print("the newest clipboard content was pasted")


def click_scaled(node, scale):
    """A click on a node; the accessibility tree gives scaled pixels."""
    box = extents(node)
    x, y = box.x + min(20, box.width // 2), box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(int(x * scale)), str(int(y * scale)),
                    "click", "1"], check=True)


def paste_into_new_folder(frame, holder, path, scale=1.0):
    """Adds a folder, selects it and pastes the file another program copied."""
    tree = wait_for("the folder tree", lambda: folder_tree(frame))
    folders = lambda: [c for c in children(tree) if c.get_role_name() == "table cell"]  # noqa: E731
    click_scaled(folders()[0], scale)
    press_button(frame, 0)
    wait_for("the new folder", lambda: folders()[1:])
    # The new folder comes selected, its name open for typing: Enter takes it
    # (a click on it now would open its name again).
    time.sleep(0.5)
    keys("Return")
    time.sleep(0.5)
    holding = hold(holder, path)
    keys("ctrl+v")
    links = wait_for("the link list", lambda: link_list(frame))
    wait_for("the pasted link", lambda: any(path in c for c in cells(links)))
    holding.terminate()
    return links


def scaled(holder, probe, artifacts, path, width, height, scale):
    frame = wait_for("the main window", main_frame)
    links = paste_into_new_folder(frame, holder, path, scale)
    window = wait_for("the window on the X server", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "Tallybook Document Management Shell"],
        capture_output=True, text=True).stdout.split())[-1]
    # Screen pixels here; the accessibility tree gives the scaled ones.
    subprocess.run(["xdotool", "windowsize", window, str(width), str(height)], check=True)
    wait_for("the narrow window", lambda: extents(frame).width <= width)
    time.sleep(0.5)
    box = extents(frame)
    if not inside(extents(links), box):
        sys.exit("the link list runs past the window")
    # The row's last cell (the last column) lies past the list's right edge.
    last = [c for c in children(links) if c.get_role_name() == "table cell"][-1]
    if inside(extents(last), extents(links)):
        sys.exit("the window is too wide to need the scroll bar")
    # The wheel scrolls the list to the right, as its scroll bar does.
    area = extents(links)
    x = int((area.x + area.width // 2) * scale)
    y = int((area.y + area.height // 2) * scale)
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    for _ in range(40):
        if inside(extents(last), extents(links)):
            break
        subprocess.run(["xdotool", "click", "7"], check=True)
        time.sleep(0.1)
    wait_for("the last column in view", lambda: inside(extents(last), extents(links)))
    picture(probe, artifacts, "scaled-narrow-window.png")
    print("last column reached:", last.get_name())
    # The toolbar's buttons hold their 16 px pictures with a margin; those
    # the narrow window has no room for wait behind its overflow button.
    wait_for("the toolbar", lambda: len(toolbar_buttons(frame)) >= 20)
    shown = [b for b in toolbar_buttons(frame) if extents(b).width > 0]
    small = [b.get_description() for b in shown if extents(b).height < 20]
    if small:
        sys.exit("toolbar buttons too small for their pictures: " + ", ".join(small))
    print("toolbar buttons shown:", len(shown))


def mirrored(holder, probe, artifacts, path):
    frame = wait_for("the main window", main_frame)
    paste_into_new_folder(frame, holder, path)
    picture(probe, artifacts, "right-to-left-list.png")
    press_button(frame, 3)
    time.sleep(1.5)
    picture(probe, artifacts, "right-to-left-folder-card.png")
    keys("Escape")
    print("right to left: list and folder card pictured")


phase = sys.argv[1]
if phase == "plain":
    plain(*sys.argv[2:7])
elif phase == "scaled":
    scaled(*sys.argv[2:6], int(sys.argv[6]), int(sys.argv[7]), float(sys.argv[8]))
elif phase == "mirrored":
    mirrored(*sys.argv[2:6])
else:
    sys.exit("unknown phase " + phase)
