#!/usr/bin/python3
"""On a desktop with a tray host: every window the user closes with the
window manager's close button, or hides in the tray, comes back raised and
active the next time it is asked for. Arguments: "shown" (the main window is
on the screen and active), "windows" (the main window, a link's card, a basis
list, the search window, the log and the settings, in the orders users meet
them) or "hidden" (a hidden start waits in the tray and comes back from its
icon). Exits 1 on a failure."""
import subprocess
import sys
import time

import program_driver as common
from program_driver import Atspi

CARD = "Link Card"
MANAGER = "Tallybook Basis List Management"
LIST = "data object list"
NO_TRAY = "This desktop has no system tray"


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout


def on_screen(title):
    return run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title).split()


def active_title():
    return run("xdotool", "getactivewindow", "getwindowname").strip()


def in_front(title, what):
    """Waits until the window is on the screen and the active one (the
    window manager raises the window it activates)."""
    common.wait_for(what + " on the screen and active",
                    lambda: on_screen(title) and active_title() == title)
    print(what, "is on the screen and active")


def gone(title, what):
    common.wait_for(what + " to leave the screen", lambda: not on_screen(title))


def press_close(title):
    """Alt+F4, which the window manager turns into its close request."""
    window = common.wait_for("the window " + title, lambda: on_screen(title))[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
    common.wait_for(title + " active", lambda: active_title() == title)
    common.keys("alt+F4")


def close_by_window_manager(title):
    press_close(title)
    gone(title, title)


def tray_icon():
    """The centre of the program's icon in the tray host's panel."""
    for panel in on_screen("panel"):
        for line in run("xwininfo", "-tree", "-id", panel).splitlines():
            if '"Tallybook"' in line:
                size, place = line.split()[-2:]
                width, height = size.split("+")[0].split("x")
                _, x, y = place.split("+")
                return int(x) + int(width) // 2, int(y) + int(height) // 2
    return None


def click_tray(button, repeat=1):
    x, y = common.wait_for("the program's icon in the tray", tray_icon)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(repeat),
                    "--delay", "80", str(button)], check=True)


def from_tray_icon():
    click_tray(1, 2)
    in_front(common.TITLE, "the main window, double-clicked in the tray")


def tray_menu_open():
    """Whether a menu of the program (a window of the root named as the
    program, without a frame) is on the screen."""
    for line in run("xwininfo", "-root", "-children").splitlines():
        if '"Tallybook": ("tallybook" "Tallybook")' in line:
            if "IsViewable" in run("xwininfo", "-id", line.split()[0]):
                return True
    return False


def screen_state():
    """What the X server shows, for a failure's message."""
    return "\n".join(["pointer: " + run("xdotool", "getmouselocation").strip(),
                      "icon centre: %s" % (tray_icon(),),
                      "active window: " + active_title(),
                      run("xwininfo", "-root", "-tree")])


def hide_and_right_click():
    """Alt+F4 on the main window, then a right click on the tray icon the
    moment the window leaves the screen."""
    x, y = common.wait_for("the program's icon in the tray", tray_icon)
    press_close(common.TITLE)
    end = time.monotonic() + 30
    while on_screen(common.TITLE):
        if time.monotonic() > end:
            sys.exit("timed out waiting for the main window to leave the screen")
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True)


def from_tray_menu():
    click_tray(3)
    open_from_tray_menu()


def open_from_tray_menu():
    try:
        common.wait_for("the tray menu", tray_menu_open)
    except SystemExit:
        print(screen_state(), file=sys.stderr)
        raise
    # "Open" is the fourth item of the tray menu.
    for _ in range(4):
        common.keys("Down")
    common.keys("Return")
    in_front(common.TITLE, "the main window, opened from the tray menu")


def hide_main_window():
    close_by_window_manager(common.TITLE)
    no_tray_box()


def no_tray_box():
    if any(common.find_all(w, lambda n: NO_TRAY in n.get_name())
           for app in common.children(Atspi.get_desktop(0)) for w in common.children(app)):
        sys.exit("the program says there is no tray, though a tray host runs")


def open_card():
    frame = common.wait_for("the main window", common.folder_tree_frame)
    common.open_link(frame, "Lease", "001")
    in_front(CARD, "the card")


def menu_item(menu, item):
    frame = common.wait_for("the main window", common.main_frame)
    top = common.wait_for("the menu " + menu, lambda: common.find_all(
        frame, lambda n: n.get_role_name() == "menu item" and n.get_name() == menu))[0]
    common.click(top)
    common.click(common.wait_for("the item " + item, lambda: [
        n for n in common.find_all(top, lambda n: n.get_role_name() == "menu item"
                                   and n.get_name() == item)
        if n.get_state_set().contains(Atspi.StateType.SHOWING)])[0])


def press(title, button):
    window = common.wait_for(title, lambda: common.top_frame(title))
    common.click(common.wait_for("the button " + button, lambda: [
        b for b in common.find_all(window, lambda n: n.get_role_name() == "push button"
                                   and n.get_name() == button)
        if b.get_state_set().contains(Atspi.StateType.SHOWING)])[0])


def escape(title):
    in_front(title, "the window " + title)
    common.keys("Escape")
    gone(title, title)


def windows():
    in_front(common.TITLE, "the main window")
    # Hidden in the tray, brought back by its icon and by its menu.
    hide_main_window()
    from_tray_icon()
    # Right-clicked as soon as it is hidden: the program loses the focus just
    # then, and the menu stays open all the same.
    hide_and_right_click()
    open_from_tray_menu()
    no_tray_box()
    # ... and a moment later, as the program loses it.
    hide_main_window()
    from_tray_menu()

    # A card closed by the window manager, then asked for again.
    open_card()
    close_by_window_manager(CARD)
    open_card()
    # ... and closed while the main window waits in the tray.
    hide_main_window()
    close_by_window_manager(CARD)
    from_tray_icon()
    open_card()
    close_by_window_manager(CARD)

    # A basis list closed by the window manager, then a card.
    menu_item("File", "Tallybook Basis")
    in_front(MANAGER, "the basis list manager")
    press(MANAGER, "Open profession")
    in_front(LIST, "the list profession")
    close_by_window_manager(LIST)
    close_by_window_manager(MANAGER)
    open_card()
    close_by_window_manager(CARD)

    # The search window and the log closed with Esc, then the settings.
    for item, title in (("Find Link", "Search Link by key, name or note"),
                        ("Show Log", "File opening events log")):
        menu_item("File", item)
        escape(title)
    menu_item("Options", "Settings")
    in_front("Options", "the settings")
    close_by_window_manager("Options")
    in_front(common.TITLE, "the main window")


def hidden():
    # Nothing on the screen: the program waits in the tray.
    common.wait_for("the program's icon in the tray", tray_icon)
    time.sleep(1)
    if on_screen(common.TITLE):
        sys.exit("the hidden start put the main window on the screen")
    from_tray_icon()


def shown():
    in_front(common.TITLE, "the main window")


if __name__ == "__main__":
    {"shown": shown, "windows": windows, "hidden": hidden}[sys.argv[1]]()
