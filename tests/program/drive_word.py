#!/usr/bin/python3
"""Plays the user in LibreOffice beside the running program: waits until the
program has attached (its toolbar "Tallybook" holds the three buttons), loads
the document, runs the toolbar's card macro as a click on its button
does, then waits for the program's card (printing the time from the click),
checks that it shows the document's path, keeps a picture of it and presses
OK.
Arguments: the office's pipe, the document, the window probe, the picture's
path. Exits 1 on a failure."""
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

import program_driver as common
from program_driver import Atspi

WRITER = "com.sun.star.text.TextDocument"
CARD_MACRO = ("vnd.sun.star.script:WordAddIn3.oxt|Scripts|python|tallybook_word.py$"
              "OnCardButtonClicked?language=Python&location=user:uno_packages")


def office(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)


def load(ctx, path):
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    hidden = PropertyValue()
    hidden.Name, hidden.Value = "Hidden", True
    return desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (hidden,))


def toolbar_buttons(ctx):
    """The number of buttons on Writer's toolbar "Tallybook"."""
    supplier = ctx.getValueByName(
        "/singletons/com.sun.star.ui.theModuleUIConfigurationManagerSupplier")
    ui = supplier.getUIConfigurationManager(WRITER)
    for info in ui.getUIElementsInfo(3):
        props = {p.Name: p.Value for p in info}
        if props.get("UIName") == "Tallybook":
            return ui.getSettings(props["ResourceURL"], False).getCount()
    return 0


def run_card_macro(ctx):
    factory = ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.script.provider.MasterScriptProviderFactory", ctx)
    factory.createScriptProvider("").getScript(CARD_MACRO).invoke((), (), ())


def text_of(node):
    try:
        return Atspi.Text.get_text(node, 0, -1)
    except Exception:  # a node without text
        return None


def main():
    pipe, document, probe, picture = sys.argv[1:5]
    common.wait_for("the main window", common.main_frame)
    ctx = office(pipe)
    # The document is loaded only once the program has attached: an office
    # asked over its pipe for a load while another client first reads
    # Writer's toolbars can lock up for good (two of its locks taken in
    # opposite order).
    common.wait_for("the program's toolbar in the office", lambda: toolbar_buttons(ctx) == 3)
    load(ctx, document)
    clicked = time.monotonic()
    run_card_macro(ctx)
    print("card on the screen %d ms after the click" % common.shown_after("Link Card", clicked))
    card = common.wait_for("the card of the document", common.card_frame)
    common.wait_for("the document's path on the card", lambda: common.find_all(
        card, lambda n: n.get_role_name() == "text" and text_of(n) == document))
    time.sleep(0.5)
    subprocess.run([probe, card.get_name(), picture, "10"], check=True)
    ok = common.find_all(card, lambda n: n.get_role_name() == "push button"
                         and n.get_name() == "OK")[0]
    common.click(ok)
    common.wait_for("the card to close", lambda: common.card_frame() is None, 10)
    print("the card showed:", document)


main()
