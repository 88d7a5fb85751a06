#!/usr/bin/python3
"""The File and Options menus of the running program, as a user meets them:
File > "Tallybook Basis" makes the list "colors" (an identity key, a name and
a Combo field from "profession"), adds two rows and changes one, adds a field
to the list and deletes it, the database checked after each step; then every
visible item of the two menus is opened in turn. A picture of each window is
kept. Arguments: the window probe, the artifacts folder, the main database
file. Exits 1 on a failure."""
import sqlite3
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from drive_list_designer import FIELD, closed, make_colors, type_into, window  # noqa: E402
from program_driver import (TITLE, children, click, close_by_window_manager,  # noqa: E402
                            find_all, main_frame, wait_for)

MANAGER = "Tallybook Basis List Management"
LIST = "data object list"
ADD = "Add data object"
UPDATE = "Update Data Object Item"
DESIGN = "Tallybook Basis - Design Existing List"

probe, artifacts, database = sys.argv[1:4]


def picture(title, name):
    subprocess.run([probe, title, artifacts + "/" + name + ".png", "10"], check=True)


def query(sql):
    db = sqlite3.connect(database)
    db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
    db.create_collation("JETDATE", lambda a, b: (a > b) - (a < b))
    try:
        return [tuple(row) for row in db.execute(sql)]
    finally:
        db.close()


def expect(what, sql, rows):
    found = query(sql)
    if found != rows:
        sys.exit(what + ": expected " + repr(rows) + ", found " + repr(found))
    print("database:", what)


def frames():
    return [f for app in children(Atspi.get_desktop(0)) for f in children(app) if f]


def on_screen(root, name):
    return [n for n in find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                and n.get_name() == name)
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0
            and n.get_state_set().contains(Atspi.StateType.SHOWING)]


def menu_item(menu, item):
    frame = wait_for("the main window", main_frame)
    click(wait_for("the menu " + menu, lambda: on_screen(frame, menu))[0])
    time.sleep(0.5)
    click(wait_for("the item " + item, lambda: [
        i for f in frames() for i in on_screen(f, item)])[0])


def answer_box(text, button):
    """Presses the button of the message box that shows the text."""
    def probe_box():
        for f in frames():
            if find_all(f, lambda n: n.get_role_name() == "label" and text in n.get_name()):
                found = find_all(f, lambda n: n.get_role_name() == "push button"
                                 and n.get_name().replace("&", "") == button)
                if found:
                    return found
        return None
    click(wait_for("a box saying \"" + text + "\"", probe_box)[0])
    wait_for("the box to close", lambda: probe_box() is None)


def row_button(manager, action, label):
    """The button of the row with that label that does the action."""
    name = action + " " + label
    return wait_for("the button " + name, lambda: [
        b for b in find_all(manager, lambda n: n.get_role_name() == "push button"
                            and n.get_name() == name)
        if b.get_state_set().contains(Atspi.StateType.SHOWING)])[0]


def tool(frame, tip):
    """A toolbar button by its tip."""
    return wait_for("the button \"" + tip + "\"", lambda: find_all(
        frame, lambda n: n.get_role_name() == "push button"
        and tip in (n.get_name(), n.get_description())))[0]


def field_beside(frame, caption):
    """The box right of the label with that caption, on its row."""
    def probe_field():
        labels = find_all(frame, lambda n: n.get_role_name() == "label"
                          and n.get_name() == caption)
        boxes = find_all(frame, lambda n: n.get_role_name() in ("text", "combo box"))
        if not labels or not boxes:
            return None
        at = labels[0].get_extents(Atspi.CoordType.SCREEN)
        row = at.y + at.height // 2
        right = [b for b in boxes if b.get_extents(Atspi.CoordType.SCREEN).x > at.x]
        right.sort(key=lambda b: abs(b.get_extents(Atspi.CoordType.SCREEN).y
                                     + b.get_extents(Atspi.CoordType.SCREEN).height // 2 - row))
        return right[:1]
    return wait_for("the box of \"" + caption + "\"", probe_field)[0]


def type_text(text):
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def fill_row(title, name, kind):
    dialog = window(title)
    click(field_beside(dialog, "colorName"))
    type_text(name)
    click(field_beside(dialog, "kind"))
    time.sleep(0.3)
    type_text(kind)
    time.sleep(0.3)
    picture(title, title.replace(" ", "-").lower())
    # Return takes the kind typed and is the dialog's Ok.
    subprocess.run(["xdotool", "key", "Return"], check=True)
    closed(title)


def list_cell(frame, text):
    return wait_for("the row " + text, lambda: find_all(
        frame, lambda n: n.get_role_name() == "table cell" and n.get_name() == text))[0]


def colors_rows():
    return ("t_colors rows", "select c.colorName, p.prof_name from t_colors c left join "
            "t_profession p on p.prof_id = c.kind order by c.colorId")


def basis_lists():
    menu_item("File", "Tallybook Basis")
    manager = window(MANAGER)
    picture(MANAGER, "basis-list-management")

    # New List: the designer, opened from the row, makes the list.
    click(row_button(manager, "Design", "Add new list"))
    make_colors(probe, artifacts)
    answer_box("the list was created successefully", "OK")
    expect("the list colors", "select [TABLE], table_description, PrimaryKeyField, "
           "DescriptionField, Incrementation, managed <> 0 from t_table_defs "
           "where [TABLE] = 't_colors'",
           [("t_colors", "colors", "colorId", "colorName", 1, 1)])
    expect("its fields", "select FIELD, ORDNO from t_field_defs where [TABLE] = 't_colors' "
           "order by ORDNO", [("colorId", 1), ("colorName", 2), ("kind", 3)])
    expect(*colors_rows(), [])
    picture(MANAGER, "basis-list-management-colors")

    # Edit: the list's rows; two added, one changed.
    click(row_button(manager, "Open", "colors"))
    rows = window(LIST)
    for name, kind in (("red", "painter"), ("blue", "baker")):
        click(tool(rows, "Add new record"))
        fill_row(ADD, name, kind)
        list_cell(rows, name)
    expect(*colors_rows(), [("red", "painter"), ("blue", "baker")])
    click(list_cell(rows, "red"))
    click(tool(rows, "edit existing record"))
    fill_row(UPDATE, "crimson", "baker")
    list_cell(rows, "crimson")
    picture(LIST, "data-object-list")
    expect(*colors_rows(), [("crimson", "baker"), ("blue", "baker")])
    click(tool(rows, "close this form"))
    closed(LIST)

    # Design: one field more.
    click(row_button(manager, "Design", "colors"))
    designer = window(DESIGN)
    click(tool(designer, "Add new record"))
    field = window(FIELD)
    type_into(field, "Field name:", "remark")
    click(wait_for("Add Field", lambda: find_all(
        field, lambda n: n.get_role_name() == "push button" and n.get_name() == "Add Field"))[0])
    closed(FIELD)
    picture(DESIGN, "existing-list-designer")
    click(wait_for("Update design", lambda: find_all(
        designer, lambda n: n.get_role_name() == "push button"
        and n.get_name() == "Update design"))[0])
    closed(DESIGN)
    expect("the new field", "select FIELD, ORDNO from t_field_defs where [TABLE] = 't_colors' "
           "order by ORDNO", [("colorId", 1), ("colorName", 2), ("kind", 3), ("remark", 4)])
    expect("its column", "select name from pragma_table_info('t_colors') where name = 'remark'",
           [("remark",)])

    # Delete: confirmed, the list goes whole.
    click(row_button(manager, "Delete", "colors"))
    answer_box("You are going to delete table t_colors", "Ok")
    answer_box("the list was deleted successefully", "OK")
    expect("no metadata", "select count(*) from t_table_defs where [TABLE] = 't_colors'", [(0,)])
    expect("no fields", "select count(*) from t_field_defs where [TABLE] = 't_colors'", [(0,)])
    expect("no table", "select count(*) from sqlite_master where name = 't_colors'", [(0,)])
    wait_for("the row to go", lambda: not find_all(
        manager, lambda n: n.get_role_name() == "label" and n.get_name() == "colors"))
    picture(MANAGER, "basis-list-management-after-delete")
    close_window(MANAGER)


def close_window(title):
    close_by_window_manager(title)
    closed(title)


def main_status():
    frame = main_frame()
    return [n.get_name() for n in find_all(frame, lambda n: n.get_role_name() == "label")]


def opens(menu, item, title, name):
    menu_item(menu, item)
    window(title)
    picture(title, name)
    close_window(title)
    print("opened", item, "->", title)


def menus():
    opens("File", "Tallybook Basis", MANAGER, "menu-file-basis")
    opens("File", "Authors", "Authors", "menu-file-authors")
    opens("File", "Find Link", "Search Link by key, name or note", "menu-file-find")
    opens("File", "Show Log", "File opening events log", "menu-file-log")
    opens("Options", "Users And Permits", "Users and Permits", "menu-options-users")
    opens("Options", "Settings", "Options", "menu-options-settings")

    # Without users nobody is asked: the rights are reported.
    menu_item("Options", "Log in as new user")
    wait_for("the rights in the status bar", lambda: [
        s for s in main_status() if ". user " in s and s.endswith(("Administrator",
                                                                     "General user"))])
    picture(TITLE, "menu-options-login")
    menu_item("Options", "Log off")
    wait_for("guest rights in the status bar", lambda: [
        s for s in main_status() if s.endswith(". user : Guest rights ")])
    picture(TITLE, "menu-options-logoff")
    print("logged in and off")

    # Exit only puts the window away: minimised here, where no tray runs.
    menu_item("File", "Exit")
    answer_box("This desktop has no system tray", "OK")
    picture(TITLE, "menu-file-exit")
    # Brought back as a task list does.
    for window_id in subprocess.run(["xdotool", "search", "--name", "^" + TITLE + "$"],
                                    capture_output=True, text=True).stdout.split():
        subprocess.run(["xdotool", "windowactivate", window_id], check=False,
                       stderr=subprocess.DEVNULL)
    wait_for("the window back on the screen", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$"],
        capture_output=True, text=True).stdout.strip())
    time.sleep(1)
    # Terminate asks first; Cancel keeps the program running.
    menu_item("File", "Terminate")
    answer_box("The application is watching", "Cancel")
    picture(TITLE, "menu-file-terminate-cancelled")
    print("Exit minimised the window, Terminate asked and was cancelled")


basis_lists()
menus()
print("the File and Options menus did what they name")
