#!/usr/bin/python3
"""Plays the user in LibreOffice beside the running program: waits until the
program has attached (its toolbar "Tallybook" holds the three buttons) and the
document is open, clicks the toolbar's "Document Card" button (its command
dispatched on the document's frame, on the office's main thread, as a click
runs it), then waits for the program's card (printing the time from the
click), checks that it shows the document's path, keeps a picture of it and
presses OK.
Arguments: the office's pipe, the document, the window probe, the picture's
path, and "--opened" when the office opened the document from its own command
line; without it the document is loaded over the pipe once the toolbar is
there. Exits 1 on a failure."""
import faulthandler
import os
import subprocess
import sys
import threading
import time
import traceback

import uno
import unohelper
from com.sun.star.awt import XCallback

import program_driver as common

# The office's bridge calls into this process from threads of its own; should
# the process crash, the stacks of all its threads tell where.
faulthandler.enable(all_threads=True)

WRITER = "com.sun.star.text.TextDocument"
CARD_TAG = "tag=Tallybook%20Button"


def office(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    try:
        return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
    except Exception:  # not listening yet
        return None


def on_main(ctx, work, seconds=60):
    """Runs work on the office's main thread, where the user's clicks run: a
    call from the pipe's own thread can lock up a document's load."""
    done = threading.Event()
    outcome = {}

    class Call(unohelper.Base, XCallback):
        def notify(self, data):
            try:
                outcome["result"] = work()
            except Exception as e:
                outcome["error"] = e
            finally:
                done.set()

    ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.awt.AsyncCallback", ctx).addCallback(Call(), None)
    if not done.wait(seconds):
        sys.exit("the office's main thread did not take a call in %d s" % seconds)
    if "error" in outcome:
        raise outcome["error"]
    return outcome["result"]


def desktop_of(ctx):
    return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)


def load(ctx, path):
    """Opens the document as the user does: shown, and so the one in front
    whose toolbar the user clicks."""
    return desktop_of(ctx).loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, ())


def open_document(ctx, path):
    url = uno.systemPathToFileUrl(path)
    components = desktop_of(ctx).getComponents().createEnumeration()
    while components.hasMoreElements():
        doc = components.nextElement()
        if doc.supportsService(WRITER) and doc.getURL() == url:
            return doc
    return None


def card_command(ctx):
    """The command of the "Document Card" button on Writer's toolbar
    "Tallybook", once the toolbar holds its three buttons."""
    supplier = ctx.getValueByName(
        "/singletons/com.sun.star.ui.theModuleUIConfigurationManagerSupplier")
    ui = supplier.getUIConfigurationManager(WRITER)
    for info in ui.getUIElementsInfo(3):
        props = {p.Name: p.Value for p in info}
        if props.get("UIName") != "Tallybook":
            continue
        settings = ui.getSettings(props["ResourceURL"], False)
        if settings.getCount() != 3:
            return None
        for i in range(settings.getCount()):
            command = {p.Name: p.Value for p in settings.getByIndex(i)}.get("CommandURL", "")
            if CARD_TAG in command:
                return command
    return None


def click(ctx, doc, command):
    frame = doc.getCurrentController().getFrame()
    helper = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                          ctx)
    helper.executeDispatch(frame, command, "", 0, ())


def main():
    pipe, document, probe, picture = sys.argv[1:5]
    opened = sys.argv[5:] == ["--opened"]
    common.wait_for("the main window", common.main_frame)
    ctx = common.wait_for("the office on its pipe", lambda: office(pipe), 120)
    command = common.wait_for("the program's toolbar in the office",
                              lambda: on_main(ctx, lambda: card_command(ctx)), 120)
    if opened:
        doc = common.wait_for("the document the office opened",
                              lambda: on_main(ctx, lambda: open_document(ctx, document)), 120)
    else:
        doc = on_main(ctx, lambda: load(ctx, document))
    clicked = time.monotonic()
    on_main(ctx, lambda: click(ctx, doc, command))
    print("card on the screen %d ms after the click" % common.shown_after("Link Card", clicked))
    card = common.wait_for("the card of the document", common.card_frame)
    common.wait_for("the document's path on the card", lambda: common.find_all(
        card, lambda n: n.get_role_name() == "text" and common.text_of(n) == document))
    time.sleep(0.5)
    subprocess.run([probe, card.get_name(), picture, "10"], check=True)
    # As a user, who sees the program wait for the office and waits too: the
    # office answers again (a document it still lays out keeps it busy), and
    # the program's wait window, which blocks the card, has gone.
    on_main(ctx, lambda: None, 120)
    common.wait_for("the program's wait for the office to end",
                    lambda: common.wait_window() is None, 60)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)
    print("the card showed:", document)


def run():
    """Runs main and ends the process without the interpreter's teardown: the
    office may still call into this process (a callback it has queued, the
    release of one it ran), and such a call meeting an interpreter halfway
    through its teardown crashes the process."""
    code = 0
    try:
        main()
    except SystemExit as e:
        if isinstance(e.code, str):
            print(e.code, file=sys.stderr)
            code = 1
        else:
            code = e.code or 0
    except BaseException:  # told as the interpreter would tell it
        traceback.print_exc()
        code = 1
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(code)


run()
