#!/usr/bin/env python3
# Makes or saves documents as the office does, through a headless LibreOffice
# of its own on a private profile, ended before this returns:
#   office_save.py PROFILE make PATH...  new Writer documents holding their names
#   office_save.py PROFILE save PATH...  each opened, a line added, saved (Ctrl+S)
# Exits 77 where LibreOffice or its Python bridge is missing.
import os
import shutil
import signal
import subprocess
import sys
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except ImportError:
    print("no Python bridge of LibreOffice (python3-uno)")
    sys.exit(77)
if not shutil.which("soffice"):
    print("no LibreOffice (soffice)")
    sys.exit(77)

profile, mode, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
pipe = "tallybook-save-%d" % os.getpid()
office = subprocess.Popen(
    ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
     "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profile)),
     "--accept=pipe,name=%s;urp;" % pipe],
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)


def hidden():
    p = PropertyValue()
    p.Name, p.Value = "Hidden", True
    return (p,)


def desktop_of_office():
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 120
    while True:
        try:
            ctx = resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        except NoConnectException:
            if time.monotonic() > deadline or office.poll() is not None:
                raise
            time.sleep(0.25)


try:
    desktop = desktop_of_office()
    for path in paths:
        if mode == "make":
            doc = desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, hidden())
            doc.getText().setString(os.path.basename(path))
            doc.storeAsURL(uno.systemPathToFileUrl(path), ())
        else:
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, hidden())
            text = doc.getText()
            text.insertString(text.getEnd(), "\nchanged and saved", False)
            doc.store()
        doc.close(True)
    desktop.terminate()
    office.wait(timeout=60)
finally:
    # The launcher and the office it started are one group.
    if office.poll() is None:
        os.killpg(office.pid, signal.SIGKILL)
        office.wait()
