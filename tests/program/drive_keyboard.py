#!/usr/bin/python3
"""Every daily task with the keyboard alone, in the running program: a folder
tree of three levels, a link by the Add Link dialog, a topic record, an
author, the link's card with topic, author and custom field, a search by
each criterion, a second user. At each step the control that holds the
focus is read over the accessibility bus and must be the one the step
leads to; the database is checked after each task. Arguments: "ltr" or
"rtl", the main database file, the window probe, the artifacts folder.
Exits 1 on a failure."""
import sqlite3
import subprocess
import sys
import time

from program_driver import Atspi, children, find_all, keys, wait_for

direction, database, probe, artifacts = sys.argv[1:5]
MAIN = "Tallybook Document Management Shell"


def frames():
    return [f for app in children(Atspi.get_desktop(0)) for f in children(app) if f]


def states(node):
    return node.get_state_set()


def focus():
    """The title of the active window and the controls in it that say they
    hold the focus and show (a list and its current cell both say so)."""
    for frame in frames():
        if states(frame).contains(Atspi.StateType.ACTIVE):
            return frame.get_name(), find_all(frame, lambda n: states(n).contains(
                Atspi.StateType.FOCUSED) and states(n).contains(Atspi.StateType.SHOWING))
    return None, []


def describe():
    title, nodes = focus()
    return "[%s] %s" % (title, " | ".join("%s '%s'" % (n.get_role_name(), n.get_name())
                                          for n in nodes))


def is_at(title, role, name=None):
    """A probe: the active window has that title and a focused control of
    that role (and name)."""
    def probe_focus():
        now, nodes = focus()
        return now == title and any(n.get_role_name() == role and
                                    (name is None or n.get_name() == name) for n in nodes)
    return probe_focus


def step(combination, title, role, name=None, seconds=15):
    """Presses the keys, then waits until the focus is where they lead."""
    for k in combination.split():
        keys(k)
        time.sleep(0.15)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if is_at(title, role, name)():
            print("%-22s -> %s" % (combination, describe()))
            return
        time.sleep(0.2)
    picture(title or MAIN, "keyboard-%s-failed" % direction)
    sys.exit("after %s the focus is not on %s '%s' in %s: %s" %
             (combination, role, name, title, describe()))


def tab_to(title, role, name=None, key="Tab", limit=25):
    """Presses Tab (or the key given) until the focus reaches the control;
    a walk that never gets there is a trap."""
    seen = []
    for _ in range(limit):
        if is_at(title, role, name)():
            print("%-22s -> %s" % (key + " ..." if seen else "(there)", describe()))
            return
        seen.append(describe())
        keys(key)
        time.sleep(0.3)
    sys.exit("%s never reached %s '%s' in %s; it walked: %s" %
             (key, role, name, title, "; ".join(seen)))


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)
    time.sleep(0.3)


def picture(title, name):
    subprocess.run([probe, title, "%s/%s.png" % (artifacts, name), "5"])


def query(sql, *args):
    db = sqlite3.connect(database)
    db.create_collation("JETNOCASE", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
    try:
        return [tuple(r) for r in db.execute(sql, args)]
    finally:
        db.close()


def expect_rows(what, sql, rows, *args):
    end = time.monotonic() + 15
    while time.monotonic() < end:
        found = query(sql, *args)
        if found == rows:
            print("database:", what, found)
            return
        time.sleep(0.3)
    sys.exit("the database does not hold %s: %r, not %r" % (what, found, rows))


def window_holds(title, role, name):
    for frame in frames():
        if frame.get_name() == title:
            return find_all(frame, lambda n: n.get_role_name() == role and n.get_name() == name)
    return []


def folders():
    # Made under the selected folder, each selected with its name open.
    step("Home", MAIN, "table cell", "Files")
    for name in ("Alpha", "Beta", "Gamma"):
        step("alt+o d", MAIN, "table cell", "New Folder")
        type_text(name)
        step("Return", MAIN, "table cell", name)
    expect_rows("three levels of folders", """
        SELECT a.FOLDER_NAME, b.FOLDER_NAME, c.FOLDER_NAME FROM T_FOLDERS a
        JOIN T_FOLDERS b ON b.FATHER_ID = a.FOLDER_ID
        JOIN T_FOLDERS c ON c.FATHER_ID = b.FOLDER_ID""",
                [("Alpha", "Beta", "Gamma")])


def add_link():
    dialog = "Select Target Files"
    step("alt+o a", dialog, "tree")
    step("Down", dialog, "table cell", "Home")
    step("Tab", dialog, "table cell", "report.txt")
    step("space", dialog, "table cell", "report.txt")
    tab_to(dialog, "push button", "Add Link")
    step("Return", MAIN, "tree")
    expect_rows("the link in Gamma", """
        SELECT l.NAME FROM T_LINKS l JOIN T_FOLDERS f ON f.FOLDER_ID = l.FOLDER_ID
        WHERE f.FOLDER_NAME = 'Gamma'""", [("report",)])


def topic_record():
    manager = "Tallybook Basis List Management"
    records = "data object list"
    step("alt+f t", manager, "page tab list")
    tab_to(manager, "push button", "Open KEYS")
    step("space", records, "tree")
    tab_to(records, "push button", "Add new record")
    step("Insert", "Add data object", "text")
    type_text("Contracts")
    # Enter is Ok; the focus goes back to the button that opened the dialog.
    step("Return", records, "push button", "Add new record")
    wait_for("the new record listed", lambda: window_holds(records, "table cell", "Contracts"))
    step("Escape", manager, "push button", "Open KEYS")
    step("Escape", MAIN, "tree")
    expect_rows("the topic", "SELECT KEY_NAME FROM T_KEYS WHERE KEY_NAME = 'Contracts'",
                [("Contracts",)])


def author():
    step("alt+f a", "Authors", "list")
    step("Insert", "Authors", "list item")
    type_text("Orwell")
    step("Return", "Authors", "list item", "Orwell")
    step("Escape", MAIN, "tree")
    expect_rows("the author", "SELECT auName FROM T_AUTHORS", [("Orwell",)])


def card():
    card = "Link Card"
    step("Tab", MAIN, "table cell", "001")
    step("space alt+l s", card, "text")
    # The card opens for typing the name.
    name_box = [n for n in focus()[1] if n.get_role_name() == "text"][0]
    print("the card opens on", name_box.get_name())
    step("ctrl+a", card, "text")
    type_text("Report")
    tab_to(card, "combo box")
    step("alt+Down", card, "list item", "Orwell")
    step("Return", card, "combo box", "Orwell")
    # The topics page: Return in the existing topics gives the current one.
    step("ctrl+Tab", card, "list item", "Contracts")
    step("Return", card, "list")
    if not any(n.get_name() == "Contracts" for n in find_all(
            wait_for("the card", lambda: [f for f in frames() if f.get_name() == card])[0],
            lambda n: n.get_role_name() == "list item")):
        sys.exit("the topic was not given")
    # The custom fields page, then on out of it to OK.
    step("ctrl+Tab ctrl+Tab", card, "page tab")
    tab_to(card, "text", custom_label)
    type_text("12345")
    picture(card, "keyboard-card-" + direction)
    tab_to(card, "push button", "OK")
    step("Return", MAIN, "table cell", "001")
    wait_for("the new name listed", lambda: window_holds(MAIN, "table cell", "Report"))
    expect_rows("the card's values", """
        SELECT l.NAME, l.teudat_z, a.auName, k.KEY_NAME FROM T_LINKS l
        JOIN T_AUTHORS a ON a.auId = l.AuthorId
        JOIN T_LINK_INDEX i ON i.LINK_ID = l.LINK_ID JOIN T_KEYS k ON k.KEY_ID = i.KEY_ID""",
                [("Report", "12345", "Orwell", "Contracts")])


def found_report(window):
    return window_holds(window, "table cell", "Report")


def search(criterion):
    """Opens the search window, sets one criterion with the keys, finds with
    Return and closes with Esc."""
    global search_title
    keys("ctrl+f")
    search_title = wait_for("the search window", lambda: [
        f.get_name() for f in frames() if states(f).contains(Atspi.StateType.ACTIVE)
        and f.get_name() != MAIN and window_holds(f.get_name(), "push button", find_label)])[0]
    step("Home", search_title, "text")
    if criterion == "sort key":
        tab_to(search_title, "combo box", key="shift+Tab")
        step("alt+Down", search_title, "list item")
        for _ in range(5):
            if is_at(search_title, "list item", "Contracts")():
                break
            keys("Down")
            time.sleep(0.3)
        step("Return", search_title, "combo box", "Contracts")
    elif criterion == "date":
        tab_to(search_title, "text", date_label)
        type_text("01-01-2000")
        step("Return", search_title, "push button", find_label)
    else:
        # The criteria panel opens from its handle.
        tab_to(search_title, "label", handle_label)
        step("space", search_title, "label", handle_label)
        if criterion == "folder":
            tab_to(search_title, "text", folder_label, key="shift+Tab")
            # The tree drops with the focus in it; the arrows go down three
            # levels, Return chooses and gives the focus back to the box.
            step("space", search_title, "table cell", "Files")
            step("Down", search_title, "table cell", "Alpha")
            # A branch opens towards the reading direction.
            expand = "Left" if direction == "rtl" else "Right"
            step(expand + " Down", search_title, "table cell", "Beta")
            step(expand + " Down", search_title, "table cell", "Gamma")
            step("Return", search_title, "text", folder_label)
            picture(search_title, "keyboard-search-folder-" + direction)
            if found_report(search_title):
                sys.exit("choosing the folder ran the search")
        elif criterion == "text":
            tab_to(search_title, "text", text_label, key="shift+Tab")
            type_text("Rep")
        elif criterion == "custom field":
            tab_to(search_title, "text", custom_label, key="shift+Tab")
            type_text("12345")
    keys("Return")
    wait_for("the search by " + criterion + " to find the link",
             lambda: found_report(search_title))
    print("search by", criterion, "found the link")
    step("Escape", MAIN, "table cell")


def second_user():
    users = "Users and Permits"
    step("alt+p u", users, "tree")
    step("Insert", "Tallybook", "push button", "OK")
    step("Return", users, "tree")
    wait_for("the new user in the list", lambda: window_holds(users, "table cell", "New User"))
    tab_to(users, "push button", "Open new item type folder")
    step("Escape", MAIN, "tree")
    expect_rows("the new user", "SELECT UserName FROM T_USERS", [("New User",)])


search_title = None
custom_label = "תעודת זהות"
LABELS = {
    "ltr": ("Date from:", "Find Documents", "Click here to open additional searching options",
            "Folder:", "Find String:"),
    "rtl": (":מתאריך", "Find Documents", "לחץ כן כדי להוציא לוח אפשרויות חיפוש נוספות",
            ":חפש בתיקיה", ":חפש טכסט"),
}
date_label, find_label, handle_label, folder_label, text_label = LABELS[direction]

wait_for("the main window", lambda: [f for f in frames() if f.get_name() == MAIN])
step("Home", MAIN, "table cell", "Files")
folders()
add_link()
topic_record()
author()
card()
for each in ("sort key", "date", "folder", "text", "custom field"):
    search(each)
second_user()
print("every task was done with the keyboard alone (%s)" % direction)
