"""Opens the File menu of the main window, hovers "Tallybook Basis", takes a
picture of the screen and samples the skin's drawing in it: the gutter, the
selection, the icon, the frame and its shadow, the pushed item's shadow and
the last item's bottom row."""
import subprocess
import sys
import time

from program_driver import Atspi, children, find_all, main_frame, read_png, wait_for

probe, artifacts = sys.argv[1], sys.argv[2]


def shot(name):
    path = f"{artifacts}/{name}.png"
    subprocess.run([probe, "Tallybook Document Management Shell", path, "3"], check=True)
    return path


def extents(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def luminance(rgb):
    return (76 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) // 255


failures = []


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def on_screen(root, name=None):
    """Menus and menu items (of that name) that have a place on the screen."""
    return [n for n in find_all(root, lambda n: n.get_role_name() in ("menu", "menu item")
                                and (name is None or n.get_name() == name))
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0
            and n.get_state_set().contains(Atspi.StateType.SHOWING)]


def anywhere(name=None):
    return [i for app in children(Atspi.get_desktop(0)) for f in children(app)
            for i in on_screen(f, name)]


frame = wait_for("the main window", main_frame)
file_menu = wait_for("the File menu", lambda: on_screen(frame, "File"))[0]
fx, fy, fw, fh = extents(file_menu)
subprocess.run(["xdotool", "mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", "1"],
               check=True)
time.sleep(0.5)
basis = wait_for("Tallybook Basis", lambda: anywhere("Tallybook Basis"))[0]
items = [n for n in anywhere() if n.get_role_name() == "menu item" and n.get_name() and
         extents(n)[1] > fy + fh]
bx, by, bw, bh = extents(basis)
subprocess.run(["xdotool", "mousemove", str(bx + bw // 2), str(by + bh // 2)], check=True)


def hover_painted(pixel):
    border, fill = pixel(bx + 1, by), pixel(bx + 3, by + 3)
    return border != fill and pixel(bx + bw // 2, by) == border


def file_shadow(pixel, i):
    """Column i right of the pushed "File": its bar colour above, its shadow below."""
    return pixel(fx + fw + i, fy + 1), pixel(fx + fw + i, fy + (fh + 3) // 2)


def file_pushed_painted(pixel):
    return all(luminance(shaded) < luminance(above) - 3
               for above, shaded in (file_shadow(pixel, i) for i in range(3)))


# A loaded machine paints the hovered item, and the bar under the pushed
# "File", late and in either order: the picture is taken again until it
# shows both, for a while.
deadline = time.monotonic() + 15
while True:
    time.sleep(0.5)
    width, height, pixel = read_png(shot("menuskin-file-menu"))
    if (hover_painted(pixel) and file_pushed_painted(pixel)) or time.monotonic() > deadline:
        break

# Another item, not hovered: its gutter (left) and its text area.
other = next(n for n in items if n.get_name() != "Tallybook Basis")
ox, oy, ow, oh = extents(other)
gutter = pixel(ox + 1, oy + 1)
text_area = pixel(ox + oh + 6, oy + 1)
check(f"the gutter {gutter} is tinted apart from the text area {text_area}",
      gutter != text_area and luminance(gutter) < luminance(text_area))

# The hovered item: a one-pixel border around a lighter fill.
border = pixel(bx + 1, by)
fill = pixel(bx + 3, by + 3)
check(f"the selection border {border} frames its fill {fill}",
      border != fill and pixel(bx + bw // 2, by) == border and
      pixel(bx + 1, by + bh - 2) == border)

# The icon beside the caption: pixels in the gutter that are neither the
# selection's fill nor its border.
icon = {pixel(x, y) for x in range(bx + 2, bx + bh) for y in range(by + 2, by + bh - 2)}
check(f"the icon beside \"Tallybook Basis\" shows {len(icon - {fill, border})} colours",
      len(icon - {fill, border}) >= 3)

# The frame: its top row opens over the pushed "File" and is the border
# further right; the window's left column is the border.
top = min(extents(n)[1] for n in items) - 2
left = min(extents(n)[0] for n in items) - 1
frame_border = pixel(left, top + 10)
check(f"the frame's left border {frame_border} is not the gutter {gutter}",
      frame_border != gutter)
check("the top border opens under the pushed \"File\"",
      pixel(left + 2, top) == gutter and pixel(left + fw + 4, top) == frame_border)

# The shadow below the pop-up's bottom border is darker than the window
# behind it.
bottom = max(extents(n)[1] + extents(n)[3] for n in items)
check(f"the bottom border {pixel(left + 5, bottom)} closes the frame",
      pixel(left + 5, bottom) == frame_border)
shade = pixel(left + 40, bottom + 1)
behind = pixel(left + 40, bottom + 8)
check(f"the shadow {shade} is darker than the window behind {behind}",
      luminance(shade) < luminance(behind))

# The pushed "File" casts its shadow on the three columns right of it, from
# its fourth row down; the rows above keep the bar's colour.
for i in range(3):
    above, shaded = file_shadow(pixel, i)
    check(f"shadow column {i} right of the pushed \"File\": {shaded} below {above}",
          luminance(shaded) < luminance(above) - 3)

# The last item shown ends in a row of the menu's background across the
# gutter (hidden items follow it in the menu).
lx, ly, lw, lh = max((extents(n) for n in items), key=lambda e: e[1])
rule = pixel(lx + 2, ly + lh - 1)
check(f"the last item's bottom row {rule} is the background, not the gutter",
      rule == pixel(lx + lh + 8, ly + lh - 1) and rule != pixel(lx + 2, ly + lh - 2))

subprocess.run(["xdotool", "key", "Escape"], check=True)
subprocess.run(["xdotool", "key", "Escape"], check=True)
if failures:
    sys.exit("not the skin's menu: " + "; ".join(failures))
