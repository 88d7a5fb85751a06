"""Opens the Folders menu of the right-to-left main window, takes a picture of
the screen and samples it: the frame's right border is the pushed item's
right column, nothing is shaded right of it, the frame's shadow and the
pushed item's fall on their left."""
import subprocess
import sys
import time

from program_driver import Atspi, children, find_all, main_frame, read_png, wait_for

probe, artifacts = sys.argv[1], sys.argv[2]
failures = []


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def extents(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def luminance(rgb):
    return (76 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) // 255


def showing(root, name=None):
    return [n for n in find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                and (name is None or n.get_name() == name))
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0
            and n.get_state_set().contains(Atspi.StateType.SHOWING)]


frame = wait_for("the main window", main_frame)
bar_item = wait_for("the Folders menu", lambda: showing(frame, "Folders"))[0]


def settled():
    """The item's place once the window manager has stopped moving the window."""
    before = extents(bar_item)
    time.sleep(0.5)
    return before if extents(bar_item) == before else None


fx, fy, fw, fh = wait_for("the window to settle", settled)
subprocess.run(["xdotool", "mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", "1"],
               check=True)


def items():
    return [i for app in children(Atspi.get_desktop(0)) for f in children(app)
            for i in showing(f) if i.get_role_name() == "menu item" and i.get_name()
            and extents(i)[1] > fy + fh]


wait_for("the Folders menu's items", items)


shown = [extents(n) for n in items()]
left = min(x for x, _, _, _ in shown)
bottom = max(y + h for _, y, _, h in shown)
middle = (min(y for _, y, _, _ in shown) + bottom) // 2
right = fx + fw - 1  # the pushed item's right column

# A loaded machine paints late: the picture is taken again until the frame's
# bottom border and the pushed item's shadow show.
deadline = time.monotonic() + 15
while True:
    path = f"{artifacts}/menus-right-to-left.png"
    subprocess.run([probe, "Tallybook Document Management Shell", path, "3"], check=True)
    _, _, pixel = read_png(path)
    border = pixel(right - 10, bottom)
    painted = (luminance(border) < luminance(pixel(right - 10, bottom - 3)) and
               pixel(fx - 3, fy + (fh + 3) // 2) != pixel(fx - 3, fy + 1))
    if painted or time.monotonic() > deadline:
        break

behind = pixel(right + 10, middle)
check(f"the frame's right border {pixel(right, middle)} is the pushed item's right column",
      pixel(right, middle) == border and pixel(right + 1, middle) == behind)
check("nothing is shaded right of the frame",
      all(pixel(right + 1 + i, middle) == behind for i in range(4)))
# The frame's left border: the first column of the border's colour.
frame_left = next((x for x in range(left - 8, left + 8) if pixel(x, middle) == border), None)
check(f"the frame has a left border near {left}", frame_left is not None)
if frame_left is not None:
    outside = pixel(frame_left - 10, middle)
    check(f"the frame's shadow {pixel(frame_left - 1, middle)} falls left of it, on {outside}",
          luminance(pixel(frame_left - 1, middle)) < luminance(outside) - 3)
for i in range(3):
    above = pixel(fx - 1 - i, fy + 1)
    shaded = pixel(fx - 1 - i, fy + (fh + 3) // 2)
    check(f"shadow column {i} left of the pushed \"Folders\": {shaded} below {above}",
          luminance(shaded) < luminance(above) - 3)

subprocess.run(["xdotool", "key", "Escape"], check=True)
if failures:
    sys.exit("the right-to-left menu is not the left-to-right one mirrored: " + "; ".join(failures))
