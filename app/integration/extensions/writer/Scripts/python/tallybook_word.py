# The macros of the "Tallybook" toolbar: each hands the active document to
# the running Tallybook through its sender, as a numbered message to the main
# window (1081; lParam 1 card, 2 PDF, 3 scan).
import subprocess

import uno

# Written by the program when it copies this extension for the office.
SENDER = "@TALLYBOOK_SEND@"
CAPTION = "Tallybook Document Management Shell"
BUTTON_MESSAGE = "1081"
TIMEOUT_SECONDS = 15


def _document_path():
    try:
        doc = XSCRIPTCONTEXT.getDocument()
        url = doc.getURL()
        if url:
            return uno.fileUrlToSystemPath(url)
        return doc.getTitle()
    except Exception:
        return ""


def _send(button):
    if SENDER.startswith("@"):
        return
    arguments = [SENDER, "--message", BUTTON_MESSAGE, "--lparam", str(button),
                 "--caption", CAPTION]
    path = _document_path()
    if path:
        arguments.append(path)
    try:
        subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS, check=False)
    except (OSError, subprocess.SubprocessError):
        pass


def OnCardButtonClicked(*args):
    _send(1)


def OnPdffButtonClicked(*args):
    _send(2)


def OnScanButtonClicked(*args):
    _send(3)


g_exportedScripts = (OnCardButtonClicked, OnPdffButtonClicked, OnScanButtonClicked)
