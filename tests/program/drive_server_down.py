#!/usr/bin/python3
"""With the database server stopped: a file manager's request for a
document's card ("--menu ShowCard" through the sender, which the program
takes from more than one receiver) gives one box while it waits for the
user; answered, no other box follows and the main window is there.
Arguments: "wait" (the main window is up) or "request" with the sender and
the document. Exits 1 on a failure."""
import subprocess
import sys

import program_driver as common

BOX = "Tallybook"


def boxes():
    """The program's windows named as its boxes are, on the screen."""
    found = []
    for app in common.children(common.Atspi.get_desktop(0)):
        for window in common.children(app):
            if (window and window.get_name() == BOX
                    and window.get_state_set().contains(common.Atspi.StateType.SHOWING)):
                found.append(window)
    return found


def words(box):
    return [n.get_name() for n in common.find_all(box, lambda n: n.get_role_name() == "label")
            if n.get_name()]


def request(sender, document):
    done = subprocess.run([sender, "--menu", "ShowCard", document], timeout=60)
    if done.returncode != 0:
        sys.exit("the sender ended with %d" % done.returncode)
    first = common.wait_for("the box of the request", boxes)
    print("the box says:", words(first[0]))
    # Every receiver has had the message once the program has answered the
    # accessibility bus after the sender ended; another box would be up.
    common.wait_for("the program to answer", lambda: words(first[0]))
    if len(boxes()) != 1:
        sys.exit("one request gave %d boxes: %s" % (len(boxes()), [words(b) for b in boxes()]))
    ok = common.wait_for("the box's OK", lambda: common.find_all(
        first[0], lambda n: n.get_role_name() == "push button"))[0]
    common.click(ok)
    common.wait_for("the box to close", lambda: not boxes())
    common.wait_for("the main window", common.main_frame)
    if boxes():
        sys.exit("another box followed: %s" % [words(b) for b in boxes()])
    print("one request, one box; the program goes on")


if sys.argv[1] == "wait":
    common.wait_for("the main window", common.main_frame)
else:
    request(sys.argv[2], sys.argv[3])
