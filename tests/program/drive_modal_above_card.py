#!/usr/bin/python3
"""With a link's card open (it stays on top): Folders > Folder Card and
Links > Open With each open their window above the card in the window
manager's stacking, and a click on the window's Cancel closes it.
Arguments: the link's name and number, the window probe and a picture
prefix. Exits 1 on a failure."""
import subprocess
import sys

import program_driver as common
from drive_list_designer import closed, control, window
from drive_modal_window import menu_item

CARD = "Link Card"
WINDOWS = [
    # menu, item, the window's title
    ("Folders", "Folder Card", "Folder data Card"),
    ("Links", "Open With", "Open With"),
]


def stacking():
    """The program's windows bottom to top, as the window manager keeps them."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True,
                         text=True, check=True).stdout
    return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()]


def main():
    name, number, probe, pictures = sys.argv[1:5]
    main_window = common.wait_for("the main window", common.main_frame)
    common.open_link(main_window, name, number)
    common.wait_for("the link's card", common.card_frame)
    card = int(common.window_id(CARD))
    for menu, item, title in WINDOWS:
        menu_item(menu, item)
        shown_frame = window(title)
        shown = int(common.window_id(title))
        order = stacking()
        print(item, "stacking, bottom to top:", [hex(w) for w in order])
        if card not in order or shown not in order:
            sys.exit("%s: the card or the window is not among the managed windows" % item)
        if order.index(shown) < order.index(card):
            sys.exit("%s opened behind the link's card" % item)
        subprocess.run([probe, title, "%s-%s.png" % (pictures, item.replace(" ", "-").lower()), "5"],
                       check=True)
        common.click(control(shown_frame, "Cancel"))
        closed(title)
        print(item, "opened above the card and closed by a click")
    if not common.card_frame():
        sys.exit("the card went")


main()
