#!/usr/bin/python3
"""Makes the list "colors" in the new-list designer as a user would: types the
list name, adds an identity key, a name field and a Combo field whose values
come from the list "profession" through the list query picker, then presses
"Create List". Pictures of the designer, the field dialog and the picker are
kept. Arguments: the window probe, the artifacts folder. Exits 1 on a
failure. The program tests that open the designer from the program import
make_colors."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from program_driver import click, find_all, top_frame, wait_for  # noqa: E402

DESIGNER = "Tallybook basis - Create new list"
FIELD = "Tallybook Basis - Data field configuration"
PICKER = "Build Sql select expression for the field"

# The window probe and the folder the pictures go to.
pictures = {"probe": None, "folder": None}


def control(frame, name):
    return wait_for("\"" + name + "\"", lambda: [
        n for n in find_all(frame, lambda n: n.get_name() == name)
        if n.get_role_name() != "label"])[0]


def window(title):
    return wait_for("the window " + title, lambda: top_frame(title))


def closed(title):
    """Off the screen: a window may stay in the tree while its caller's box is up."""
    def gone():
        frame = top_frame(title)
        return frame is None or not frame.get_state_set().contains(Atspi.StateType.VISIBLE)
    wait_for(title + " to close", gone)


def type_into(frame, name, text):
    click(control(frame, name))
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def beside(frame, caption):
    """The combo box on the row of the label with that caption."""
    def probe():
        labels = find_all(frame, lambda n: n.get_role_name() == "label"
                          and n.get_name() == caption)
        combos = find_all(frame, lambda n: n.get_role_name() == "combo box")
        if not labels or not combos:
            return None
        at = labels[0].get_extents(Atspi.CoordType.SCREEN)
        row = at.y + at.height // 2
        right = [c for c in combos if c.get_extents(Atspi.CoordType.SCREEN).x > at.x]
        return sorted(right, key=lambda c: abs(
            c.get_extents(Atspi.CoordType.SCREEN).y
            + c.get_extents(Atspi.CoordType.SCREEN).height // 2 - row))[:1]
    return wait_for("the combo of \"" + caption + "\"", probe)[0]


def choose(frame, combo, item):
    """Types the item's text over the combo's text, as a user picks it."""
    click(beside(frame, combo))
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "60", item], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    time.sleep(0.3)


def picture(title, name):
    subprocess.run([pictures["probe"], title, pictures["folder"] + "/" + name + ".png", "10"],
                   check=True)


def add_field(designer, fill):
    click(control(designer, "Add new record"))
    dialog = window(FIELD)
    fill(dialog)
    click(control(dialog, "Add Field"))
    closed(FIELD)


def key(dialog):
    type_into(dialog, "Field name:", "colorId")


def name(dialog):
    type_into(dialog, "Field name:", "colorName")


def kind(dialog):
    type_into(dialog, "Field name:", "kind")
    choose(dialog, "Presentation:", "Combo")
    click(control(dialog, "input list ..."))
    picker = window(PICKER)
    choose(picker, "Existing lists:", "profession")
    wait_for("the proposed statement", lambda: find_all(
        picker, lambda n: n.get_name() == "List key field:" and n.get_role_name() == "text"
        and n.get_text(0, -1) == "prof_id"))
    picture(PICKER, "list-query-picker")
    click(control(picker, "Ok"))
    closed(PICKER)
    picture(FIELD, "field-dialog")


def make_colors(probe, folder):
    """Makes the list in the designer that is open; returns once it closed."""
    pictures.update(probe=probe, folder=folder)
    designer = window(DESIGNER)
    type_into(designer, "List name", "colors")
    for fill in (key, name, kind):
        add_field(designer, fill)
    picture(DESIGNER, "new-list-designer")
    click(control(designer, "Create List"))
    closed(DESIGNER)


if __name__ == "__main__":
    make_colors(*sys.argv[1:3])
    print("the list colors was made through the designer")
