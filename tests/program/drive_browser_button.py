#!/usr/bin/python3
"""Plays the web browser whose toolbar button was clicked: reads the host
manifest the program wrote, starts the host it names with the manifest's path
and the extension's id, writes one request frame with the page's address and
reads the reply. Then waits for the card, checks that it shows the address,
keeps a picture of it and presses OK.
Arguments: the host manifest, the address, the window probe, the card's
picture. Exits 1 on a failure."""
import json
import struct
import subprocess
import sys
import time

import program_driver as common


def ask_host(manifest_path, address):
    with open(manifest_path, encoding="utf-8") as f:
        manifest = json.load(f)
    body = json.dumps({"path": address}).encode("utf-8")
    host = subprocess.run([manifest["path"], manifest_path, manifest["allowed_extensions"][0]],
                          input=struct.pack("=I", len(body)) + body, capture_output=True,
                          timeout=60)
    out = host.stdout
    (length,) = struct.unpack("=I", out[:4])
    if length != len(out) - 4:
        sys.exit("a malformed reply: %r" % out)
    reply = json.loads(out[4:])
    print("the host replied:", reply, "exit", host.returncode)
    if not reply.get("ok") or host.returncode != 0:
        sys.exit("the host refused: %s" % host.stderr.decode(errors="replace"))


def main():
    manifest, address, probe, picture = sys.argv[1:5]
    common.wait_for("the main window", common.main_frame)
    clicked = time.monotonic()
    ask_host(manifest, address)
    print("card on the screen %d ms after the host was started"
          % common.shown_after("Link Card", clicked))
    card = common.wait_for("the card of the page", common.card_frame)
    common.wait_for("the address in the card", lambda: address in common.texts(card), 10)
    time.sleep(0.5)
    subprocess.run([probe, card.get_name(), picture, "10"], check=True)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)


main()
