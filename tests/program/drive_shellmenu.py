#!/usr/bin/python3
"""Runs the command of the "Tallybook Card" item on a document as a file
manager does: the Exec value of the service menu split by the desktop-entry
rules, the field code standing for the path. Then waits for the card, keeps
a picture of it and cancels it. Then runs the file manager's script on three
chosen files as that file manager does (in their folder, with their names):
their three cards come one after another.
Arguments: the service-menu file, the document, the window probe, the
card's picture, the script, the three chosen files. Exits 1 on a failure."""
import os
import subprocess
import sys
import time
import urllib.parse

import program_driver as common


def unescape(value):
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            i += 1
            c = {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(value[i], value[i])
        out.append(c)
        i += 1
    return "".join(out)


def split_exec(value, path):
    text, raw, i = unescape(value), [], 0
    while i < len(text):
        if text[i] == " ":
            i += 1
            continue
        arg = []
        while i < len(text) and text[i] != " ":
            if text[i] != '"':
                arg.append(text[i])
                i += 1
                continue
            i += 1
            while i < len(text) and text[i] != '"':
                if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
                    i += 1
                arg.append(text[i])
                i += 1
            if i == len(text):
                sys.exit("unbalanced quotes in " + value)
            i += 1
        raw.append("".join(arg))
    args = []
    for arg in raw:
        out, k = [], 0
        while k < len(arg):
            if arg[k] == "%":
                k += 1
                if k == len(arg):
                    sys.exit("a lone % in " + value)
                out.append("%" if arg[k] == "%" else path if arg[k] in "fFuU" else sys.exit(
                    "an unknown field code in " + value))
            else:
                out.append(arg[k])
            k += 1
        args.append("".join(out))
    return args


def card_command(service_menu):
    group = None
    for line in open(service_menu, encoding="utf-8").read().split("\n"):
        if line.startswith("["):
            group = line
        elif group == "[Desktop Action ShowCard]" and line.startswith("Exec="):
            return line[5:]
    sys.exit("no Exec of the card item in " + service_menu)


def cancel_card(card):
    cancel = common.find_all(card, lambda n: n.get_role_name() == "push button"
                             and n.get_name() == "CANCEL")[0]
    common.click(cancel)


def card_of(document):
    """The card whose text boxes name the document."""
    card = common.card_frame()
    if card and any(os.path.basename(document) in t for t in common.texts(card)):
        return card
    return None


def run_script(script, chosen):
    folder = os.path.dirname(chosen[0])
    env = dict(os.environ,
               NAUTILUS_SCRIPT_SELECTED_FILE_PATHS="".join(c + "\n" for c in chosen),
               NAUTILUS_SCRIPT_CURRENT_URI="file://" + urllib.parse.quote(folder))
    names = [os.path.basename(c) for c in chosen]
    print("the file manager runs:", script, names)
    done = subprocess.run([script] + names, cwd=folder, env=env, timeout=90,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("the script ended with %d: %s" % (done.returncode, done.stderr))
    for document in chosen:
        card = common.wait_for("the card of " + document, lambda d=document: card_of(d))
        print("card shown:", document)
        cancel_card(card)
        common.wait_for("the card to close", lambda d=document: card_of(d) is None, 10)


def main():
    service_menu, document, probe, card_picture, script = sys.argv[1:6]
    chosen = sys.argv[6:9]
    common.wait_for("the main window", common.main_frame)
    args = split_exec(card_command(service_menu), document)
    print("the file manager runs:", args)
    if len(args) != 4 or args[1:3] != ["--menu", "ShowCard"] or args[3] != document:
        sys.exit("the command does not split into sender, mode, tag and path")
    subprocess.run(args, check=True, timeout=30)
    card = common.wait_for("the card of the document", common.card_frame)
    print("card shown:", card.get_name())
    time.sleep(0.5)
    subprocess.run([probe, "Link Card", card_picture, "10"], check=True)
    cancel_card(card)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)
    run_script(script, chosen)


main()
