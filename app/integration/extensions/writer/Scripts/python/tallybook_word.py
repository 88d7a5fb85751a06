# The macros of the "Tallybook" toolbar: each hands the active document to
# the running Tallybook through its sender, as a numbered message to the main
# window (1081; lParam 1 card, 2 PDF, 3 scan). A click that cannot reach
# Tallybook, or that Tallybook cannot act on, says why in a box of the
# office's own.
import subprocess

import uno

# Written by the program when it copies this extension for the office.
SENDER = "@TALLYBOOK_SEND@"
CAPTION = "Tallybook Document Management Shell"
BUTTON_MESSAGE = "1081"
TIMEOUT_SECONDS = 15
MAX_REASON = 400


def _document_path():
    try:
        doc = XSCRIPTCONTEXT.getDocument()
        url = doc.getURL()
        if url:
            return uno.fileUrlToSystemPath(url)
        return doc.getTitle()
    except Exception:
        return ""


def _tell(text):
    """A box over the document's window; where there is no window (a
    headless office) there is nobody to tell."""
    try:
        from com.sun.star.awt.MessageBoxType import WARNINGBOX
        window = XSCRIPTCONTEXT.getDocument().getCurrentController().getFrame() \
            .getContainerWindow()
        box = window.getToolkit().createMessageBox(window, WARNINGBOX, 1, "Tallybook", text)
        box.execute()
    except Exception:
        pass


def _send(button):
    if SENDER.startswith("@"):
        _tell("The Tallybook toolbar was not set up by Tallybook: its sender is not named.")
        return
    arguments = [SENDER, "--message", BUTTON_MESSAGE, "--lparam", str(button),
                 "--caption", CAPTION]
    path = _document_path()
    if path:
        arguments.append(path)
    try:
        done = subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        _tell("Tallybook did not take the document within %d seconds." % TIMEOUT_SECONDS)
        return
    except OSError as e:
        _tell("Tallybook's sender cannot be run (%s): %s" % (SENDER, e.strerror or e))
        return
    if done.returncode != 0:
        reason = done.stderr.decode("utf-8", "replace").strip()
        if reason.startswith("tallybook-send: "):
            reason = reason[len("tallybook-send: "):]
        reason = reason[:MAX_REASON]
        _tell(reason or "Tallybook's sender failed (exit %d)." % done.returncode)


def OnCardButtonClicked(*args):
    _send(1)


def OnPdffButtonClicked(*args):
    _send(2)


def OnScanButtonClicked(*args):
    _send(3)


g_exportedScripts = (OnCardButtonClicked, OnPdffButtonClicked, OnScanButtonClicked)
