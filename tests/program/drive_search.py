#!/usr/bin/python3
"""Drives the running program as a user would: opens the search window with
the toolbar's search button, opens its criteria panel, types a word into the
search text and presses Enter, then double-clicks the result and waits until
the desktop was asked to open its document. Arguments: the word, the link's
name, its path, the file the desktop's recorder writes. Exits 1 on a failure."""
import os
import subprocess
import sys
import urllib.parse

import program_driver as common

SEARCH = "Search Link by key, name or note"
STRIP = "Click here to open additional searching options"


def opened(recorded):
    if not os.path.exists(recorded):
        return []
    with open(recorded) as f:
        return [urllib.parse.unquote(urllib.parse.urlparse(line.strip()).path) for line in f]


def showing(node):
    return node.get_state_set().contains(common.Atspi.StateType.SHOWING)


def search_for(word):
    """Opens the search window from the main window's toolbar, opens its
    criteria panel, types the word and presses Enter; the window."""
    frame = common.wait_for("the main window", common.main_frame)
    button = common.wait_for(
        "the search button",
        lambda: common.find_all(frame, lambda n: n.get_role_name() == "push button"
                                and n.get_description() == "Search for link"))[0]
    button.do_action(0)
    window = common.wait_for("the search window", lambda: common.top_frame(SEARCH))
    strip = common.wait_for(
        "the handle of the criteria panel",
        lambda: [n for n in common.find_all(window, lambda n: n.get_name() == STRIP)
                 if showing(n)])[0]
    common.click(strip)
    box = common.wait_for(
        "the search text box",
        lambda: [n for n in common.find_all(window, lambda n: n.get_role_name() == "text"
                                            and n.get_name() == "Find String:") if showing(n)])[0]
    common.click(box)
    subprocess.run(["xdotool", "type", "--delay", "50", word], check=True)
    common.keys("Return")
    return window


def main():
    word, name, path, recorded = sys.argv[1:5]
    window = search_for(word)
    results = common.wait_for("the results",
                              lambda: common.tree_with(window, "Link Name")
                              and common.named(common.tree_with(window, "Link Name"), name)
                              and common.tree_with(window, "Link Name"))
    print("the results list:", " | ".join(common.cells(results)))
    if any(c == "Minutes" for c in common.cells(results)):
        sys.exit("a link without the word was listed")
    common.double_click(common.named(results, name)[0])
    common.wait_for("the desktop to be asked to open the document",
                    lambda: path in opened(recorded))
    print("opened through the desktop:", path)


if __name__ == "__main__":
    main()
