#!/usr/bin/python3
"""Speaks for the program to the user's LibreOffice Writer over UNO.

Started once by the program with an argument list; reads one JSON request per
line on stdin and answers one JSON line per request on stdout. Events of the
office (document changes, closes, its termination) are written as lines of
their own. Values travel only inside JSON; every line is bounded.
"""

import json
import os
import re
import sys
import threading
import zipfile

MAX_LINE = 4 * 1024 * 1024
WRITER = "com.sun.star.text.TextDocument"
TOOLBAR = 3  # com.sun.star.ui.UIElementType.TOOLBAR
SCRIPT_URL = ("vnd.sun.star.script:WordAddIn3.oxt|Scripts|python|tallybook_word.py${macro}"
              "?language=Python&location=user:uno_packages")
SENDER_MARK = b'"@TALLYBOOK_SEND@"'
PIPE_MARK = b"@TALLYBOOK_PIPE@"
PIPE_NAME = re.compile(r"[A-Za-z0-9._-]{1,100}")
# How long an attach waits for the office's main thread: below the program's
# notice of a long wait, so that an office still loading is only tried again.
ATTACH_PATIENCE = 0.8

_out_lock = threading.Lock()


def emit(obj):
    line = json.dumps(obj, ensure_ascii=True)
    with _out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class OfficeBusy(Exception):
    """The office's main thread did not take up a call in time."""


class BridgeError(Exception):
    def __init__(self, number, text):
        Exception.__init__(self, text)
        self.number = number
        self.text = text


def write_addin(source, target, sender, pipe):
    """Copies the extension with the sender's path written into its macros and
    the program's pipe into the configuration the office opens at start."""
    if not os.path.isfile(source):
        raise BridgeError(53, "File not found: " + source)
    # The name goes into a connection string and an XML file as it stands.
    if not PIPE_NAME.fullmatch(pipe):
        raise BridgeError(5, "Invalid procedure call or argument: pipe name " + repr(pipe))
    literal = json.dumps(sender).encode("utf-8")
    tmp = target + ".part"
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename.endswith(".py"):
                data = data.replace(SENDER_MARK, literal)
            elif item.filename.endswith(".xcu"):
                data = data.replace(PIPE_MARK, pipe.encode("ascii"))
            zout.writestr(item, data)
    os.replace(tmp, target)
    icons = os.path.join(os.path.dirname(target), "icons")
    os.makedirs(icons, exist_ok=True)
    with zipfile.ZipFile(target) as z:
        for name in z.namelist():
            base = os.path.basename(name)
            if name.startswith("icons/") and base.endswith(".png") and "/" not in name[6:]:
                with open(os.path.join(icons, base), "wb") as f:
                    f.write(z.read(name))
    return True


class Office:
    def __init__(self, pipe):
        self.pipe = pipe
        self.ctx = None
        self.smgr = None
        self.desktop = None
        self.listeners = []
        self.active = None
        # The office said it quits: calls queued on its main thread are dropped.
        self.ended = False
        # The office was asked to quit and has not said it stays.
        self.quitting = False
        # The office reached, as the program named it when it asked to attach.
        self.run = ""

    # ---- connection ---------------------------------------------------------

    def connect(self, run=""):
        """Attaches the office that listens on the pipe. run names that
        office's pipe file as the program saw it: an office makes its own."""
        import uno
        # An office that said it quits gets no new connection while it runs,
        # even when its own answers fail on its way out: one it accepts then
        # holds its exit for good.
        if self.ended or self.quitting:
            if run == self.run:
                return False
            self.ctx = self.smgr = self.desktop = None
            self.ended = self.quitting = False
        if self.desktop is not None:
            try:
                if self.on_main(self.alive, ATTACH_PATIENCE):
                    return True
            except OfficeBusy:
                return False
            except Exception:  # the office that was reached has gone
                pass
        self.desktop = None
        # A connection whose attach was put off is kept: the call it left
        # queued in the office still answers through it.
        if not self._reachable():
            local = uno.getComponentContext()
            resolver = local.ServiceManager.createInstanceWithContext(
                "com.sun.star.bridge.UnoUrlResolver", local)
            try:
                self.ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
            except Exception:
                return False
            self.smgr = self.ctx.ServiceManager
            self.run = run
        # An office whose main thread is busy (loading the document it was
        # started with) is asked again at the program's next look.
        try:
            self.on_main(self._attach, ATTACH_PATIENCE)
        except OfficeBusy:
            return False
        return True

    def _reachable(self):
        if self.ctx is None or self.ended:
            return False
        try:
            self.ctx.getServiceManager()
            return True
        except Exception:
            return False

    def _attach(self):
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        self._listen()

    def on_main(self, work, patience=None):
        """Runs work on the office's main thread once its event loop takes it
        up. Asked from the pipe's own thread while the office loads a
        document, the office can lock up for good: the load and the pipe's
        thread take two of its locks in opposite order. With patience, work
        not taken up within that many seconds is given up (OfficeBusy)."""
        import unohelper
        from com.sun.star.awt import XCallback

        if self.smgr is None:
            raise BridgeError(429, "The remote server machine does not exist or is unavailable")
        if self.ended or self.quitting:
            raise BridgeError(429, "LibreOffice is quitting")
        done = threading.Event()
        lock = threading.Lock()
        state = {"given_up": False, "started": False}
        outcome = {}

        office = self

        class Call(unohelper.Base, XCallback):
            def notify(self, data):
                with lock:
                    # Reached on the office's way out: nothing more is asked.
                    if state["given_up"] or office.quitting or office.ended:
                        state["given_up"] = True
                        done.set()
                        return
                    state["started"] = True
                try:
                    outcome["result"] = work()
                except BaseException as e:  # handed to the waiting request
                    outcome["error"] = e
                finally:
                    done.set()

        self.smgr.createInstanceWithContext("com.sun.star.awt.AsyncCallback",
                                            self.ctx).addCallback(Call(), None)
        def give_up():
            """Work the office has not taken up yet is dropped: should its
            main thread reach it on its way out, it returns at once."""
            with lock:
                if not state["started"]:
                    state["given_up"] = True
                    return True
            return False

        waited = 0.0
        # The program bounds the wait; an office that quits or goes away
        # drops the call.
        while not done.wait(0.1):
            waited += 0.1
            if patience is not None and waited >= patience and give_up():
                raise OfficeBusy()
            if self.ended or self.quitting:
                give_up()
                raise BridgeError(429, "LibreOffice is quitting")
            try:
                self.ctx.getServiceManager()
            except Exception:
                give_up()
                raise BridgeError(429, "LibreOffice has ended")
        if "error" in outcome:
            raise outcome["error"]
        return outcome.get("result")

    def alive(self):
        try:
            self.desktop.getComponents()
            return True
        except Exception:
            return False

    def need(self):
        if self.desktop is None or not self.alive():
            self.desktop = None
            raise BridgeError(429, "The remote server machine does not exist or is unavailable")

    def _listen(self):
        import unohelper
        from com.sun.star.document import XDocumentEventListener
        from com.sun.star.frame import XTerminateListener

        office = self

        class Events(unohelper.Base, XDocumentEventListener):
            def documentEventOccured(self, event):
                name = event.EventName
                # An office on its way out is not called back: the program
                # has let it go.
                if office.ended:
                    return
                try:
                    doc = event.Source
                    if doc is not None and doc.supportsService(WRITER):
                        if name in ("OnCreate", "OnLoadFinished", "OnFocus"):
                            office.active = doc
                            emit({"event": "DocumentChange"})
                        elif name == "OnUnload":
                            if office.active == doc:
                                office.active = None
                                emit({"event": "DocumentClose"})
                            emit({"event": "DocumentChange"})
                except Exception:
                    pass

            def disposing(self, source):
                pass

        try:
            from com.sun.star.frame import XTerminateListener2 as Listener
        except ImportError:
            Listener = XTerminateListener

        # Asked whether it may quit, the office is asked nothing more until it
        # says it stays: a call into an office on its way out can hold its
        # exit for good.
        class Quit(unohelper.Base, Listener):
            def queryTermination(self, event):
                office.quitting = True
                emit({"event": "Quitting"})

            def cancelTermination(self, event):
                office.quitting = False
                emit({"event": "Stays"})

            def notifyTermination(self, event):
                office.ended = True
                emit({"event": "ApplicationQuit"})

            def disposing(self, source):
                pass

        broadcaster = self.ctx.getValueByName(
            "/singletons/com.sun.star.frame.theGlobalEventBroadcaster")
        events, quit_ = Events(), Quit()
        broadcaster.addDocumentEventListener(events)
        self.desktop.addTerminateListener(quit_)
        self.listeners = [events, quit_]

    # ---- application --------------------------------------------------------

    def version(self):
        self.need()
        from com.sun.star.beans import PropertyValue
        provider = self.smgr.createInstanceWithContext(
            "com.sun.star.configuration.ConfigurationProvider", self.ctx)
        arg = PropertyValue()
        arg.Name = "nodepath"
        arg.Value = "/org.openoffice.Setup/Product"
        node = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationAccess", (arg,))
        return node.getByName("ooSetupVersion")

    def documents(self):
        self.need()
        docs = []
        enum = self.desktop.getComponents().createEnumeration()
        while enum.hasMoreElements():
            doc = enum.nextElement()
            try:
                if doc.supportsService(WRITER):
                    docs.append(doc)
            except Exception:
                pass
        return docs

    def active_document(self):
        docs = self.documents()
        current = self.desktop.getCurrentComponent()
        for doc in docs:
            if current is not None and doc == current:
                return doc
        for doc in docs:
            if self.active is not None and doc == self.active:
                return doc
        if docs:
            return docs[-1]
        raise BridgeError(4248, "This command is not available because no document is open.")

    @staticmethod
    def full_name(doc):
        import uno
        url = doc.getURL()
        if url:
            try:
                return uno.fileUrlToSystemPath(url)
            except Exception:
                return url
        return doc.getTitle()

    # ---- extensions ---------------------------------------------------------

    def _env(self):
        """Answers the extension manager's questions as the user's own
        request: the program asked for exactly this add-in."""
        import uno
        import unohelper
        from com.sun.star.task import XInteractionHandler
        from com.sun.star.ucb import XCommandEnvironment, XProgressHandler

        approve = uno.getTypeByName("com.sun.star.task.XInteractionApprove")

        class Handler(unohelper.Base, XInteractionHandler):
            def handle(self, request):
                for c in request.getContinuations():
                    if c.queryInterface(approve):
                        c.select()
                        return

        class Progress(unohelper.Base, XProgressHandler):
            def push(self, status):
                pass

            def update(self, status):
                pass

            def pop(self):
                pass

        class Env(unohelper.Base, XCommandEnvironment):
            def getInteractionHandler(self):
                return Handler()

            def getProgressHandler(self):
                return Progress()

        return Env()

    def _extensions(self):
        self.need()
        manager = self.ctx.getValueByName(
            "/singletons/com.sun.star.deployment.ExtensionManager")
        return manager, [p for p in manager.getDeployedExtensions("user", None, None) if p]

    def addins(self):
        manager, packages = self._extensions()
        result = []
        for p in packages:
            registered = p.isRegistered(None, None)
            installed = bool(registered.IsPresent and registered.Value.Value)
            result.append({"name": p.getName(), "installed": installed})
        return result

    def add_addin(self, path, install):
        import uno
        manager, _ = self._extensions()
        if not os.path.isfile(path):
            raise BridgeError(5151, "Word was unable to read this document: " + path)
        package = manager.addExtension(uno.systemPathToFileUrl(path), (), "user", None,
                                       self._env())
        if not install:
            manager.disableExtension(package, None, self._env())
        registered = package.isRegistered(None, None)
        return {"name": package.getName(),
                "installed": bool(registered.IsPresent and registered.Value.Value)}

    def _package(self, index):
        manager, packages = self._extensions()
        if index < 1 or index > len(packages):
            raise BridgeError(5941, "The requested member of the collection does not exist.")
        return manager, packages[index - 1]

    def set_addin_installed(self, index, installed):
        manager, p = self._package(index)
        if installed:
            manager.enableExtension(p, None, self._env())
        else:
            manager.disableExtension(p, None, self._env())

    def delete_addin(self, index):
        manager, p = self._package(index)
        manager.removeExtension(p.getIdentifier().Value, p.getName(), "user", None,
                                self._env())

    # ---- toolbars -----------------------------------------------------------

    def _ui(self):
        self.need()
        supplier = self.ctx.getValueByName(
            "/singletons/com.sun.star.ui.theModuleUIConfigurationManagerSupplier")
        return supplier.getUIConfigurationManager(WRITER)

    @staticmethod
    def _props(seq):
        return {p.Name: p.Value for p in seq}

    def _bars(self, ui):
        bars = []
        for info in ui.getUIElementsInfo(TOOLBAR):
            props = self._props(info)
            url = props.get("ResourceURL", "")
            name = props.get("UIName", "") or url.rsplit("/", 1)[-1]
            bars.append((name, url))
        return bars

    def _bar_url(self, ui, name):
        for bar, url in self._bars(ui):
            if bar == name:
                return url
        raise BridgeError(5, "Invalid procedure call or argument: no command bar " + name)

    def bar_names(self):
        return [name for name, _ in self._bars(self._ui())]

    def add_bar(self, name):
        ui = self._ui()
        safe = "".join(c for c in name.lower() if c.isalnum()) or "bar"
        url = "private:resource/toolbar/custom_toolbar_" + safe
        taken = {u for _, u in self._bars(ui)}
        n = 1
        while url in taken:
            n += 1
            url = "private:resource/toolbar/custom_toolbar_%s%d" % (safe, n)
        settings = ui.createSettings()
        settings.setPropertyValue("UIName", name)
        ui.insertSettings(url, settings)
        ui.store()

    def _items(self, ui, url):
        settings = ui.getSettings(url, True)
        return settings, [self._props(settings.getByIndex(i)) for i in range(settings.getCount())]

    @staticmethod
    def _tag_of(command):
        # The tag rides along in the command's own parameters.
        marker = "&tag="
        if marker in command:
            from urllib.parse import unquote
            return unquote(command.split(marker, 1)[1].split("&", 1)[0])
        return ""

    def controls(self, bar):
        ui = self._ui()
        _, items = self._items(ui, self._bar_url(ui, bar))
        result = []
        for item in items:
            command = item.get("CommandURL", "")
            macro = ""
            if "$" in command:
                macro = command.split("$", 1)[1].split("?", 1)[0]
            result.append({"caption": item.get("Label", ""), "tag": self._tag_of(command),
                           "tooltip": item.get("Tooltip", ""),
                           "visible": bool(item.get("IsVisible", True)), "onAction": macro,
                           "style": item.get("Style", 0)})
        return result

    @staticmethod
    def _item(values):
        from com.sun.star.beans import PropertyValue
        seq = []
        for name, value in values.items():
            p = PropertyValue()
            p.Name = name
            p.Value = value
            seq.append(p)
        return tuple(seq)

    def _replace(self, ui, url, settings):
        ui.replaceSettings(url, settings)
        ui.store()

    def show_control(self, bar, index, visible):
        import uno
        ui = self._ui()
        url = self._bar_url(ui, bar)
        settings, items = self._items(ui, url)
        if index < 1 or index > len(items):
            raise BridgeError(5941, "The requested member of the collection does not exist.")
        item = items[index - 1]
        item["IsVisible"] = bool(visible)
        # Buttons an earlier copy made carry the drop-down bit where the
        # caption's belongs; none of the program's buttons drops anything down.
        from com.sun.star.ui.ItemStyle import DROP_DOWN, TEXT
        style = item.get("Style", 0)
        if style & DROP_DOWN:
            item["Style"] = (style & ~DROP_DOWN) | TEXT
        uno.invoke(settings, "replaceByIndex",
                   (index - 1, uno.Any("[]com.sun.star.beans.PropertyValue", self._item(item))))
        self._replace(ui, url, settings)

    def add_control(self, bar, control, face_path, face_png):
        import uno
        from urllib.parse import quote
        # The office's own values: a wrong bit draws a drop-down arrow that
        # opens nothing beside the button, and no caption.
        from com.sun.star.ui.ItemStyle import ICON, TEXT
        ui = self._ui()
        url = self._bar_url(ui, bar)
        settings, items = self._items(ui, url)
        command = SCRIPT_URL.replace("${macro}", "$" + control["onAction"])
        command += "&tag=" + quote(control["tag"])
        style = (ICON | TEXT) if control.get("style") == 3 else ICON
        item = {"CommandURL": command, "Label": control["caption"], "Type": 0,
                "Style": style, "IsVisible": bool(control.get("visible", True)),
                "Tooltip": control.get("tooltip", "")}
        uno.invoke(settings, "insertByIndex",
                   (len(items), uno.Any("[]com.sun.star.beans.PropertyValue", self._item(item))))
        self._replace(ui, url, settings)
        self._set_face(ui, command, face_path, face_png)

    def _set_face(self, ui, command, face_path, face_png):
        import base64
        import uno
        from com.sun.star.beans import PropertyValue
        provider = self.smgr.createInstanceWithContext("com.sun.star.graphic.GraphicProvider",
                                                       self.ctx)
        arg = PropertyValue()
        if face_png:
            stream = self.smgr.createInstanceWithContext(
                "com.sun.star.io.SequenceInputStream", self.ctx)
            stream.initialize((uno.ByteSequence(base64.b64decode(face_png)),))
            arg.Name = "InputStream"
            arg.Value = stream
        elif face_path and os.path.isfile(face_path):
            arg.Name = "URL"
            arg.Value = uno.systemPathToFileUrl(face_path)
        else:
            return
        graphic = provider.queryGraphic((arg,))
        if graphic is None:
            return
        images = ui.getImageManager()
        if images.hasImage(0, command):
            images.replaceImages(0, (command,), (graphic,))
        else:
            images.insertImages(0, (command,), (graphic,))
        images.store()

    def delete_control(self, bar, index):
        ui = self._ui()
        url = self._bar_url(ui, bar)
        settings, items = self._items(ui, url)
        if index < 1 or index > len(items):
            raise BridgeError(5941, "The requested member of the collection does not exist.")
        settings.removeByIndex(index - 1)
        self._replace(ui, url, settings)

    def show_bar(self, bar, visible):
        ui = self._ui()
        url = self._bar_url(ui, bar)
        frames = self.desktop.getFrames()
        for i in range(frames.getCount()):
            try:
                layout = frames.getByIndex(i).LayoutManager
                if visible:
                    layout.createElement(url)
                    layout.showElement(url)
                    layout.dockWindow(url, 0, None)  # DockingArea TOP
                else:
                    layout.hideElement(url)
            except Exception:
                pass

    # ---- commands -----------------------------------------------------------

    def printer(self):
        doc = self.active_document()
        for p in doc.getPrinter():
            if p.Name == "Name":
                return p.Value
        return ""

    def set_printer(self, name):
        doc = self.active_document()
        # The printer the document has already: nothing to change.
        if name == self.printer():
            return
        server = self.smgr.createInstanceWithContext("com.sun.star.awt.PrinterServer", self.ctx)
        names = list(server.getPrinterNames()) if server is not None else []
        # A windowless office knows no printer at all; tests name one.
        extra = os.environ.get("TALLYBOOK_WORD_PRINTER", "")
        if not name or (name not in names and name != extra):
            raise BridgeError(5216, "There is a printer error: no printer named \"%s\"." % name)
        # The office marks a document whose printer changes as modified; a
        # print on another printer changes nothing the user would save, so
        # the document is left as modified as it was.
        was_modified = doc.isModified()
        doc.setPrinter(self._item({"Name": name}))
        if not was_modified and doc.isModified():
            try:
                doc.setModified(False)
            except Exception:  # a document that refuses keeps the office's mark
                pass

    def execute(self, control):
        doc = self.active_document()
        if control == 2521:
            doc.print(())
            return
        if control == 1764:
            frame = doc.getCurrentController().getFrame()
            helper = self.smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                         self.ctx)
            helper.executeDispatch(frame, ".uno:TwainTransfer", "", 0, ())
            return
        raise BridgeError(5, "Invalid procedure call or argument: no control %d" % control)

    def quit(self):
        self.need()
        self.desktop.terminate()


def handle(office, request):
    op = request.get("op")
    a = request.get("args", {})
    if not isinstance(a, dict):
        raise BridgeError(5, "Invalid procedure call or argument")
    if op == "write_addin":
        return write_addin(str(a["source"]), str(a["target"]), str(a["sender"]),
                           str(a["pipe"]))
    if op == "connect":
        return office.connect(str(a.get("run", "")))
    if office.desktop is None:
        raise BridgeError(429, "The remote server machine does not exist or is unavailable")
    return office.on_main(lambda: handle_in_office(office, op, a))


def handle_in_office(office, op, a):
    """A request to the office, on its main thread."""
    if op == "valid":
        office.need()
        return True
    if op == "quit":
        return office.quit()
    if op == "version":
        return office.version()
    if op == "addins":
        return office.addins()
    if op == "add_addin":
        return office.add_addin(str(a["path"]), bool(a["install"]))
    if op == "set_addin_installed":
        return office.set_addin_installed(int(a["index"]), bool(a["installed"]))
    if op == "delete_addin":
        return office.delete_addin(int(a["index"]))
    if op == "bar_names":
        return office.bar_names()
    if op == "add_bar":
        return office.add_bar(str(a["name"]))
    if op == "controls":
        return office.controls(str(a["bar"]))
    if op == "show_control":
        return office.show_control(str(a["bar"]), int(a["index"]), bool(a["visible"]))
    if op == "add_control":
        return office.add_control(str(a["bar"]), dict(a["control"]), a.get("facePath"),
                                  a.get("facePng"))
    if op == "delete_control":
        return office.delete_control(str(a["bar"]), int(a["index"]))
    if op == "show_bar":
        return office.show_bar(str(a["bar"]), bool(a["visible"]))
    if op == "documents":
        return [office.full_name(d) for d in office.documents()]
    if op == "active_document":
        return office.full_name(office.active_document())
    if op == "active_text":
        return office.active_document().getText().getString()
    if op == "printer":
        return office.printer()
    if op == "set_printer":
        return office.set_printer(str(a["name"]))
    if op == "execute":
        return office.execute(int(a["control"]))
    raise BridgeError(438, "Object doesn't support this property or method: %s" % op)


def main(argv):
    pipe = ""
    if len(argv) == 3 and argv[1] == "--pipe":
        pipe = argv[2]
    if not pipe:
        sys.stderr.write("usage: word_bridge.py --pipe NAME\n")
        return 2
    try:
        import uno  # noqa: F401
    except ImportError:
        emit({"event": "NoUno"})
        return 3
    office = Office(pipe)
    emit({"event": "Ready"})
    while True:
        line = sys.stdin.buffer.readline(MAX_LINE + 1)
        if not line:
            return 0
        if len(line) > MAX_LINE:
            emit({"id": None, "ok": False, "number": 7, "error": "request too long"})
            return 4
        try:
            request = json.loads(line.decode("utf-8"))
            if not isinstance(request, dict):
                raise ValueError("not an object")
        except ValueError as e:
            emit({"id": None, "ok": False, "number": 5, "error": "bad request: %s" % e})
            continue
        rid = request.get("id")
        try:
            emit({"id": rid, "ok": True, "result": handle(office, request)})
        except BridgeError as e:
            emit({"id": rid, "ok": False, "number": e.number, "error": e.text})
        except (KeyError, TypeError, ValueError) as e:
            emit({"id": rid, "ok": False, "number": 5,
                  "error": "Invalid procedure call or argument: %s" % e})
        except Exception as e:  # UNO errors and a vanished office
            text = getattr(e, "Message", "") or str(e) or type(e).__name__
            number = 429 if "Disposed" in type(e).__name__ else 4198
            if number == 429:
                office.desktop = None
            emit({"id": rid, "ok": False, "number": number, "error": text})


if __name__ == "__main__":
    code = main(sys.argv)
    # The office may still call in (a listener, a call queued before the
    # input closed), and a call meeting the interpreter's teardown crashes
    # the process: it ends without one, after the last whole line.
    with _out_lock:
        sys.stdout.flush()
        sys.stderr.flush()
        os._exit(code)
