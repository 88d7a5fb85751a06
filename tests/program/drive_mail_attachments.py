#!/usr/bin/python3
"""Plays Thunderbird with Tallybook's extension: reads the host manifest the
program wrote, starts the host it names as Thunderbird does (the manifest's
path and the extension's id) and keeps it running, writes the frames the
extension writes for a displayed mail and a click on "Save Attachements",
and reads a reply to each. Then waits for the attachment list, checks its
rows and keeps a picture of it.
Arguments: the host manifest, the .eml file, the window probe, the picture.
Exits 1 on a failure."""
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


def main():
    manifest_path, mail, probe, picture = sys.argv[1:5]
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
    for _ in range(40):
        host.stdin.write(frame(dict(type="click", parameter="TallybookSaveAthc", raw=raw,
                                    **headers)))
        host.stdin.flush()
        if reply(host).get("ok"):
            break
        time.sleep(0.5)
    else:
        sys.exit("the host never took the click")
    window = common.wait_for("the attachment list", lambda: common.top_frame(LIST_TITLE))
    tree = common.wait_for("its three rows", lambda: (lambda t: t if t and len(
        [c for c in common.cells(t) if "~~" in c]) == 3 else None)(
        common.tree_with(window, "Attachment name")))
    rows = [c for c in common.cells(tree) if "~~" in c]
    print("rows:", rows)
    subprocess.run([probe, LIST_TITLE, picture, "3"], check=True)
    host.stdin.close()
    host.wait(timeout=30)
    if len(rows) != 3:
        sys.exit("the list shows %d rows" % len(rows))


if __name__ == "__main__":
    main()
