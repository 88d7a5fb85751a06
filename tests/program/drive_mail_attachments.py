#!/usr/bin/python3
"""Plays Thunderbird with Tallybook's extension: reads the host manifest the
program wrote, starts the host it names as Thunderbird does (the manifest's
path and the extension's id) and keeps it running, writes the frames the
extension writes for a displayed mail and a click on "Save Attachements",
and reads a reply to each. Then waits for the attachment list, checks its
rows and keeps a picture of it. Then the same click on a mail with one
attachment whose 304-byte name hides a direction override: its card shows a
name without it, cut to fit, in the Documents folder; OK writes it. The time
from each click to its window is printed.
Arguments: the host manifest, the .eml file, the window probe, the picture,
the one-attachment .eml file, the card's picture. Exits 1 on a failure."""
import os
import json
import struct
import subprocess
import sys
import time

import program_driver as common

LIST_TITLE = "Microsoft Outlook mail item attachements"


def frame(message):
    body = json.dumps(message).encode("utf-8")
    return struct.pack("=I", len(body)) + body


def reply(host):
    (length,) = struct.unpack("=I", host.stdout.read(4))
    answer = json.loads(host.stdout.read(length))
    print("the host replied:", answer)
    return answer


def click_attachments(host, raw, headers):
    """The click, tried again until the program's endpoint takes it; the
    time it was taken."""
    for _ in range(40):
        clicked = time.monotonic()
        host.stdin.write(frame(dict(type="click", parameter="TallybookSaveAthc", raw=raw,
                                    **headers)))
        host.stdin.flush()
        if reply(host).get("ok"):
            return clicked
        time.sleep(0.5)
    sys.exit("the host never took the click")


def save_long_named_attachment(host, long_mail, probe, picture):
    with open(long_mail, "rb") as f:
        raw = f.read().decode("latin-1")
    headers = {"tab": 8, "subject": "Renewal of the lease", "messageId": "lease-renewal-0042@example.org"}
    host.stdin.write(frame(dict(type="displayed", **headers)))
    host.stdin.flush()
    reply(host)
    time.sleep(1.5)  # the next pass binds the new window's buttons
    clicked = click_attachments(host, raw, headers)
    print("card on the screen %d ms after the click" % common.shown_after("Link Card", clicked))
    card = common.wait_for("the attachment's card", common.card_frame)
    documents = os.path.join(os.environ["HOME"], "Documents") + "/"
    path = common.wait_for("the attachment's path on the card", lambda: next(
        (t for t in common.texts(card) if t.startswith(documents)), None), 10)
    name = path[len(documents):]
    print("the card's path:", path)
    if len(name.encode()) != 255 or not name.endswith(".exe") or "\u202e" in path:
        sys.exit("a name not cut to 255 bytes with its extension, or with its override: %r" % name)
    subprocess.run([probe, card.get_name(), picture, "3"], check=True)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)
    if not os.path.isfile(path):
        sys.exit("the attachment was not written to " + path)
    print("written:", path)


def main():
    manifest_path, mail, probe, picture, long_mail, card_picture = sys.argv[1:7]
    with open(manifest_path, encoding="utf-8") as f:
        manifest = json.load(f)
    with open(mail, "rb") as f:
        raw = f.read().decode("latin-1")
    common.wait_for("the main window", common.main_frame)
    host = subprocess.Popen([manifest["path"], manifest_path, manifest["allowed_extensions"][0]],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    headers = {"tab": 7, "subject": "Site photos", "messageId": "three.1@example.org"}
    for message in ({"type": "started"}, dict(type="displayed", **headers)):
        host.stdin.write(frame(message))
        host.stdin.flush()
        reply(host)
    # The program makes its mail endpoint on the watch's first tick: the
    # click is tried again until the endpoint takes it.
    clicked = click_attachments(host, raw, headers)
    print("list on the screen %d ms after the click" % common.shown_after(LIST_TITLE, clicked))
    window = common.wait_for("the attachment list", lambda: common.top_frame(LIST_TITLE))
    tree = common.wait_for("its three rows", lambda: (lambda t: t if t and len(
        [c for c in common.cells(t) if "~~" in c]) == 3 else None)(
        common.tree_with(window, "Attachment name")))
    rows = [c for c in common.cells(tree) if "~~" in c]
    print("rows:", rows)
    subprocess.run([probe, LIST_TITLE, picture, "3"], check=True)
    save_long_named_attachment(host, long_mail, probe, card_picture)
    host.stdin.close()
    host.wait(timeout=30)
    if len(rows) != 3:
        sys.exit("the list shows %d rows" % len(rows))


if __name__ == "__main__":
    main()
