# The macros of the "Tallybook" toolbar: each hands the active document to
# the running Tallybook through its sender, as a numbered message to the main
# window (1081; lParam 1 card, 2 PDF, 3 scan) that carries the document's path
# (or its title, when it was never saved). A click that cannot reach
# Tallybook, or that Tallybook cannot act on, says why in a box of the
# office's own.
#
# A macro runs on the office's main thread, and the program may talk to the
# office too: the macro reads what the program needs here, and the program
# answers the message before it asks the office anything, so neither waits
# for the other.
import subprocess

import uno

# Written by the program when it copies this extension for the office.
SENDER = "@TALLYBOOK_SEND@"
CAPTION = "Tallybook Document Management Shell"
BUTTON_MESSAGE = "1081"
TIMEOUT_SECONDS = 15
MAX_REASON = 400


def _document():
    """The clicked document's path (a URL other than a file's as it stands),
    or its title when it has none; ("", "") without a document."""
    try:
        doc = XSCRIPTCONTEXT.getDocument()
        url = doc.getURL()
        if url.startswith("file:"):
            return uno.fileUrlToSystemPath(url), ""
        if url:
            return url, ""
        return "", doc.getTitle()
    except Exception:
        return "", ""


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


def _failure(button):
    """Why the click was not taken; empty when it was."""
    if SENDER.startswith("@"):
        return "The Tallybook toolbar was not set up by Tallybook: its sender is not named."
    arguments = [SENDER, "--message", BUTTON_MESSAGE, "--lparam", str(button),
                 "--caption", CAPTION]
    path, title = _document()
    if title:
        arguments += ["--title", title]
    if path:
        arguments.append(path)
    try:
        done = subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        return "Tallybook did not take the document within %d seconds." % TIMEOUT_SECONDS
    except OSError as e:
        return "Tallybook's sender cannot be run (%s): %s" % (SENDER, e.strerror or e)
    if done.returncode == 0:
        return ""
    # The sender's own line says why; others before it are its log.
    lines = done.stderr.decode("utf-8", "replace").strip().splitlines()
    own = [line for line in lines if line.startswith("tallybook-send: ")]
    reason = own[-1][len("tallybook-send: "):] if own else (lines[-1] if lines else "")
    return reason[:MAX_REASON] or "Tallybook's sender failed (exit %d)." % done.returncode


def _send(button):
    """Says why a click failed; returns that reason, empty for a click taken
    (what a caller of the macro other than a toolbar reads)."""
    reason = _failure(button)
    if reason:
        _tell(reason)
    return reason


def OnCardButtonClicked(*args):
    return _send(1)


def OnPdffButtonClicked(*args):
    return _send(2)


def OnScanButtonClicked(*args):
    return _send(3)


g_exportedScripts = (OnCardButtonClicked, OnPdffButtonClicked, OnScanButtonClicked)
