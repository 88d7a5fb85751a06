#!/usr/bin/python3
"""The login at start on a desktop with a tray: what the window manager is
told of the dialog leaves it no maximise and no resize; minimised, it comes
back from a left and from a right click on the tray icon with the keyboard in
its user box, and no tray menu opens meanwhile. Then the login goes on with
the keys alone, a menu of the bar is opened and closed with the keys, and the
tray menu opens against its icon. Arguments: the user and the password. Exits
1 on a failure."""
import subprocess
import sys

import program_driver as common
from drive_tray import click_tray, in_front, on_screen, run, tray_icon, tray_menu_open

LOGIN = "login to the Dociment Management system"


def login_window():
    found = on_screen(LOGIN)
    return found[0] if found else None


def window_manager_view(window):
    """The actions the window manager allows the dialog."""
    allowed = run("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
    for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                   "_NET_WM_ACTION_RESIZE"):
        if action in allowed:
            sys.exit("the window manager allows the login %s: %s" % (action, allowed))
    print("the window manager allows the login no maximise and no resize")


def user_box():
    dialog = common.wait_for("the login dialog", lambda: common.top_frame(LOGIN))
    # The first box; the password box is of a role of its own.
    return common.wait_for("the user box", lambda: common.find_all(
        dialog, lambda n: n.get_role_name() == "text"))[0]


def box_text(box):
    text = box.get_text_iface()
    return text.get_text(0, text.get_character_count()) if text else ""


def minimised_then_clicked(window, button, typed):
    subprocess.run(["xdotool", "windowminimize", "--sync", window], check=True)
    common.wait_for("the login to leave the screen", lambda: not login_window())
    click_tray(button)
    common.wait_for("the login back on the screen after a click with button %d" % button,
                    login_window)
    box = user_box()
    common.wait_for("the keyboard in the user box", lambda: box.get_state_set().contains(
        common.Atspi.StateType.FOCUSED))
    # The keys reach the box.
    subprocess.run(["xdotool", "type", "--delay", "60", typed], check=True)
    common.wait_for("the typed name in the user box", lambda: box_text(box).endswith(typed))
    if tray_menu_open():
        sys.exit("the tray menu opened while the login was asked for")
    print("the minimised login came back from button %d with the keyboard" % button)


def tray_menu_rect():
    for line in run("xwininfo", "-root", "-children").splitlines():
        if '"Tallybook": ("tallybook" "Tallybook")' in line:
            info = run("xwininfo", "-id", line.split()[0])
            if "IsViewable" in info:
                values = dict(l.strip().split(": ", 1) for l in info.splitlines()
                              if ": " in l)
                return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                        int(values["Width"]), int(values["Height"]))
    return None


def tray_menu_after_the_bar():
    """The Help menu of the bar opened and closed with the keys, then the
    tray menu: it opens against the icon, not under the bar."""
    common.keys("alt+h")
    common.keys("Down")
    common.keys("Escape")
    common.keys("Escape")
    x, y = common.wait_for("the program's icon in the tray", tray_icon)
    click_tray(3)
    left, top, width, height = common.wait_for("the tray menu", tray_menu_rect)
    # The icon's centre lies within the menu's columns and next to its
    # bottom or top edge.
    if not (left <= x <= left + width and (abs(top + height - y) < 24 or abs(top - y) < 24)):
        sys.exit("the tray menu opened at %d,%d (%dx%d), away from the icon at %d,%d"
                 % (left, top, width, height, x, y))
    common.keys("Escape")
    print("the tray menu opened against its icon after the bar's menu")


def main():
    user, password = sys.argv[1:3]
    window = common.wait_for("the login dialog on the screen", login_window)
    window_manager_view(window)
    minimised_then_clicked(window, 1, user[:2])
    minimised_then_clicked(window, 3, user[2:])
    if box_text(user_box()) != user:
        sys.exit("the user box holds %r" % box_text(user_box()))
    common.keys("Tab")
    subprocess.run(["xdotool", "type", "--delay", "60", password], check=True)
    # Return goes from the password to Ok, which the next one presses.
    common.keys("Return")
    common.keys("Return")
    in_front(common.TITLE, "the main window")
    print("logged in with the keys after the tray brought the login back")
    tray_menu_after_the_bar()


if __name__ == "__main__":
    main()
