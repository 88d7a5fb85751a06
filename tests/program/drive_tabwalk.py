#!/usr/bin/python3
"""Walks the search window with Tab and Shift+Tab, with the criteria panel
closed and then opened from the keyboard. Every control reached must be on
the screen, the walk must meet the controls in reading order (left to right,
or right to left when the window reads so), and Shift+Tab must walk the same
circle backwards. Argument: "ltr" or "rtl". Exits 1 on a failure."""
import sys

import program_driver as common


def showing(node):
    states = node.get_state_set()
    return states.contains(common.Atspi.StateType.SHOWING)


def focused(window):
    # A hidden list may keep a stale focused cell: only what shows counts.
    found = common.find_all(window, lambda n: n.get_state_set().contains(
        common.Atspi.StateType.FOCUSED) and showing(n))
    # A list and its current cell both say so: the list is the control.
    return found[0] if found else None


def describe(node):
    box = node.get_extents(common.Atspi.CoordType.SCREEN)
    return "%s '%s' at %d,%d %dx%d" % (node.get_role_name(), node.get_name(), box.x, box.y,
                                        box.width, box.height)


def walk(window, key, limit=40):
    """The controls Tab (or Shift+Tab) reaches until the focus comes back."""
    start = common.wait_for("a focused control", lambda: focused(window))
    seen = [start]
    for _ in range(limit):
        before = seen[-1]
        common.keys(key)
        common.wait_for("the focus to move on " + key,
                        lambda: focused(window) is not None and focused(window) != before, 5)
        now = focused(window)
        if now == start:
            return seen
        seen.append(now)
    sys.exit("the focus never came back to %s after %d presses of %s: %s" %
             (describe(start), limit, key, "; ".join(describe(n) for n in seen)))


def out_of_order(walk, rtl):
    """The steps that go against the reading order: on one line a step goes
    in the reading direction, to a later line it goes down, up only into the
    next column. The circle's one step from its end to its start is left out."""
    wrong = []
    for a, b in zip(walk, walk[1:] + walk[:1]):
        p = a.get_extents(common.Atspi.CoordType.SCREEN)
        q = b.get_extents(common.Atspi.CoordType.SCREEN)
        middle = q.y + q.height // 2
        if p.y <= middle <= p.y + p.height:
            fine = q.x + q.width <= p.x + p.width if rtl else q.x >= p.x
        elif middle > p.y + p.height:
            fine = True
        else:
            fine = q.x + q.width <= p.x if rtl else q.x >= p.x + p.width
        if not fine:
            wrong.append((a, b))
    return wrong


def on_screen(node, window):
    p = node.get_extents(common.Atspi.CoordType.SCREEN)
    w = window.get_extents(common.Atspi.CoordType.SCREEN)
    return w.x <= p.x and w.y <= p.y and p.x + p.width <= w.x + w.width \
        and p.y + p.height <= w.y + w.height


def within(node, outer):
    while node is not None:
        if node == outer:
            return True
        node = node.get_parent()
    return False


def reachable(window):
    """The controls on the screen that say they take the focus, not counting
    the parts of one (a list's cells)."""
    def takes(n):
        states = n.get_state_set()
        return all(states.contains(s) for s in (common.Atspi.StateType.FOCUSABLE,
                                                common.Atspi.StateType.SHOWING,
                                                common.Atspi.StateType.SENSITIVE)) \
            and on_screen(n, window)
    found = []

    def visit(node):
        for child in common.children(node):
            if takes(child):
                found.append(child)
            else:
                visit(child)
    visit(window)
    return found


def search_window():
    """The top-level window, other than the main one, with the Find button."""
    for app in common.children(common.Atspi.get_desktop(0)):
        for frame in common.children(app):
            if frame.get_name() != common.TITLE and common.find_all(
                    frame, lambda n: n.get_role_name() == "push button"
                    and n.get_name() == "Find Documents"):
                return frame
    return None


def main():
    direction = sys.argv[1]
    frame = common.wait_for("the main window", common.main_frame)
    common.keys("ctrl+f")
    window = common.wait_for("the search window", search_window)
    for phase in ("closed", "open"):
        forward = walk(window, "Tab")
        print(phase, "forward:", "; ".join(describe(n) for n in forward))
        wrong = out_of_order(forward, direction == "rtl")
        if len(wrong) > 1:
            sys.exit("Tab went against the reading order: " + "; ".join(
                describe(a) + " -> " + describe(b) for a, b in wrong))
        hidden = [n for n in forward if not showing(n)]
        if hidden:
            sys.exit("Tab reached hidden controls: " + "; ".join(describe(n) for n in hidden))
        missed = [n for n in reachable(window)
                  if not any(within(f, n) or within(n, f) for f in forward)]
        if missed:
            sys.exit("Tab never reached: " + "; ".join(describe(n) for n in missed))
        backward = walk(window, "shift+Tab")
        if [forward[0]] + list(reversed(forward[1:])) != backward:
            sys.exit("Shift+Tab walked another circle: " +
                     "; ".join(describe(n) for n in backward))
        if phase == "closed":
            # To the panel's handle and open it with the keyboard.
            handle = [n for n in forward if n.get_role_name() == "label"]
            if not handle:
                sys.exit("Tab never reached the panel's handle")
            while focused(window) != handle[0]:
                common.keys("Tab")
            common.keys("space")
    del frame


if __name__ == "__main__":
    main()
