#!/usr/bin/python3
"""Drives the folder tree as a user would. Phase "delete": a click on the
folder "Keep" selects it, a second click after a pause opens its name box
(a name typed there is taken); the same again, and Delete then asks (naming
the folder) and removes it; "Spare" is selected last. Phase "again" (the next start): "Spare" is still selected; a new folder
comes selected with its name box open, and the name typed there is kept.
Exits 1 on a failure."""
import subprocess
import sys
import time

import program_driver as common

STATE = common.Atspi.StateType


def folder_tree(frame):
    return common.tree_with(frame, "Files")


def question():
    """The texts of a message box standing open, other than the main window."""
    for app in common.children(common.Atspi.get_desktop(0)):
        for frame in common.children(app):
            if frame.get_name() == common.TITLE:
                continue
            labels = [n.get_name() for n in common.find_all(
                frame, lambda n: n.get_role_name() == "label")]
            if common.find_all(frame, lambda n: n.get_role_name() == "push button"):
                return labels
    return None


def selected(tree, name):
    return [n for n in common.named(tree, name) if n.get_state_set().contains(STATE.SELECTED)]


def slow_click(tree, name):
    """A click that selects the folder, then one more after a pause longer
    than a double click's interval, and the time the box takes to open."""
    node = common.wait_for("the folder " + name, lambda: common.named(tree, name))[0]
    if selected(tree, name):
        sys.exit(name + " was selected before the first click")
    common.click(node)
    common.wait_for(name + " selected", lambda: selected(tree, name))
    time.sleep(1.5)
    common.click(node)
    time.sleep(1.5)


def delete(frame, tree):
    # The pause opens the name box: what is typed there renames the folder.
    slow_click(tree, "Keep")
    subprocess.run(["xdotool", "type", "--delay", "50", "Kept"], check=True)
    common.keys("Return")
    common.wait_for("the folder renamed Kept", lambda: common.named(tree, "Kept"))
    common.click(common.named(tree, "Spare")[0])
    common.wait_for("Spare selected", lambda: selected(tree, "Spare"))
    # Delete in a box just opened so means the folder.
    slow_click(tree, "Kept")
    common.keys("Delete")
    texts = common.wait_for("the question before deleting", question, 10)
    print("the question:", " | ".join(texts))
    if not any("Kept" in t for t in texts):
        sys.exit("the question does not name the folder")
    common.keys("Return")
    common.wait_for("Kept to leave the tree", lambda: not common.named(tree, "Kept"))
    common.click(common.wait_for("the folder Spare", lambda: common.named(tree, "Spare"))[0])
    common.wait_for("Spare selected", lambda: selected(tree, "Spare"))


def again(frame, tree):
    common.wait_for("Spare still selected", lambda: selected(tree, "Spare"), 15)
    bars = common.wait_for("the toolbar", lambda: common.find_all(
        frame, lambda n: n.get_role_name() == "tool bar"))
    add = [b for b in common.children(bars[0])
           if b.get_role_name() == "push button" and b.get_description()][0]
    add.do_action(0)
    common.wait_for("the new folder", lambda: common.named(tree, "New Folder"))
    subprocess.run(["xdotool", "type", "--delay", "50", "Fresh"], check=True)
    common.keys("Return")
    common.wait_for("the new folder named and selected", lambda: selected(tree, "Fresh"))


def main():
    phase = sys.argv[1]
    frame = common.wait_for("the main window", common.main_frame)
    tree = common.wait_for("the folder tree", lambda: folder_tree(frame))
    {"delete": delete, "again": again}[phase](frame, tree)
    print(phase, "done")


main()
