#!/usr/bin/python3
"""The road bench: drives the real program under its own X server and window
manager with real input events, times each road from the input to the last
paint (road_probe), runs the floor of each road in the same interleaved
rounds and prints the medians and their ratios. Run through run.sh."""
import argparse
import itertools
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = "Tallybook Document Management Shell"
HERE = os.path.dirname(os.path.abspath(__file__))

# Points in the main window's client area, as the program lays it out on a
# fresh home on this X server (1280x1024, openbox): the tree's first folder
# under the root, the second, and the number cell of the list's first row.
ROW = 19
FIRST_FOLDER = (88, 66)
SECOND_FOLDER = (88, 66 + ROW)
FIRST_LINK = (438, 68)


def log(*what):
    print(*what, file=sys.stderr, flush=True)


class Session:
    """An X server, a window manager and the fresh folders of one home."""

    def __init__(self, work):
        self.work = work
        self.procs = []
        fd_r, fd_w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd_w), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], pass_fds=(fd_w,),
                                stderr=subprocess.DEVNULL)
        os.close(fd_w)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(fd_r, 16)
            if not chunk:
                sys.exit("Xvfb did not start")
            display += chunk
        display = display.decode().strip()
        os.close(fd_r)
        self.procs.append(xvfb)
        os.makedirs(work + "/run", mode=0o700)
        os.environ.update(DISPLAY=":" + display, QT_QPA_PLATFORM="xcb",
                          XDG_RUNTIME_DIR=work + "/run")
        self.wm = None
        self.ensure_wm()

    def ensure_wm(self):
        """A running window manager: openbox now and then ends at once under
        load, at the bench's start as well as later, so every road begins
        here and gets one started again, with a few tries."""
        if self.wm is not None and self.wm.poll() is None:
            return
        for attempt in range(5):
            wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            for _ in range(300):
                out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                     capture_output=True, text=True).stdout
                if "window id" in out or wm.poll() is not None:
                    break
                time.sleep(0.1)
            # A dead one's check window may linger: the process has the say.
            time.sleep(0.3)
            if wm.poll() is None:
                self.wm = wm
                return
            log("the window manager ended at once (try %d of 5)" % (attempt + 1))
            time.sleep(0.5 * (attempt + 1))
        sys.exit("the window manager did not start")

    def close(self):
        if self.wm is not None:
            self.procs.append(self.wm)
        for p in reversed(self.procs):
            p.terminate()
            p.wait()


def home_env(home):
    env = dict(os.environ)
    root = os.path.dirname(home)
    # A home of its own: the watcher walks the user's home at each start, and
    # the bench user's (compiler caches, build trees) is no user's.
    env.update(TALLYBOOK_HOME=home, XDG_CONFIG_HOME=root + "/config", XDG_DATA_HOME=root + "/data",
               XDG_CACHE_HOME=root + "/cache", HOME=root + "/user")
    for d in ("config", "data", "cache", "user"):
        os.makedirs(root + "/" + d, mode=0o700, exist_ok=True)
    os.makedirs(home, exist_ok=True)
    return env


def endpoint_of(env):
    import hashlib
    digest = hashlib.sha256(TITLE.encode()).hexdigest()[:32]
    return os.path.join(env["XDG_RUNTIME_DIR"], "tallybook", "ipc-" + digest)


class Program:
    def __init__(self, binary, env, offscreen=False):
        self.env = dict(env)
        if offscreen:
            self.env["QT_QPA_PLATFORM"] = "offscreen"
        self.proc = subprocess.Popen([binary], env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(env["TALLYBOOK_HOME"], "..",
                                                              "program.log"), "a"))
        end = time.monotonic() + 120
        while not os.path.exists(endpoint_of(env)):
            if self.proc.poll() is not None or time.monotonic() > end:
                sys.exit("the program did not start")
            time.sleep(0.1)

    def window(self):
        end = time.monotonic() + 120
        while True:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                  "^%s$" % TITLE], capture_output=True, text=True,
                                 env=self.env).stdout.split()
            if out:
                break
            if self.proc.poll() is not None or time.monotonic() > end:
                sys.exit("the program showed no window")
            time.sleep(0.1)
        wid = int(out[0])
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(wid)],
                             capture_output=True, text=True).stdout
        values = dict(line.split("=") for line in geo.split())
        return wid, int(values["X"]), int(values["Y"])

    def end(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            # A killed program leaves its endpoint, which the next start takes.
            if os.path.exists(endpoint_of(self.env)):
                os.remove(endpoint_of(self.env))


def make_home(build, where, big, total, folders):
    """A home of the program with a generated database, kept for later runs."""
    home = os.path.join(where, "home")
    if os.path.exists(os.path.join(where, "ready")):
        own_databases(home)
        # A newer program may upgrade it: once here, not in a timed start.
        Program(build.program, home_env(home), offscreen=True).end()
        return home
    shutil.rmtree(where, ignore_errors=True)
    env = home_env(home)
    Program(build.program, env, offscreen=True).end()
    if total:
        subprocess.run([sys.executable, os.path.join(HERE, "make_db.py"),
                        os.path.join(home, "tallybook.db"), build.extension, str(big),
                        str(total), str(folders)], check=True)
    # The program upgrades the database on its first start with the links.
    Program(build.program, env, offscreen=True).end()
    open(os.path.join(where, "ready"), "w").close()
    return home


def own_databases(home):
    """Points a home's settings at the database files inside it: a kept home
    copied from another build folder, or a copy of a kept home, would
    otherwise open (and upgrade, and change) the databases it came from."""
    settings = os.path.join(home, "settings")
    for name in os.listdir(settings) if os.path.isdir(settings) else []:
        path = os.path.join(settings, name)
        if not name.endswith(".json"):
            continue
        with open(path, encoding="utf-8") as f:
            hive = json.load(f)
        changed = False
        for values in hive.get("keys", {}).values():
            for value in values.values():
                data = value.get("data")
                if isinstance(data, str) and re.fullmatch(r"/.*/tallybook[^/]*\.db", data) and \
                        os.path.dirname(data) != home:
                    value["data"] = os.path.join(home, os.path.basename(data))
                    changed = True
        if changed:
            with open(path, "w", encoding="utf-8") as f:
                json.dump(hive, f, indent=4, ensure_ascii=False)


def fresh_copy(home, work, name):
    """A copy of a kept home, so that no run changes the next one's start."""
    target = os.path.join(work, name, "home")
    shutil.rmtree(os.path.dirname(target), ignore_errors=True)
    shutil.copytree(home, target)
    own_databases(target)
    return target


def probe(build, args, command, env=None):
    out = subprocess.run([build.probe] + args + ["--ignore-narrow", "10", "--"] + command,
                         capture_output=True, text=True, env=env)
    fields = out.stdout.split()
    if len(fields) < 5 or "timeout" in fields or "ended" in fields:
        log("probe failed:", out.stdout.strip(), out.stderr.strip())
        return None
    paint, ping, cpu, after, after_ping = map(float, fields[:5])
    # Probes of other branches may print fewer fields.
    busy, first = (float(f) for f in fields[5:7]) if len(fields) > 6 and "timeout" not in \
        fields[5:7] else (paint, paint)
    rss, pss = (float(f) for f in fields[7:9]) if len(fields) > 8 else (-1, -1)
    return dict(paint=paint, ping=ping, cpu=cpu, after=after, after_ping=after_ping, busy=busy,
                paint_first=first, rss=rss if rss >= 0 else None, pss=pss if pss >= 0 else None)


def click(x, y, double=False):
    return ["xdotool", "mousemove", str(x), str(y), "click"] + \
        (["--repeat", "2", "--delay", "80"] if double else []) + ["1"]


def second_click(x, y):
    """A double click timed from its second click: the first goes ahead."""
    subprocess.run(click(x, y), check=True)
    return ["xdotool", "click", "1"]


def settle(seconds=0.5):
    time.sleep(seconds)


class Results:
    def __init__(self):
        self.values = {}

    def add(self, key, value):
        if value is not None:
            self.values.setdefault(key, []).append(value)

    def median(self, key):
        v = self.values.get(key)
        return statistics.median(v) if v else None


def sql_floor(build, target, sql, params=()):
    """The read of a road timed inside road_sql: the program's statements
    (several, without parameters, when sql holds more than one) through the
    engine's library, the clock started once the connection is open and the
    statements are prepared. target: the engine's arguments of road_sql."""
    statements = [s.strip() for s in sql.split(";") if s.strip()]
    command = [build.sql] + target
    for n, statement in enumerate(statements):
        command += (["--"] if n else []) + [statement]
    command += [str(p) for p in params]
    out = subprocess.run(command, capture_output=True, text=True)
    if out.returncode != 0:
        log("floor failed:", out.stderr.strip())
        return None
    return float(out.stdout.split()[0])


def sqlite_floor(build, db, sql, params=()):
    return sql_floor(build, ["file", db, build.extension], sql, params)


# The program's statements in its own dialect (road_sql rewrites them for
# each engine as the program does), with the values it binds. The folder's
# links: the file sends them in the keys' order, the server as found.
FOLDER_SQL = ("SELECT LINK_ID, NO, NAME, PATH, DATE_OPEN, UserName, MACHINE FROM T_LINKS "
              "WHERE (FOLDER_ID=?) AND HeadPage Is Null")
FOLDER_PARAMS = (1,)
TREE_SQL = "SELECT FOLDER_ID, FATHER_ID, FOLDER_NAME FROM T_FOLDERS;"
CARD_SQL = "SELECT NO, NAME, PATH, DATE_OPEN, MACHINE, NOTE FROM T_LINKS WHERE LINK_ID=1;"
# The search window's SELECT (names and notes searched): the condition of
# the engine's substring index first, then the typed text's LIKE.
SEARCH_SQL = ("SELECT T_LINKS.LINK_ID, T_LINKS.FOLDER_ID, T_FOLDERS.FOLDER_NAME, T_LINKS.NAME, "
              "T_LINKS.PATH, T_LINKS.DATE_OPEN, T_LINK_INDEX.KEY_ID, T_LINKS.NOTE, "
              "T_LINKS.USERNAME, T_LINKS.MACHINE, T_LINKS.SHARED FROM (T_FOLDERS RIGHT JOIN "
              "T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID) LEFT JOIN T_LINK_INDEX ON "
              "T_LINKS.LINK_ID = T_LINK_INDEX.LINK_ID WHERE %s AND ((T_LINKS.NAME LIKE ? "
              "ESCAPE '\\' OR T_LINKS.NOTE LIKE ? ESCAPE '\\'))")
# The server's statement where its substring index narrows the search: the
# folders read whole, once, as the program reads them there.
SEARCH_SQL_NARROWED = SEARCH_SQL.replace(
    "FROM (T_FOLDERS RIGHT JOIN", "FROM ((SELECT FOLDER_ID, FOLDER_NAME FROM T_FOLDERS OFFSET 0) "
    "AS T_FOLDERS RIGHT JOIN")
# The file's trigram table.
SEARCH_MATCH = "T_LINKS.LINK_ID IN (SELECT rowid FROM T_LINKS_TEXT WHERE T_LINKS_TEXT MATCH ?)"
# The server's trigram indexes: of the folded texts, or of the columns' own.
SEARCH_FOLDED = ("(tb_text_fold(CAST(T_LINKS.NAME AS TEXT)) LIKE ('%' || tb_text_fold(?) || "
                 "'%') OR tb_text_fold(CAST(T_LINKS.NOTE AS TEXT)) LIKE ('%' || "
                 "tb_text_fold(?) || '%'))")
SEARCH_OWN = ("(CAST(T_LINKS.NAME AS TEXT) ILIKE ? ESCAPE '\\' OR CAST(T_LINKS.NOTE AS TEXT) "
              "ILIKE ? ESCAPE '\\')")
# A text too short for the index: the LIKE alone.
SEARCH_PLAIN = SEARCH_SQL.replace("WHERE %s AND (", "WHERE ")[:-1]


def padded_ascii_trigram(text):
    """Whether the trigrams of the columns' own texts have one to look up
    for a text without wildcards: a word of ASCII letters and digits counts
    two blanks before it and one after it where another character is next
    to it."""
    word = before = 0
    for c in text:
        if ord(c) < 0x80 and c.isalnum():
            word += 1
            continue
        if word and word + before + 1 >= 3:
            return True
        word, before = 0, 2
    return word > 0 and word + before >= 3


def like_anywhere(text):
    """The search's LIKE pattern of a typed text without wildcards."""
    return "%" + re.sub(r"([\\%_])", r"\\\1", text) + "%"


class FileEngine:
    """The embedded file: floors are the program's statements through
    libsqlite3 with the program's extension, on the same indexes."""
    name = "file"
    prefix = ""

    def floor(self, build, home, sql, params=()):
        return sqlite_floor(build, os.path.join(home, "tallybook.db"), sql, params)

    def folder_sql(self):
        return FOLDER_SQL + " ORDER BY LINK_ID", FOLDER_PARAMS

    def search_sql(self, home, text):
        """Narrowed by the trigram table when the text has three characters."""
        pattern = like_anywhere(text)
        if len(text) < 3:
            return SEARCH_PLAIN, (pattern, pattern)
        return SEARCH_SQL % SEARCH_MATCH, ('{NAME NOTE} : ("%s")' % text, pattern, pattern)


class ServerEngine:
    """A PostgreSQL cluster (TALLYBOOK_PG_HOST, _PORT, _USER, as
    scripts/services/postgres.sh starts one): floors are the program's
    statements through libpq on the home's database."""
    name = "server"
    prefix = "server "

    def __init__(self):
        self.host = os.environ["TALLYBOOK_PG_HOST"]
        self.port = os.environ.get("TALLYBOOK_PG_PORT", "5432")
        self.user = os.environ.get("TALLYBOOK_PG_USER", "postgres")
        self.folded = {}

    def psql(self, database):
        return ["psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", self.host, "-p",
                self.port, "-U", self.user, database]

    def floor_address(self):
        """Where the floors reach the server: a far server's proxy."""
        return self.host, self.port

    def floor(self, build, home, sql, params=()):
        host, port = self.floor_address()
        return sql_floor(build, ["server", "host='%s' port=%s user='%s' dbname='%s'" % (
            host, port, self.user, server_database(home))], sql, params)

    def folder_sql(self):
        return FOLDER_SQL, FOLDER_PARAMS

    def search_sql(self, home, text):
        """The condition of the indexes the database holds: the folded texts'
        where the server's trigrams keep the fold letter in a word, the
        columns' own texts elsewhere (as the program's upgrade made them)."""
        database = server_database(home)
        if database not in self.folded:
            self.folded[database] = subprocess.run(
                self.psql(database) + ["-c", "SELECT count(*) FROM pg_indexes WHERE "
                                       "tablename='t_links' AND indexdef LIKE '%tb_text_fold%'"],
                capture_output=True, text=True, check=True).stdout.strip() != "0"
        pattern = like_anywhere(text)
        if self.folded[database]:
            if len(text) < 3:
                return SEARCH_PLAIN, (pattern, pattern)
            return SEARCH_SQL_NARROWED % SEARCH_FOLDED, (text, text, pattern, pattern)
        if not padded_ascii_trigram(text):
            return SEARCH_PLAIN, (pattern, pattern)
        return SEARCH_SQL_NARROWED % SEARCH_OWN, (pattern, pattern, pattern, pattern)


def server_database(home):
    with open(os.path.join(home, "settings", "HKEY_LOCAL_MACHINE.json"), encoding="utf-8") as f:
        keys = json.load(f)["keys"]
    return keys["SOFTWARE\\Tallybook"]["SqlDbName"]["data"]


def make_server_home(build, engine, work, name, big, total, folders):
    """A home on a database of its own in the server's cluster: made by the
    program's install command, filled as make_home's file, started once.
    The cluster lives for one run only, so these homes are not kept."""
    home = os.path.join(work, "server-" + name, "home")
    env = home_env(home)
    database = "road_" + name
    subprocess.run(engine.psql("postgres") + ["-c", "CREATE DATABASE " + database], check=True,
                   stdout=subprocess.DEVNULL)
    out = subprocess.run([build.program, "--install-server-database", "--server",
                          "%s,%s" % (engine.host, engine.port), "--database", database, "--user",
                          engine.user, "--password-stdin"], input="road\n", text=True,
                         capture_output=True, env=dict(env, QT_QPA_PLATFORM="offscreen"))
    if out.returncode != 0:
        sys.exit("the install command failed on %s: %s" % (database, out.stderr.strip()))
    if total:
        subprocess.run([sys.executable, os.path.join(HERE, "make_db.py"), "server:%s,%s,%s,%s" % (
            engine.host, engine.port, engine.user, database), build.extension, str(big),
            str(total), str(folders)], check=True)
    Program(build.program, env, offscreen=True).end()
    return home


class Prefixed:
    """Results of one engine's roads, kept apart by a prefix of their keys."""

    def __init__(self, results, prefix):
        self.results, self.prefix = results, prefix

    def add(self, key, value):
        self.results.add(self.prefix + key, value)


def startup_env(home):
    """A runtime folder of its own: a program of another road still running
    there would take the start over, and the box saying so would be timed as
    a start. Only the main window ends the road."""
    env = home_env(home)
    env["XDG_RUNTIME_DIR"] = os.path.join(os.path.dirname(home), "run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def startup_home(build, homes, work, name):
    """The home a timed start copies: the kept one, started once on this X
    server and ended, as a user's program is started again. The window then
    opens where the last run left it, fitted on the screen under this window
    manager; a home whose last run was elsewhere (offscreen when it was made,
    or under Xvfb by another road) starts too wide and is fitted once shown,
    a repaint a quarter of a second later that would end its road there."""
    template = os.path.join(work, "start-home-%s-%s" % (homes["engine"].name, name), "home")
    if not os.path.exists(template):
        home = fresh_copy(homes[name], work, os.path.basename(os.path.dirname(template)))
        program = start_program(build, startup_env(home))
        try:
            shown_window(program)
            # The frame is fitted within the first checks after the show.
            settle(2)
        finally:
            program.end()
    return template


STARTUP_ROUNDS = {}


def empty_screen():
    """Waits until the window manager manages no window: a window another
    road left closing, or its program still ending, would paint during the
    start and be timed as part of it."""
    out = ""
    for _ in range(100):
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True,
                             text=True).stdout
        if "0x" not in out:
            return
        settle(0.1)
    log("a start-up timed beside windows still shown:", out.strip())


def round_startup(build, homes, work, results):
    # Every other round the million start goes first, so that neither is
    # always the one after the floor or after another road.
    names = ["empty", "million"]
    engine_name = homes["engine"].name
    STARTUP_ROUNDS[engine_name] = STARTUP_ROUNDS.get(engine_name, 0) + 1
    if STARTUP_ROUNDS[engine_name] % 2 == 0:
        names.reverse()
    for name in names:
        home = fresh_copy(startup_home(build, homes, work, name), work, "start-" + name)
        env = startup_env(home)
        empty_screen()
        command, trace = [build.program], []
        if os.environ.get("ROAD_TRACE"):
            # The probe's paints and the program's start-up steps, on one clock
            # each, for every start (ROAD_TRACE names the folder).
            at = os.path.join(os.environ["ROAD_TRACE"], "%s-%d" % (name, time.time() * 1000))
            trace = ["--log", at + ".probe"]
            env.update(QT_LOGGING_RULES="tallybook.mainwindow.debug=true",
                       QT_MESSAGE_PATTERN="%{time boot} %{category} %{message}")
            command = ["sh", "-c", 'exec "$0" 2>"$1"', build.program, at + ".program"]
        r = probe(build, ["--spawn", "--title", TITLE, "--quiet", "1500", "--timeout", "120"] +
                  trace, command, env)
        if r:
            results.add("startup " + name, r["paint"])
            results.add("startup ping " + name, r["ping"])
            results.add("startup after " + name, r["after"])
            results.add("startup rss " + name, r["rss"])
            results.add("startup pss " + name, r["pss"])
    engine = homes["engine"]
    if engine.name != "file":
        results.add("startup floor", engine.floor(build, homes["million"], TREE_SQL))
        return
    r = probe(build, ["--spawn", "--quiet", "1500"],
              [build.floor, "tree", os.path.join(homes["million"], "tallybook.db"),
               build.extension])
    if r:
        results.add("startup floor", r["paint"])


def warm(*reads):
    """Runs a road's floors once, untimed, before its program: this machine
    drops file pages left unread for a minute, so a program timed first
    would read from the disk what its floor, timed after it, finds in
    memory. A fresh copy of a home is in memory already; a server's
    database and a home read in place are not."""
    for read in reads:
        read()


def round_list(build, homes, work, results):
    engine = homes["engine"]

    def click_floor():
        return engine.floor(build, homes["click"], *engine.folder_sql())

    if engine.name != "file":
        warm(click_floor)
    home = fresh_copy(homes["click"], work, "click")
    env = home_env(home)
    program = Program(build.program, env)
    try:
        wid, x, y = program.window()
        pid = str(program.proc.pid)
        settle(2)
        # Another folder first, so that the big one is loaded anew.
        probe(build, ["--window", str(wid), "--pid", pid],
              click(x + SECOND_FOLDER[0], y + SECOND_FOLDER[1]))
        trips = round_trips(homes)
        r = probe(build, ["--window", str(wid), "--pid", pid, "--quiet", "1000"],
                  click(x + FIRST_FOLDER[0], y + FIRST_FOLDER[1]))
        if r and trips is not None:
            results.add("click round trips", round_trips(homes) - trips)
        if r:
            results.add("click", r["paint"])
            results.add("click ping", r["ping"])
            results.add("click rss", r["rss"])
            results.add("click pss", r["pss"])
            results.add("after click cpu", r["after"])
            results.add("after click ping", r["after_ping"])
        r = probe(build, ["--window", str(wid), "--pid", pid],
                  second_click(x + FIRST_LINK[0], y + FIRST_LINK[1]))
        if r:
            results.add("card", r["paint"])
            results.add("card ping", r["ping"])
        subprocess.run(["xdotool", "key", "Escape"])
        settle(1)
    finally:
        program.end()
    results.add("click floor sql", click_floor())
    if engine.name != "file":
        results.add("card floor", engine.floor(build, homes["click"], CARD_SQL))
        return
    floor = subprocess.Popen([build.floor, "list", os.path.join(homes["click"], "tallybook.db"),
                              build.extension], stdout=subprocess.PIPE, text=True)
    try:
        points = {}
        for _ in range(2):
            what, px, py = floor.stdout.readline().split()
            points[what] = (int(px), int(py))
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                              "^Road floor$"], capture_output=True, text=True).stdout.split()[0]
        settle(1)
        r = probe(build, ["--window", wid, "--pid", str(floor.pid), "--quiet", "1000"],
                  click(*points["folder"]))
        if r:
            results.add("click floor qt", r["paint"])
        r = probe(build, ["--window", wid, "--pid", str(floor.pid)], second_click(*points["row"]))
        if r:
            results.add("card floor", r["paint"])
    finally:
        floor.terminate()
        floor.wait()


# The search window: the main window's toolbar button that opens it; in its
# client area the striped handle of the criteria panel, the text box and Find
# Documents (as FIRST_FOLDER, on a fresh home on this X server).
SEARCH_BUTTON = (199, 17)
SEARCH_TITLE = "Search Link by key, name or note"
SEARCH_HANDLE = (158, 13)
SEARCH_TEXT = (479, 49)
SEARCH_FIND = (633, 677)
# Texts searched in names and notes of the 1M links: one link, 7,725, 11,112,
# 111,112 (too short for a trigram) and 117,885 (narrowed by the trigram
# indexes, whose bitmap the server builds whole before its first row).
SEARCHES = (("rare", "777777"), ("common", "e 1"), ("11k", " 10"), ("111k", " 1"),
            ("118k", "memo"))


def round_search(build, homes, work, results, searches=SEARCHES):
    """Each text in a search window of its own, timed from the click on Find
    Documents to the results' last paint; the floor reads the same rows."""
    engine = homes["engine"]

    def search_floor(text):
        return engine.floor(build, homes["million"], *engine.search_sql(homes["million"], text))

    if engine.name != "file":
        warm(*(lambda text=text: search_floor(text) for _, text in searches))
    home = fresh_copy(homes["million"], work, "search")
    env = home_env(home)
    program = start_program(build, env)
    try:
        _, x, y = shown_window(program)
        settle(2)
        for name, text in searches:
            subprocess.run(click(x + SEARCH_BUTTON[0], y + SEARCH_BUTTON[1]))
            wid, wx, wy = window_named(SEARCH_TITLE, env)
            settle(1)
            subprocess.run(click(wx + SEARCH_HANDLE[0], wy + SEARCH_HANDLE[1]))
            settle(1)
            subprocess.run(click(wx + SEARCH_TEXT[0], wy + SEARCH_TEXT[1]))
            subprocess.run(["xdotool", "type", "--delay", "20", text])
            subprocess.run(["xdotool", "mousemove", str(wx + SEARCH_FIND[0]),
                            str(wy + SEARCH_FIND[1])])
            settle(1)
            r = probe(build, ["--window", str(wid), "--pid", str(program.proc.pid), "--quiet",
                              "1000"] + SEARCH_FILL_PROBE, ["xdotool", "click", "1"])
            if r:
                results.add("search " + name, r["paint"])
                results.add("search ping " + name, r["ping"])
                add_search_fill(results, name, r)
            # Esc closes it; the next search opens a fresh one.
            subprocess.run(["xdotool", "key", "Escape"])
            for _ in range(20):
                if not subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                       "^%s$" % SEARCH_TITLE], capture_output=True,
                                      text=True).stdout.split():
                    break
                settle(0.5)
            settle(1)
    finally:
        program.end()
    for name, text in searches:
        results.add("search floor " + name, search_floor(text))


RENAMES = 5000


def renames_home(build, homes, work, name):
    """A copy of the click home whose own user folder holds RENAMES files,
    each with a link: the home, its environment, the folder and a count of
    the links on the files' new names. On the server the copy's database is
    a copy of the renames home's, made from it as a template."""
    engine = homes["engine"]
    home = fresh_copy(homes["click" if engine.name == "file" else "renames"], work, name)
    env = home_env(home)
    user = os.path.join(os.path.dirname(home), "user")
    env["HOME"] = user
    folder = os.path.join(user, "renamed")
    os.makedirs(folder)
    for i in range(RENAMES):
        open(os.path.join(folder, "f%05d.txt" % i), "w").close()
    if engine.name == "file":
        db = os.path.join(home, "tallybook.db")
        subprocess.run([sys.executable, "-c", RENAME_SEED, db, build.extension, folder,
                        str(RENAMES)], check=True)
        return home, env, folder, counter(build, engine, home, FOLLOWED_SQL)
    database = copy_server_database(engine, homes["renames"], home, name)
    subprocess.run(engine.psql(database) + ["-c", RENAME_SEED_SERVER.format(
        folder=folder.replace("'", "''"), machine=socket.gethostname(), n=RENAMES)],
        stdout=subprocess.DEVNULL, check=True)
    return home, env, folder, counter(build, engine, home, FOLLOWED_SQL)


def counter(build, engine, home, sql):
    """A count of the home's database, read anew at each call (also while the
    program writes): the command is made once."""
    if engine.name == "file":
        command = ["sqlite3", "-readonly", "-cmd", ".timeout 2000", "-cmd",
                   ".load " + build.extension, os.path.join(home, "tallybook.db"), sql + ";"]
    else:
        command = engine.psql(server_database(home)) + ["-c", sql]
    return lambda: int(subprocess.run(command, capture_output=True,
                                      text=True).stdout.strip() or 0)


# The renamed files' links on their new names, counted every 50 ms while the
# program works: read through the folder's index, so that the count costs the
# CPUs it shares with the program (and the server) little.
FOLLOWED_SQL = "SELECT Count(*) FROM T_LINKS WHERE FOLDER_ID=99999 AND PATH LIKE '%/g%'"
DATABASE_COPIES = itertools.count(1)


def copy_server_database(engine, template, home, name):
    """A new database copied from a server home's, which the copy of that
    home is pointed at: the database a renames round changes is its own."""
    database = "road_%s_%d" % (name.replace("-", "_"), next(DATABASE_COPIES))
    subprocess.run(engine.psql("postgres") + ["-c", "CREATE DATABASE %s TEMPLATE %s STRATEGY "
                                              "FILE_COPY" % (database, server_database(template))],
                   stdout=subprocess.DEVNULL, check=True)
    set_setting(home, "SqlDbName", database)
    return database


def set_setting(home, name, value):
    """One of the program's settings for every user of the computer."""
    path = os.path.join(home, "settings", "HKEY_LOCAL_MACHINE.json")
    with open(path, encoding="utf-8") as f:
        hive = json.load(f)
    hive["keys"]["SOFTWARE\\Tallybook"][name] = {"data": value, "type": "REG_SZ"}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(hive, f, indent=4, ensure_ascii=False)


def round_renames(build, homes, work, results):
    """5,000 linked files renamed in the watched home: the time until every
    link follows, and the window's longest unanswered ping meanwhile."""
    home, env, folder, followed = renames_home(build, homes, work, "renames")
    env["QT_LOGGING_RULES"] = "tallybook.shellwatch.info=true;tallybook.mainwindow.info=true"
    program = Program(build.program, env)
    try:
        wid, _, _ = program.window()
        settle(3)
        ping = subprocess.Popen([build.ping, str(wid), os.path.join(work, "stop-ping"), "120",
                                 "2"], stdout=subprocess.PIPE, text=True)
        start = time.monotonic()
        for i in range(RENAMES):
            os.rename(os.path.join(folder, "f%05d.txt" % i),
                      os.path.join(folder, "g%05d.txt" % i))
        done = None
        while time.monotonic() - start < 30:
            out = followed()
            if out == RENAMES:
                done = (time.monotonic() - start) * 1000
                break
            time.sleep(0.05)
        open(os.path.join(work, "stop-ping"), "w").close()
        last = ping.communicate()[0].strip().splitlines()[-1:]
        os.remove(os.path.join(work, "stop-ping"))
        if done is None:
            log("renames: %s of %d links followed after 30 s" % (out, RENAMES))
        results.add("renames", done if done is not None else 30000)
        if last and "longest" in last[0]:
            results.add("renames ping", float(last[0].split()[-2]))
    finally:
        program.end()


# Links to the files to be renamed, on this computer, in a folder of their own.
RENAME_SEED = """
import socket, sqlite3, sys
db, ext, folder, n = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
cn = sqlite3.connect(db)
cn.enable_load_extension(True)
cn.load_extension(ext)
first = cn.execute("SELECT Max(LINK_ID) FROM T_LINKS").fetchone()[0] or 0
cn.execute("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (99999, 'Renamed')")
cn.executemany("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, MACHINE) "
               "VALUES (?, 99999, ?, ?, ?)",
               [(first + 1 + i, "f%05d" % i, "%s/f%05d.txt" % (folder, i), socket.gethostname())
                for i in range(n)])
cn.commit()
"""
RENAME_SEED_SERVER = """
INSERT INTO t_folders (folder_id, folder_name) VALUES (99999, 'Renamed');
INSERT INTO t_links (link_id, folder_id, name, path, machine)
  SELECT first + 1 + i, 99999, 'f' || lpad(i::text, 5, '0'),
         '{folder}/f' || lpad(i::text, 5, '0') || '.txt', '{machine}'
  FROM generate_series(0, {n} - 1) i, (SELECT Coalesce(Max(link_id), 0) AS first FROM t_links) l;
SELECT setval(pg_get_serial_sequence('t_links', 'link_id'), (SELECT Max(link_id) FROM t_links));
"""

ROADS = {"startup": round_startup, "list": round_list, "renames": round_renames,
         "search": round_search}
# The roads that touch the database, run on the server too.
SERVER_ROADS = ("startup", "list", "search")


SAVES = 20


def round_atomic_save(build, homes, work, results):
    """One file no link names, in the watched tree, saved SAVES times as
    editors save it (the new text written to a temporary file beside it,
    which is then renamed over it), with 1M links in the database: the
    window's longest unanswered ping meanwhile."""
    engine = homes["engine"]
    home = fresh_copy(homes["million"], work, "atomic-save")
    env = home_env(home)
    user = os.path.join(os.path.dirname(home), "user")
    env["HOME"] = user
    folder = os.path.join(user, "documents")
    os.makedirs(folder)
    target = os.path.join(folder, "report.txt")
    with open(target, "w") as f:
        f.write("draft\n")
    env["QT_LOGGING_RULES"] = "tallybook.shellwatch.info=true;tallybook.inotify.info=true"
    program_log = os.path.join(os.path.dirname(home), "program.log")
    program = Program(build.program, env)
    try:
        wid, _, _ = program.window()
        # The watcher watches the home and has the links' files before the
        # saves begin: their identities kept, or, where none of them is on
        # this computer, the links' followed paths read.
        end = time.monotonic() + 180
        while time.monotonic() < end:
            with open(program_log, errors="replace") as f:
                text = f.read()
            if re.search("watching .* folders under", text) and (
                    "kept the identities" in text or
                    re.search(r"the links name \d+ followed paths", text)):
                break
            settle(0.5)
        else:
            log("atomic save: the watcher was not ready after 180 s; saving anyway")
        settle(3)
        ping = subprocess.Popen([build.ping, str(wid), os.path.join(work, "stop-ping"), "120",
                                 "2"], stdout=subprocess.PIPE, text=True)
        settle(1)
        for i in range(SAVES):
            temporary = os.path.join(folder, ".report.txt.%d.tmp" % i)
            with open(temporary, "w") as f:
                f.write("version %d\n" % i)
                f.flush()
                os.fsync(f.fileno())
            os.rename(temporary, target)
            settle(0.2)
        settle(2)
        open(os.path.join(work, "stop-ping"), "w").close()
        last = ping.communicate()[0].strip().splitlines()[-1:]
        os.remove(os.path.join(work, "stop-ping"))
        if last and "longest" in last[0]:
            results.add("atomic save ping", float(last[0].split()[-2]))
    finally:
        program.end()


ROADS["atomic_save"] = round_atomic_save
SERVER_ROADS += ("atomic_save",)


def round_renames_kill(build, homes, work, results):
    """5,000 linked files renamed in the watched home, the program killed
    (SIGKILL) once it writes the first half's links, the rest renamed while
    it is down: the time from the next start until no link is on a dead
    path."""
    home, env, folder, followed = renames_home(build, homes, work, "renames-kill")
    env["QT_LOGGING_RULES"] = "tallybook.inotify.info=true"
    program_log = os.path.join(os.path.dirname(home), "program.log")
    program = Program(build.program, env)
    kept = re.compile(r"kept the identities of (\d+) followed files")
    end = time.monotonic() + 60
    while time.monotonic() < end and not any(
            int(n) >= RENAMES for n in kept.findall(open(program_log).read())):
        time.sleep(0.1)
    for i in range(RENAMES):
        if i == RENAMES // 2:
            # Killed once it is writing the first half's links.
            until = time.monotonic() + 5
            while followed() == 0 and time.monotonic() < until:
                time.sleep(0.01)
            program.proc.kill()
            program.proc.wait()
            if os.path.exists(endpoint_of(env)):
                os.remove(endpoint_of(env))
            before = followed()
        os.rename(os.path.join(folder, "f%05d.txt" % i), os.path.join(folder, "g%05d.txt" % i))
    start = time.monotonic()
    program = Program(build.program, env)
    try:
        done = None
        while time.monotonic() - start < 60:
            if followed() == RENAMES:
                done = (time.monotonic() - start) * 1000
                break
            time.sleep(0.05)
        log("renames killed at %d: %d followed before the kill; all %d on their new paths "
            "%s after the next start" % (RENAMES // 2, before, RENAMES,
                                         "%.0f ms" % done if done is not None else
                                         "never (%d after 60 s)" % followed()))
        results.add("renames kill", done if done is not None else 60000)
    finally:
        program.end()


ROADS["renames_kill"] = round_renames_kill
SERVER_ROADS += ("renames", "renames_kill")


# ---- The big lists: the opening log, the basis list window, the export of a
# folder and the start-up's preload of value lists. Their homes and roads are
# kept together here.

LOG_ROWS = 100000
BASIS_ROWS = 1000000
EXPORT_LINKS = 10000
PRELOAD_LISTS = (20, 10000)
# Points in the main window's client area (as FIRST_FOLDER): the toolbar's log
# and export buttons; in the log viewer's: its Find button once shown.
LOG_BUTTON = (223, 17)
EXPORT_BUTTON = (248, 17)
FIND_BUTTON = (634, 600)
LOG_TITLE = "File opening events log"
# In the basis manager's client area: the open button of the big list's row.
MANAGER_TITLE = "Tallybook Basis List Management"
BASIS_OPEN = (212, 73)
LOG_SQL = ("SELECT DATE_ID, PATH, NAME, SysUser, MACHINE FROM T_LOG WHERE "
           "DATE_ID>='2023-01-01 00:00:00' AND DATE_ID<'2024-01-01 00:00:00' "
           "ORDER BY DATE_ID, LOG_ID;")
BASIS_SQL = "SELECT * FROM t_big ORDER BY id;"


def make_list_home(build, where, links, *lists):
    """A home of make_home's with make_lists.py's lists added."""
    if not os.path.exists(os.path.join(where, "ready")):
        home = make_home(build, where, links, links, 12 if links else 0)
        os.remove(os.path.join(where, "ready"))
        subprocess.run([sys.executable, os.path.join(HERE, "make_lists.py"), home,
                        build.extension] + list(lists), check=True)
        # The program's first start with the lists settles the database.
        Program(build.program, home_env(home), offscreen=True).end()
        open(os.path.join(where, "ready"), "w").close()
    return make_home(build, where, links, links, 12 if links else 0)


def make_big_list_homes(build, cache, roads, homes):
    if {"log", "basis", "export"} & set(roads):
        homes["lists"] = make_list_home(build, os.path.join(cache, "lists"), EXPORT_LINKS,
                                        "log=%d" % LOG_ROWS, "basis=%d" % BASIS_ROWS)
    if "preload" in roads:
        homes["preload"] = make_list_home(build, os.path.join(cache, "preload"), 0,
                                          "lists=%dx%d" % PRELOAD_LISTS)


def start_program(build, env):
    """The program, once the socket a program ended before left is gone:
    the wait for the new one's would end at once."""
    try:
        os.remove(endpoint_of(env))
    except FileNotFoundError:
        pass
    return Program(build.program, env)


def shown_window(program):
    """The program's window; xdotool's search now and then ends empty while
    windows come and go (a splash), and is asked again."""
    for _ in range(20):
        try:
            return program.window()
        except IndexError:
            settle(0.5)
    sys.exit("the program's window did not show")


def window_named(title, env=None):
    for _ in range(20):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                              "^%s$" % title], capture_output=True, text=True, env=env)
        if out.stdout.split():
            break
        settle(0.5)
    wid = int(out.stdout.split()[0])
    geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(wid)],
                         capture_output=True, text=True).stdout
    values = dict(line.split("=") for line in geo.split())
    return wid, int(values["X"]), int(values["Y"])


def add_fill(results, name, r):
    """A list filled in slices: its last row in (the program's last busy
    moment), its first paint and the longest ping meanwhile."""
    if r:
        results.add(name, r["busy"])
        results.add(name + " first", r["paint_first"])
        results.add(name + " ping", r["ping"])


def probe_fill(build, wid, pid, x, y):
    """Times a click that fills a list, from the click to its last row in.
    The pointer is moved there first: a hover paint is no first page."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y)])
    settle(0.5)
    return probe(build, ["--window", str(wid), "--pid", str(pid), "--quiet", "1000", "--busy",
                         "--first-wider", "200"], ["xdotool", "click", "1"])


def fill_road(build, homes, results, name, open_list_window, db, sql):
    """A list window of the program filled from a click, timed beside a full
    read of its rows; open_list_window(x, y, env) brings up the window to
    click in and gives its id, its place and the point to click."""
    # The file's log is a database of its own; the server's lies in its one.
    engine = homes["engine"]

    def floor():
        return sqlite_floor(build, os.path.join(homes["lists"], db), sql) \
            if engine.name == "file" else engine.floor(build, homes["lists"], sql)

    # The kept home is read in place, not from a fresh copy.
    warm(floor)
    env = home_env(homes["lists"])
    program = start_program(build, env)
    try:
        _, x, y = shown_window(program)
        settle(2)
        wid, wx, wy, at = open_list_window(x, y, env)
        settle(1)
        add_fill(results, name, probe_fill(build, wid, program.proc.pid, wx + at[0], wy + at[1]))
    finally:
        program.end()
    results.add(name + " floor", floor())


def open_log(x, y, env):
    subprocess.run(click(x + LOG_BUTTON[0], y + LOG_BUTTON[1]))
    wid, wx, wy = window_named(LOG_TITLE, env)
    settle(1)
    # The From box has the focus; Enter moves on to the To box.
    subprocess.run(["xdotool", "type", "--delay", "20", "01-01-2023"])
    subprocess.run(["xdotool", "key", "Return"])
    subprocess.run(["xdotool", "type", "--delay", "20", "31-12-2023"])
    subprocess.run(["xdotool", "key", "Return"])
    return wid, wx, wy, FIND_BUTTON


def open_basis(x, y, env):
    # File > Tallybook Basis, the menu's second item.
    subprocess.run(["xdotool", "key", "alt+f"])
    settle(0.5)
    subprocess.run(["xdotool", "key", "Down", "Return"])
    wid, wx, wy = window_named(MANAGER_TITLE, env)
    return wid, wx, wy, BASIS_OPEN


def round_log(build, homes, work, results):
    fill_road(build, homes, results, "log", open_log, "tallybook-log.db", LOG_SQL)


def round_basis(build, homes, work, results):
    fill_road(build, homes, results, "basis", open_basis, "tallybook.db", BASIS_SQL)


def round_export(build, homes, work, results):
    home = homes["lists"]
    env = home_env(home)
    # The workbook is shown by xdg-open: here one that shows nothing.
    stub = os.path.join(work, "opener")
    os.makedirs(stub, exist_ok=True)
    with open(os.path.join(stub, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(os.path.join(stub, "xdg-open"), 0o755)
    env["PATH"] = stub + os.pathsep + env["PATH"]
    program = start_program(build, env)
    try:
        wid, x, y = shown_window(program)
        settle(2)
        subprocess.run(click(x + FIRST_FOLDER[0], y + FIRST_FOLDER[1]))
        settle(3)
        r = probe_fill(build, wid, program.proc.pid, x + EXPORT_BUTTON[0], y + EXPORT_BUTTON[1])
        if r:
            results.add("export", r["busy"])
            results.add("export ping", r["ping"])
    finally:
        program.end()
        shutil.rmtree(os.path.join(home, "export"), ignore_errors=True)
    out = os.path.join(work, "floor.xlsx")
    # The floor is writing, timed inside road_floor once the database is
    # open: on the server too it writes the same cells, read from the file
    # home that holds them.
    written = subprocess.run([build.floor, "xlsx", os.path.join(homes.get("file lists", home),
                                                                "tallybook.db"), build.extension,
                              out], check=True, capture_output=True, text=True)
    results.add("export floor", float(written.stdout.split()[0]))
    os.remove(out)


PRELOAD_ROUNDS = {}
PRELOAD_PAIRS = 3


def round_preload(build, homes, work, results):
    """The preload's share of the start-up: the start with the lists less
    the same start without them, beside the lists' reads alone. Each start
    is timed as the start-up road times its own, on a copy of a home last
    ended on this screen: a start in the kept home would save its window's
    place there and change what the next round's start sees. A start-up
    scatters by more than the preload takes, so each round times a few pairs
    of starts, the home with the lists first in every other pair, and the
    share is read from each pair's difference."""
    engine = homes["engine"]
    for _ in range(PRELOAD_PAIRS):
        names = ["empty", "preload"]
        PRELOAD_ROUNDS[engine.name] = PRELOAD_ROUNDS.get(engine.name, 0) + 1
        if PRELOAD_ROUNDS[engine.name] % 2 == 0:
            names.reverse()
        starts = {}
        for name in names:
            home = fresh_copy(startup_home(build, homes, work, name), work, "preload-" + name)
            empty_screen()
            r = probe(build, ["--spawn", "--title", TITLE, "--quiet", "1500", "--timeout", "120"],
                      [build.program], startup_env(home))
            if r:
                starts[name] = r["paint"]
                results.add("preload start " + name, r["paint"])
        if len(starts) == 2:
            results.add("preload difference", starts["preload"] - starts["empty"])
    lists, _ = PRELOAD_LISTS
    results.add("preload floor", engine.floor(
        build, homes["preload"],
        "".join("SELECT id, name FROM t_list%d ORDER BY name;" % (l + 1) for l in range(lists))))


BIG_LIST_ROADS = {"log": round_log, "basis": round_basis, "export": round_export,
                  "preload": round_preload}
SERVER_ROADS += tuple(BIG_LIST_ROADS)


def make_server_list_home(build, engine, work, name, links, lists):
    """make_list_home's home on a database of the server's."""
    home = make_server_home(build, engine, work, name, links, links, 12 if links else 0)
    subprocess.run([sys.executable, os.path.join(HERE, "make_lists.py"), home, build.extension,
                    "server:%s,%s,%s,%s" % (engine.host, engine.port, engine.user,
                                            server_database(home))] + lists, check=True)
    # The server's log is a table of its database, read once a log location
    # is set; the install command sets none.
    set_setting(home, "Log", os.path.join(home, "tallybook-log.db"))
    Program(build.program, home_env(home), offscreen=True).end()
    return home


def make_server_homes(build, engine, work, roads, homes, file_homes):
    """The homes of the big lists' and renames' roads on the server, as
    make_big_list_homes and the click home make the file's."""
    if {"log", "basis", "export"} & set(roads):
        homes["file lists"] = file_homes["lists"]
        homes["lists"] = make_server_list_home(build, engine, work, "lists", EXPORT_LINKS,
                                               ["log=%d" % LOG_ROWS, "basis=%d" % BASIS_ROWS])
    if "preload" in roads:
        homes["preload"] = make_server_list_home(build, engine, work, "preload", 0,
                                                 ["lists=%dx%d" % PRELOAD_LISTS])
    if {"renames", "renames_kill"} & set(roads):
        homes["renames"] = make_server_home(build, engine, work, "renames", 100000, 200000,
                                            10000)


# ---- The server some way off: the folder click and a search with a proxy
# of the bench's own (road_proxy.py) between the program and the server, the
# floors through the same proxy.

FAR_DELAY_MS = 2
FAR_PREFIX = "%d ms away " % FAR_DELAY_MS
FAR_SEARCHES = (("11k", " 10"),)


class FarServer(ServerEngine):
    """The server behind the proxy, for the floors as for the program."""

    def __init__(self, server, proxy, port):
        self.__dict__.update(server.__dict__)
        self.proxy, self.proxy_port = proxy, port

    def floor_address(self):
        return "127.0.0.1", str(self.proxy_port)

    def round_trips(self):
        """The round trips the proxy's clients have made so far."""
        self.proxy.send_signal(signal.SIGUSR1)
        return int(self.proxy.stdout.readline())


def round_trips(homes):
    """The far server's count of round trips, None on other engines."""
    engine = homes["engine"]
    return engine.round_trips() if isinstance(engine, FarServer) else None


def server_cpus():
    """The CPUs run.sh gave the server, or None when it did not pin it."""
    cpus = os.environ.get("ROAD_PG_CPUS")
    return {int(c) for part in cpus.split(",") for c in (
        range(int(part.split("-")[0]), int(part.split("-")[-1]) + 1))} if cpus else None


def start_proxy(engine):
    """The proxy before the engine's server, on the server's CPUs: it stands
    for the network, which is not the program's. Gives it and its port."""
    target = os.path.join(engine.host, ".s.PGSQL.%s" % engine.port) \
        if engine.host.startswith("/") else "%s:%s" % (engine.host, engine.port)
    cpus = server_cpus()
    proxy = subprocess.Popen([sys.executable, os.path.join(HERE, "road_proxy.py"), target,
                              "--delay-ms", str(FAR_DELAY_MS)], stdout=subprocess.PIPE, text=True,
                             preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
    line = proxy.stdout.readline().split()
    if line[:1] != ["listening"]:
        proxy.kill()
        sys.exit("the proxy did not start")
    return proxy, int(line[2])


def round_far(build, homes, work, results):
    """The list's and the search's rounds on a copy of the server's home
    that reaches its database through the proxy. Only on the server."""
    engine = homes["engine"]
    if engine.name == "file":
        return
    proxy, port = start_proxy(engine)
    try:
        home = fresh_copy(homes["million"], work, "far")
        set_setting(home, "ServerName", "127.0.0.1,%d" % port)
        far = dict(homes, engine=FarServer(engine, proxy, port), click=home, million=home)
        far_results = Prefixed(results, FAR_PREFIX)
        round_list(build, far, work, far_results)
        round_search(build, far, work, far_results, FAR_SEARCHES)
    finally:
        proxy.terminate()
        proxy.wait()


ROADS["far"] = round_far
SERVER_ROADS += ("far",)


def far_rows(results, fmt, ratio):
    """The far server's rows: its keys carry the server's prefix and the
    proxy's."""
    prefix = ServerEngine.prefix + FAR_PREFIX

    def m(key):
        return results.median(prefix + key)

    def r(a, b):
        return ratio(prefix + a, prefix + b)

    rows = []
    for name, text in FAR_SEARCHES:
        key = "search " + name
        rows.append(("search 1M links for \"%s\" in names and notes (%s), server %d ms away "
                     "(ms from Find to last paint)" % (text, name, FAR_DELAY_MS), m(key),
                     m("search ping " + name), "libpq %s through the proxy" % fmt(
                         m("search floor " + name)), r(key, "search floor " + name), "< 100 ms",
                     met((m(key), "<", 100))))
    rows.append(("click a 100k-link folder, server %d ms away (ms to last paint; %s round trips)"
                 % (FAR_DELAY_MS, fmt(m("click round trips"))), m("click"), m("click ping"),
                 "libpq %s through the proxy" % fmt(m("click floor sql")),
                 r("click", "click floor sql"), "<= 2x, <= 4 round trips",
                 met((r("click", "click floor sql"), "<=", 2), (m("click round trips"), "<=", 4))))
    return rows


# The memory road's folder: 1M links of this computer's, as a user's own are.
MEMORY_LINKS = 1000000


def make_memory_homes(build, cache, work, roads, by_engine):
    """The home of the memory road on each engine: one folder of MEMORY_LINKS
    links, first under the root; the file's is kept between runs."""
    if "memory" not in roads:
        return
    for name, (homes, _) in by_engine.items():
        homes["memory"] = make_home(build, os.path.join(cache, "memory"), MEMORY_LINKS,
                                    MEMORY_LINKS, 12) if name == "file" else \
            make_server_home(build, homes["engine"], work, "memory", MEMORY_LINKS,
                             MEMORY_LINKS, 12)


def round_memory(build, homes, work, results):
    """The program's memory at rest with the 1M-link folder shown, after its
    first load and after a second one (another folder clicked between): a
    second load that keeps anything of the first's shows there."""
    home = fresh_copy(homes["memory"], work, "memory")
    program = start_program(build, home_env(home))
    try:
        wid, x, y = shown_window(program)
        pid = str(program.proc.pid)
        settle(2)
        for load in ("first", "second"):
            probe(build, ["--window", str(wid), "--pid", pid, "--quiet", "1000"],
                  click(x + SECOND_FOLDER[0], y + SECOND_FOLDER[1]))
            r = probe(build, ["--window", str(wid), "--pid", pid, "--quiet", "1000", "--timeout",
                              "300"], click(x + FIRST_FOLDER[0], y + FIRST_FOLDER[1]))
            if r:
                results.add("memory rss " + load, r["rss"])
                results.add("memory pss " + load, r["pss"])
    finally:
        program.end()


ROADS["memory"] = round_memory
SERVER_ROADS += ("memory",)


# The idle road's home whose linked files exist, as a user's own mostly do.
FILES_LINKS = 1000000
FILES_FOLDERS = 2000


def make_files_home(build, cache, roads, homes):
    """A home of FILES_LINKS links of this computer's whose files exist: empty
    files in FILES_FOLDERS folders beside it, kept between runs."""
    if "memory_files" not in roads:
        return
    where = os.path.join(cache, "memory-files")
    files = os.path.join(where, "files")
    if not os.path.exists(os.path.join(where, "files-ready")):
        shutil.rmtree(files, ignore_errors=True)
        if os.path.exists(os.path.join(where, "ready")):
            os.remove(os.path.join(where, "ready"))
        home = make_home(build, where, 1000, FILES_LINKS, 100)
        link_existing_files(build, home, files)
        for d in range(FILES_FOLDERS):
            os.makedirs(os.path.join(files, str(d)), exist_ok=True)
        for i in range(1, FILES_LINKS + 1):
            open(os.path.join(files, str(i % FILES_FOLDERS), "doc %d.txt" % i), "w").close()
        open(os.path.join(where, "files-ready"), "w").close()
    homes["memory_files"] = make_home(build, where, 1000, FILES_LINKS, 100)


def existing_files_sql(files):
    """The statement and its values that point every link at its own file of
    make_files_home's (link n: FILES_FOLDERS folders, "doc n.txt")."""
    return ("UPDATE T_LINKS SET PATH=?||(LINK_ID%?)||'/doc '||LINK_ID||'.txt'",
            (files + "/", FILES_FOLDERS))


def link_existing_files(build, home, files):
    import sqlite3
    cn = sqlite3.connect(os.path.join(home, "tallybook.db"))
    cn.enable_load_extension(True)
    cn.load_extension(build.extension)
    cn.execute(*existing_files_sql(files))
    cn.commit()
    cn.close()


def cpu_ms(pid, thread=None):
    """A process's CPU (user and system) in ms, or one thread's of it."""
    stat = "/proc/%d/stat" % pid if thread is None else "/proc/%d/task/%d/stat" % (pid, thread)
    with open(stat) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def wait_still(pid, quiet=3, timeout=300, under_ms=1):
    """Waits until the process used less than under_ms of CPU a second for
    quiet seconds (by default none), or timeout seconds at the most."""
    end, last, still = time.monotonic() + timeout, -1.0, 0
    while time.monotonic() < end:
        now = cpu_ms(pid)
        still = still + 1 if now - last < under_ms else 0
        last = now
        if still >= quiet:
            break
        time.sleep(1)


def at_rest(pid, quiet=3, timeout=300):
    """Waits until the process used no CPU for quiet seconds; its PSS and RSS
    then, in MB."""
    wait_still(pid, quiet, timeout)
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Pss", "Rss"):
                values[key] = int(rest.split()[0]) / 1024
    return values.get("Pss"), values.get("Rss")


def add_at_rest(results, key, pid):
    """at_rest's PSS and RSS of the process, under key with "pss" and "rss"
    in place of its %s."""
    pss, rss = at_rest(pid)
    results.add(key % "pss", pss)
    results.add(key % "rss", rss)


def round_memory_files(build, homes, work, results):
    """The program at rest after start-up with no folder open, its links'
    files all there: the first start takes every file's identity, the next
    reads them back from what the first kept."""
    home = fresh_copy(homes["memory_files"], work, "memory-files")
    for start in ("first", "second"):
        program = start_program(build, home_env(home))
        try:
            shown_window(program)
            add_at_rest(results, "files %s " + start, program.proc.pid)
        finally:
            program.end()


ROADS["memory_files"] = round_memory_files


def files_memory_rows(results, fmt):
    def m(key):
        return results.median(key)

    pss = [v for v in (m("files pss first"), m("files pss second")) if v is not None]
    return [("memory, idle with 1M own links whose files exist, no folder open (PSS MB)",
             max(pss, default=None), None, "first start %s, second %s; RSS %s" % (
                 fmt(m("files pss first")), fmt(m("files pss second")),
                 fmt(m("files rss second"))), None, "< 150 MB",
             met((max(pss, default=None), "<", 150)))]


# ---- The million-link folder shown with its files there, and sorted ----
def files_shown_home(build, homes, work):
    """A home whose first folder holds FILES_LINKS of this computer's links
    whose files exist (make_files_home's files): kept for the file, made for
    the run on the server."""
    if "files_shown" in homes:
        return homes["files_shown"]
    engine = homes["engine"]
    cache = homes["cache"]
    files = os.path.join(cache, "memory-files", "files")
    if engine.name == "file":
        where = os.path.join(cache, "files-shown")
        fresh = not os.path.exists(os.path.join(where, "ready"))
        home = make_home(build, where, FILES_LINKS, FILES_LINKS, 12)
        if fresh or not os.path.exists(os.path.join(where, "paths-ready")):
            link_existing_files(build, home, files)
            open(os.path.join(where, "paths-ready"), "w").close()
    else:
        home = make_server_home(build, engine, work, "files_shown", FILES_LINKS, FILES_LINKS, 12)
        sql, (root, folders) = existing_files_sql(files)
        sql = sql.replace("?||(LINK_ID%?)", "'%s'||(LINK_ID%%%d)" % (root.replace("'", "''"),
                                                                      folders))
        subprocess.run(engine.psql(server_database(home)) + ["-c", sql], check=True,
                       stdout=subprocess.DEVNULL)
    homes["files_shown"] = home
    return home


def round_files_shown(build, homes, work, results):
    """The program at rest after start-up (the watcher has taken the files'
    identities), then the folder of a million links whose files exist shown,
    twice with another folder clicked between: PSS at rest after each load."""
    home = fresh_copy(files_shown_home(build, homes, work), work, "files-shown")
    program = start_program(build, home_env(home))
    try:
        wid, x, y = shown_window(program)
        pid = str(program.proc.pid)
        at_rest(program.proc.pid)
        for load in ("first", "second"):
            probe(build, ["--window", str(wid), "--pid", pid, "--quiet", "1000"],
                  click(x + SECOND_FOLDER[0], y + SECOND_FOLDER[1]))
            probe(build, ["--window", str(wid), "--pid", pid, "--quiet", "1000", "--timeout",
                          "300"], click(x + FIRST_FOLDER[0], y + FIRST_FOLDER[1]))
            add_at_rest(results, "files shown %s " + load, program.proc.pid)
    finally:
        program.end()


ROADS["files_shown"] = round_files_shown
SERVER_ROADS += ("files_shown",)


def round_big_sort(build, homes, work, results):
    """The folder of a million links shown, sorted by its two headers, with
    the memory at rest after both."""
    header_sorts(build, fresh_copy(big_folder_home(build, homes, work), work, "bigsort"),
                 results, "big sort", probe_big_folder, memory=True)


ROADS["bigsort"] = round_big_sort
SERVER_ROADS += ("bigsort",)


def block_row(label, ping):
    """A row whose measure and goal are the longest block, with nothing beside."""
    return (label, ping, ping, "-", None, "no block > 300 ms", met((ping, "<", 300)))


def million_rows(results, engine, fmt):
    """The rows of the million-link folder shown with its files there and
    sorted by two headers, on one engine."""
    def m(key):
        return results.median(engine.prefix + key)

    shown = [v for v in (m("files shown pss first"), m("files shown pss second"))
             if v is not None]
    return [
        ("memory, 1M-link folder shown, its files there (PSS MB at rest)",
         max(shown, default=None), None, "first load %s, second %s; RSS %s" % (
             fmt(m("files shown pss first")), fmt(m("files shown pss second")),
             fmt(m("files shown rss second"))), None, "< 300 MB",
         met((max(shown, default=None), "<", 300))),
        ("memory, 1M-link folder shown, sorted by DATE and by name (PSS MB at rest)",
         m("big sort pss"), None, "RSS %s" % fmt(m("big sort rss")), None, "< 300 MB",
         met((m("big sort pss"), "<", 300))),
    ] + [
        block_row("sort a 1M-link folder by its %s header (longest block ms; rest after %s ms)" %
                  (header, fmt(m("big sort " + name))), m("big sort ping " + name))
        for header, name in (("DATE", "date"), ("name", "name"))
    ]


def memory_rows(results, engine, fmt):
    """The memory road's row of one engine: the greater of the two loads."""
    def m(key):
        return results.median(engine.prefix + key)

    pss = [v for v in (m("memory pss first"), m("memory pss second")) if v is not None]
    rss = [v for v in (m("memory rss first"), m("memory rss second")) if v is not None]
    return [("memory, 1M-link folder shown (PSS MB)", max(pss, default=None), None,
             "RSS %s; PSS first load %s, second %s" % (
                 fmt(max(rss, default=None)), fmt(m("memory pss first")),
                 fmt(m("memory pss second"))), None, "< 300 MB",
             met((max(pss, default=None), "<", 300)))]


def met(*checks):
    """Whether a goal is met: each check a value, "<" or "<=" and its bound;
    None when a figure is missing."""
    if any(value is None for value, _, _ in checks):
        return None
    return all(value < bound if op == "<" else value <= bound for value, op, bound in checks)


def big_list_rows(results, fmt, ratio, prefix=""):
    """The big lists' rows and the renames' of one engine, whose keys carry
    its prefix."""
    def m(key):
        return results.median(prefix + key)

    def r(a, b):
        return ratio(prefix + a, prefix + b)

    rows = [
        ("5,000 renames in the watched home, all links followed (ms)", m("renames"),
         m("renames ping"), "-", None, "< 2000 ms", met((m("renames"), "<", 2000))),
        ("5,000 renames, the program killed half-way: ms from the next start until no link is "
         "on a dead path", m("renames kill"), None, "-", None, "none left dead",
         met((m("renames kill"), "<", 60000))),
        ("opening log, %dk rows: every row in (first page %s ms)" % (
            LOG_ROWS // 1000, fmt(m("log first"))), m("log"), m("log ping"),
         "full read %s" % fmt(m("log floor")), r("log", "log floor"),
         "<= 2x, first page < 300 ms",
         met((r("log", "log floor"), "<=", 2), (m("log first"), "<", 300))),
        ("basis list, %dk rows: every row in (first page %s ms)" % (
            BASIS_ROWS // 1000, fmt(m("basis first"))), m("basis"), m("basis ping"),
         "full read %s" % fmt(m("basis floor")), r("basis", "basis floor"), "<= 2x",
         met((r("basis", "basis floor"), "<=", 2))),
        ("export %dk links (ms to the workbook saved)" % (EXPORT_LINKS // 1000), m("export"),
         m("export ping"), "libxlsxwriter %s" % fmt(m("export floor")),
         r("export", "export floor"), "<= 2x", met((r("export", "export floor"), "<=", 2))),
    ]
    with_lists, without = m("preload start preload"), m("preload start empty")
    preload = m("preload difference")
    reads = m("preload floor")
    share = None if preload is None or not reads else preload / reads
    rows.append(("value-list preload, %d lists x %d (start-up %s, %s without; median of the pairs' differences)" % (
        PRELOAD_LISTS + (fmt(with_lists), fmt(without))), preload, None,
        "reads alone %s" % fmt(reads), share, "<= 1.5x the reads", met((share, "<=", 1.5))))
    return rows


ROADS.update(BIG_LIST_ROADS)


# ---- Lists that fill in slices: a folder of a million links, the search ----
# The search's first rows are the first paint wider than its text box's (the
# list spans the window); its last row in is the program's last busy moment,
# and the longest ping covers the whole fill.
SEARCH_FILL_PROBE = ["--busy", "--first-wider", "1000"]


def add_search_fill(results, name, r):
    results.add("search first " + name, r["paint_first"])
    results.add("search busy " + name, r["busy"])


def big_folder_home(build, homes, work):
    """The memory road's home (one folder of MEMORY_LINKS links), made here
    as make_memory_homes does when that road is not run."""
    if "memory" not in homes:
        engine = homes["engine"]
        if engine.name == "file":
            cache = os.path.dirname(os.path.dirname(homes["empty"]))
            homes["memory"] = make_home(build, os.path.join(cache, "memory"), MEMORY_LINKS,
                                        MEMORY_LINKS, 12)
        else:
            homes["memory"] = make_server_home(build, engine, work, "memory", MEMORY_LINKS,
                                               MEMORY_LINKS, 12)
    return homes["memory"]


def probe_big_folder(build, wid, pid, x, y):
    """probe_fill's timing of a click in the folder tree, whose row's paint
    (some 400 pixels wide) is no first page of the list beside it."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y)])
    settle(0.5)
    return probe(build, ["--window", str(wid), "--pid", str(pid), "--quiet", "1000", "--busy",
                         "--first-wider", "600"], ["xdotool", "click", "1"])


def round_big_folder(build, homes, work, results):
    """A click on the folder of a million links, after another folder: its
    first rows painted, its last row in and the longest ping meanwhile; the
    floor reads the same rows."""
    engine = homes["engine"]
    kept = big_folder_home(build, homes, work)
    home = fresh_copy(kept, work, "bigfolder")
    program = start_program(build, home_env(home))
    try:
        wid, x, y = shown_window(program)
        settle(2)
        pid = str(program.proc.pid)
        probe(build, ["--window", str(wid), "--pid", pid, "--busy"],
              click(x + SECOND_FOLDER[0], y + SECOND_FOLDER[1]))
        add_fill(results, "big folder", probe_big_folder(build, wid, pid, x + FIRST_FOLDER[0],
                                                         y + FIRST_FOLDER[1]))
    finally:
        program.end()
    results.add("big folder floor", engine.floor(build, kept, *engine.folder_sql()))


ROADS["bigfolder"] = round_big_folder
SERVER_ROADS += ("bigfolder",)


# ---- A folder of DELETE_LINKS links deleted; a 100k-link folder sorted ----
DELETE_LINKS = 10000
# Headers of the link list (client area, as FIRST_FOLDER): the date's and the name's.
DATE_HEADER = (820, 49)
NAME_HEADER = (528, 49)
# The program's boxes (the delete's question among them).
BOX_TITLE = "Tallybook"


def delete_home(build, homes, work):
    """A home whose first folder holds DELETE_LINKS of this computer's links
    among 200,000 in 1,000 folders, and a fresh copy of it for one round: a
    file copied, on the server a database copied from the kept one's."""
    engine = homes["engine"]
    if "delete" not in homes:
        if engine.name == "file":
            cache = os.path.dirname(os.path.dirname(homes["empty"]))
            homes["delete"] = make_home(build, os.path.join(cache, "delete"), DELETE_LINKS,
                                        200000, 1000)
        else:
            homes["delete"] = make_server_home(build, engine, work, "delete", DELETE_LINKS,
                                               200000, 1000)
    home = fresh_copy(homes["delete"], work, "delete")
    # New documents go to the first folder unless told otherwise, and that
    # folder cannot be deleted: they go to the next one here.
    set_setting(home, "AutoFolder", "2")
    if engine.name != "file":
        copy_server_database(engine, homes["delete"], home, "delete")
    return home


def round_delete_folder(build, homes, work, results):
    """The folder of DELETE_LINKS links selected in the tree, Delete pressed
    and the question answered with Enter: timed from Enter to the last paint
    and the program's rest, with the longest ping meanwhile."""
    engine = homes["engine"]
    home = delete_home(build, homes, work)
    env = home_env(home)
    program = start_program(build, env)
    r = None
    try:
        wid, x, y = shown_window(program)
        settle(2)
        pid = str(program.proc.pid)
        probe_fill(build, wid, pid, x + FIRST_FOLDER[0], y + FIRST_FOLDER[1])
        subprocess.run(["xdotool", "key", "Delete"])
        window_named(BOX_TITLE, env)
        settle(1)
        r = probe(build, ["--window", str(wid), "--pid", pid, "--quiet", "1000", "--busy"],
                  ["xdotool", "key", "Return"])
    finally:
        program.end()
    left = counter(build, engine, home, "SELECT Count(*) FROM T_LINKS WHERE FOLDER_ID=1")()
    if left:
        log("delete: the folder still holds %d links" % left)
    elif r:
        results.add("delete folder", r["busy"])
        results.add("delete folder ping", r["ping"])


ROADS["delete"] = round_delete_folder
SERVER_ROADS += ("delete",)


def header_sorts(build, home, results, key, show_folder, memory=False):
    """The program on home with its first folder shown (show_folder times the
    click), then that folder's DATE header clicked (the date sort) and its
    name header (the list control's own sort), each timed from the click to
    the last paint and the program's rest; with memory, PSS at rest after."""
    program = start_program(build, home_env(home))
    try:
        wid, x, y = shown_window(program)
        settle(2)
        pid = str(program.proc.pid)
        show_folder(build, wid, pid, x + FIRST_FOLDER[0], y + FIRST_FOLDER[1])
        for name, (hx, hy) in (("date", DATE_HEADER), ("name", NAME_HEADER)):
            r = probe_fill(build, wid, pid, x + hx, y + hy)
            if r:
                results.add(key + " " + name, r["busy"])
                results.add(key + " ping " + name, r["ping"])
        if memory:
            add_at_rest(results, key + " %s", program.proc.pid)
    finally:
        program.end()


def round_date_sort(build, homes, work, results):
    """The 100k-link folder shown and sorted by its two headers."""
    header_sorts(build, fresh_copy(homes["click"], work, "sort"), results, "sort", probe_fill)


ROADS["sort"] = round_date_sort
SERVER_ROADS += ("sort",)


def delete_sort_rows(results, engine, fmt):
    """The folder delete's row and the date sort's, on one engine."""
    def m(key):
        return results.median(engine.prefix + key)

    return [
        block_row("delete a folder of %s links (longest block ms; last paint and rest %s ms)" % (
            "{:,}".format(DELETE_LINKS), fmt(m("delete folder"))), m("delete folder ping")),
        ("sort a 100k-link folder by its DATE header (longest block ms; last paint and rest "
         "%s ms)" % fmt(m("sort date")), m("sort ping date"), m("sort ping date"),
         "by name %s ms (block %s)" % (fmt(m("sort name")), fmt(m("sort ping name"))), None,
         "no block > 300 ms", met((m("sort ping date"), "<", 300))),
    ]


def paged_rows(results, engine, fmt, ratio):
    """The rows of the lists that fill in slices, on one engine."""
    def m(key):
        return results.median(engine.prefix + key)

    floor = "libsqlite3" if engine.name == "file" else "libpq"
    rows = [("click a 1M-link folder (longest block ms; first rows %s ms, last row in %s ms)" % (
        fmt(m("big folder first")), fmt(m("big folder"))), m("big folder ping"),
        m("big folder ping"), "%s %s" % (floor, fmt(m("big folder floor"))),
        ratio(engine.prefix + "big folder", engine.prefix + "big folder floor"),
        "no block > 300 ms", met((m("big folder ping"), "<", 300)))]
    for name, text in SEARCHES:
        first, ping = m("search first " + name), m("search ping " + name)
        rows.append(("search 1M links for \"%s\" (%s): first rows painted (ms; last row in %s "
                     "ms)" % (text, name, fmt(m("search busy " + name))), first, ping,
                     "%s %s" % (floor, fmt(m("search floor " + name))),
                     ratio(engine.prefix + "search first " + name,
                           engine.prefix + "search floor " + name),
                     "first rows < 100 ms, no block > 100 ms",
                     met((first, "<", 100), (ping, "<", 100))))
    if engine.name == "server":
        far = engine.prefix + FAR_PREFIX
        for name, text in FAR_SEARCHES:
            first, ping = (results.median(far + key + name)
                           for key in ("search first ", "search ping "))
            rows.append(("search 1M links for \"%s\" (%s), server %d ms away: first rows painted "
                         "(ms; last row in %s ms)" % (
                             text, name, FAR_DELAY_MS, fmt(results.median(far + "search busy " +
                                                                           name))),
                         first, ping, "-", None, "first rows < 100 ms, no block > 100 ms",
                         met((first, "<", 100), (ping, "<", 100))))
    return rows


def last_paint_goal(name, value):
    """A search's goal to its last paint: a text matching 111,112 links (or
    117,885) is read for longer than that by its floor alone, so its goal is on its first
    rows and longest block (the paged rows)."""
    if name in ("111k", "118k"):
        return "- (see its first rows)", None
    return "< 100 ms", met((value, "<", 100))


def road_rows(results, engine, fmt, ratio):
    """The rows of the roads that run on either engine; the server's keys
    carry its prefix."""
    def m(key):
        return results.median(engine.prefix + key)

    def r(a, b):
        return ratio(engine.prefix + a, engine.prefix + b)

    qt = engine.name == "file"
    floor = "libsqlite3" if qt else "libpq"
    rows = [
        ("click a 100k-link folder (ms to last paint)", m("click"), m("click ping"),
         "%s %s" % (floor, fmt(m("click floor sql"))) +
         (" / Qt %s" % fmt(m("click floor qt")) if qt else ""),
         r("click", "click floor sql"), "< 300 ms and <= 2x",
         met((m("click"), "<", 300), (r("click", "click floor sql"), "<=", 2))),
        ("after that click (CPU ms after the paint)", m("after click cpu"),
         m("after click ping"), "-", None, "<= 1000 ms", met((m("after click cpu"), "<=", 1000))),
        ("open a link's card (ms from the second click to last paint)", m("card"), m("card ping"),
         ("Qt dialog %s" if qt else "libpq %s") % fmt(m("card floor")), r("card", "card floor"),
         "< 100 ms", met((m("card"), "<", 100))),
    ]
    for name, text in SEARCHES:
        key = "search " + name
        rows.append(("search 1M links for \"%s\" in names and notes (%s; ms from Find to last "
                     "paint)" % (text, name), m(key), m("search ping " + name),
                     "%s %s" % ("libsqlite3, trigram index" if qt else "libpq",
                                fmt(m("search floor " + name))),
                     r(key, "search floor " + name), *last_paint_goal(name, m(key))))
    rows += [
        ("start-up, 1M links (ms to answering, painted; ratio to the empty start)",
         m("startup million"), m("startup ping million"), "empty %s / %s %s" % (
             fmt(m("startup empty")), "Qt tree" if qt else "libpq tree",
             fmt(m("startup floor"))),
         r("startup million", "startup empty"), "<= 1.5x empty",
         met((r("startup million", "startup empty"), "<=", 1.5))),
        ("start-up, 1M links: CPU ms after the paint", m("startup after million"), None, "-",
         None, "-", None),
        ("atomic save of one unlinked file in the watched tree, 1M links (longest ping ms, "
         "%d saves)" % SAVES, m("atomic save ping"), m("atomic save ping"), "-", None, "< 50 ms",
         met((m("atomic save ping"), "<", 50))),
        # Memory at rest: proportional (shared pages split), resident beside.
        ("memory, 100k-link folder shown (PSS MB)", m("click pss"), None,
         "RSS %s" % fmt(m("click rss")), None, "-", None),
        ("memory, idle after start-up with 1M links, no folder open (PSS MB)",
         m("startup pss million"), None, "RSS %s / empty PSS %s" % (
             fmt(m("startup rss million")), fmt(m("startup pss empty"))), None, "< 150 MB",
         met((m("startup pss million"), "<", 150))),
    ]
    return rows


# ---- Files pasted into a folder of links; the start with a million of the
# user's own files ----

PASTE_FILES = 1000
PASTE_AGAIN_FILES = 12000


def paste_files(folder, name, count):
    """count empty files in a folder: their paths. Names without blanks or
    digits after one: no search of another road finds their links."""
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, "%s-%05d.txt" % (name, i)) for i in range(count)]
    for path in paths:
        if not os.path.exists(path):
            open(path, "w").close()
    return paths


def hold_clipboard(build, paths, env):
    """The files on the X clipboard as a file manager copies them, held
    until the holder is ended."""
    holder = subprocess.Popen([build.clipboard] + paths, stdout=subprocess.PIPE, text=True,
                              env=env)
    if not holder.stdout.readline().startswith("holding"):
        holder.kill()
        sys.exit("the clipboard holder did not start")
    return holder


# The links outside the first folder: the files are pasted into the tree's
# second.
PASTED_SQL = "SELECT Count(*) FROM T_LINKS WHERE FOLDER_ID<>1"


def round_paste(build, homes, work, results):
    """Files copied in a file manager and pasted with Ctrl+V into the tree's
    second folder, shown: PASTE_FILES files, then PASTE_AGAIN_FILES others
    twice over, the second time into the folder that holds their links
    already. Each timed from the key to the program's rest, with the
    longest ping meanwhile; the links are counted after each."""
    engine = homes["engine"]
    home = delete_home(build, homes, work)
    env = home_env(home)
    count = counter(build, engine, home, PASTED_SQL)
    # The user's own files, in the watched home, there before the start.
    folder = os.path.join(env["HOME"], "pasted")
    batches = (("paste", paste_files(folder, "paste", PASTE_FILES), ("",)),
               ("paste 12k", paste_files(folder, "again", PASTE_AGAIN_FILES),
                (" first", " again")))
    program = start_program(build, env)
    try:
        wid, x, y = shown_window(program)
        settle(2)
        pid = str(program.proc.pid)
        probe_fill(build, wid, pid, x + SECOND_FOLDER[0], y + SECOND_FOLDER[1])
        for name, files, times in batches:
            holder = hold_clipboard(build, files, env)
            try:
                for time_name in times:
                    before = count()
                    r = probe(build, ["--window", str(wid), "--pid", pid, "--quiet", "1000",
                                      "--busy", "--timeout", "600"], ["xdotool", "key", "ctrl+v"])
                    added = count() - before
                    if added != len(files):
                        log("%s%s: %d links added of %d files" % (name, time_name, added,
                                                                 len(files)))
                    elif r:
                        results.add(name + time_name, r["busy"])
                        results.add(name + time_name + " ping", r["ping"])
            finally:
                holder.terminate()
                holder.wait()
    finally:
        program.end()


ROADS["paste"] = round_paste
SERVER_ROADS += ("paste",)


def round_start_files(build, homes, work, results):
    """A start with FILES_LINKS of the user's own links whose files exist
    (the memory road's home of them), the watcher walking the home: the
    program's CPU from its start until it is at rest, the window's thread's
    share of it, and the window's longest unanswered ping from its show until
    then. The first start takes every file's identity; the second reads them
    back. The pings cost the window a little CPU: at rest is three seconds
    of less than a tenth of a CPU."""
    if "memory_files" not in homes:
        make_files_home(build, os.path.dirname(os.path.dirname(homes["empty"])),
                        ["memory_files"], homes)
    home = fresh_copy(homes["memory_files"], work, "start-files")
    for start in ("first", "second"):
        program = start_program(build, home_env(home))
        try:
            wid, _, _ = shown_window(program)
            stop = os.path.join(work, "stop-ping")
            ping = subprocess.Popen([build.ping, str(wid), stop, "900", "2"],
                                    stdout=subprocess.PIPE, text=True)
            pid = program.proc.pid
            wait_still(pid, timeout=600, under_ms=100)
            open(stop, "w").close()
            out = ping.communicate()[0].strip().splitlines()[-1:]
            os.remove(stop)
            results.add("start files cpu " + start, cpu_ms(pid))
            results.add("start files window cpu " + start, cpu_ms(pid, pid))
            if out and "longest" in out[0]:
                results.add("start files ping " + start, float(out[0].split()[-2]))
        finally:
            program.end()


ROADS["start_files"] = round_start_files


def intake_rows(results, engine, fmt):
    """The paste's rows, the renames' longest block and, on the file, the
    start with a million own files."""
    def m(key):
        return results.median(engine.prefix + key)

    paste_first, paste_again = m("paste 12k first"), m("paste 12k again")
    again_ratio = None if not paste_first or paste_again is None else paste_again / paste_first
    rows = [
        block_row("paste %s files into a shown folder (longest block ms; to rest %s ms)" % (
            "{:,}".format(PASTE_FILES), fmt(m("paste"))), m("paste ping")),
        ("paste %s files a second time into the folder holding them (ms to rest; first time "
         "%s ms, longest blocks %s / %s ms)" % (
             "{:,}".format(PASTE_AGAIN_FILES), fmt(m("paste 12k first")),
             fmt(m("paste 12k first ping")), fmt(m("paste 12k again ping"))),
         paste_again, m("paste 12k again ping"), "first paste %s" % fmt(paste_first),
         again_ratio, "about the first's (<= 1.5x), no block > 300 ms",
         met((again_ratio, "<=", 1.5), (m("paste 12k first ping"), "<", 300),
             (m("paste 12k again ping"), "<", 300))),
        block_row("5,000 renames in the watched home: longest block (ms; all followed in %s ms)"
                  % fmt(m("renames")), m("renames ping")),
    ]
    if engine.name == "file":
        first, second = m("start files cpu first"), m("start files cpu second")
        block = max([v for v in (m("start files ping first"), m("start files ping second"))
                     if v is not None], default=None)
        rows.append(("start-up with 1M own links whose files exist: CPU ms until at rest "
                     "(first start; second %s; the window's thread %s / %s), longest block "
                     "after the show" % (fmt(second), fmt(m("start files window cpu first")),
                                         fmt(m("start files window cpu second"))),
                     first, block, "-", None, "measured; no block > 300 ms",
                     met((block, "<", 300))))
    return rows


def report(results, engines, load_start, cpus, rounds):
    def fmt(v):
        return "-" if v is None else "%.0f" % v

    def ratio(a, b):
        a, b = results.median(a), results.median(b)
        return None if a is None or not b else a / b

    table = [("file",) + row for row in road_rows(results, FileEngine, fmt, ratio)]
    table += [("file",) + row for row in paged_rows(results, FileEngine, fmt, ratio)]
    table += [("file",) + row for row in delete_sort_rows(results, FileEngine, fmt)]
    table += [("file",) + row for row in big_list_rows(results, fmt, ratio)]
    table += [("file",) + row for row in memory_rows(results, FileEngine, fmt)]
    table += [("file",) + row for row in files_memory_rows(results, fmt)]
    table += [("file",) + row for row in million_rows(results, FileEngine, fmt)]
    table += [("file",) + row for row in intake_rows(results, FileEngine, fmt)]
    if "server" in engines:
        table += [("server",) + row for row in road_rows(results, ServerEngine, fmt, ratio)]
        table += [("server",) + row for row in paged_rows(results, ServerEngine, fmt, ratio)]
        table += [("server",) + row for row in delete_sort_rows(results, ServerEngine, fmt)]
        table += [("server",) + row for row in big_list_rows(results, fmt, ratio,
                                                              ServerEngine.prefix)]
        table += [("server",) + row for row in far_rows(results, fmt, ratio)]
        table += [("server",) + row for row in memory_rows(results, ServerEngine, fmt)]
        table += [("server",) + row for row in million_rows(results, ServerEngine, fmt)]
        table += [("server",) + row for row in intake_rows(results, ServerEngine, fmt)]
    server = ""
    if "server" in engines:
        server = "; the PostgreSQL server and the far road's proxy on CPUs %s" % os.environ[
            "ROAD_PG_CPUS"] if os.environ.get("ROAD_PG_CPUS") else \
            "; the PostgreSQL server where it was started (not pinned by the bench)"
    print("\nroad bench: medians of %d rounds; engines %s; bench, program and floors on CPUs "
          "%s%s; load average %s at the start, %s at the end" % (
              rounds, ",".join(engines),
              cpus, server, load_start, loadavg()))
    print("| road | engine | program | longest ping | floor | ratio | goal | met |")
    print("|---|---|---|---|---|---|---|---|")
    for engine, name, value, ping, floor, r, goal, ok in table:
        print("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
            name, engine, fmt(value), fmt(ping), floor, "-" if r is None else "%.2f" % r, goal,
            "-" if ok is None else "yes" if ok else "NO"))


def loadavg():
    return " ".join("%.1f" % v for v in os.getloadavg())


def engines_asked(asked):
    """The engines to run: both when a server is there (run.sh starts one),
    the file alone otherwise, with a note."""
    server = bool(os.environ.get("TALLYBOOK_PG_HOST"))
    if asked is None:
        if not server:
            log("note: no PostgreSQL server (TALLYBOOK_PG_HOST unset, or no initdb for "
                "run.sh to start one): the roads run on the file only")
        return ["file", "server"] if server else ["file"]
    engines = asked.split(",")
    for e in engines:
        if e not in ("file", "server"):
            sys.exit("unknown engine %s: --engine takes file, server or both" % e)
    if "server" in engines and not server:
        sys.exit("--engine server needs a PostgreSQL server: TALLYBOOK_PG_HOST is not set")
    return engines


def main():
    parser = argparse.ArgumentParser(
        description="The road bench. The program's half and the floor's half of each round "
        "run on the same CPUs (ROAD_CPUS in run.sh), one after the other: a ratio means "
        "something only when both saw the same machine, and the rounds interleave them so "
        "that a change of load falls on both. The private PostgreSQL server run.sh starts, "
        "and the far road's proxy, run on CPUs of their own (ROAD_SERVER_CPUS).")
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--roads", default=",".join(ROADS),
                        help="roads to run (%s); on the server: %s" % (
                            ",".join(ROADS), ",".join(SERVER_ROADS)))
    parser.add_argument("--engine", help="file, server or file,server (the default when a "
                        "PostgreSQL server is there)")
    parser.add_argument("--program", help="another build folder whose program is timed "
                        "(an older one, for figures before a change)")
    parser.add_argument("--cache", help="where generated homes are kept between runs")
    args = parser.parse_args()
    engines = engines_asked(args.engine)
    program = args.program or args.build
    build = argparse.Namespace(
        program=os.path.join(program, "app", "tallybook"),
        extension=os.path.join(program, "app", "tallybook-sqlite.so"),
        probe=os.path.join(args.build, "bench", "road", "road_probe"),
        floor=os.path.join(args.build, "bench", "road", "road_floor"),
        ping=os.path.join(args.build, "tests", "program", "tallybook_window_ping"),
        clipboard=os.path.join(args.build, "tests", "program", "tallybook_clipboard_holder"),
        sql=os.path.join(args.build, "bench", "road", "road_sql"))
    for f in (build.program, build.extension, build.probe, build.floor, build.ping, build.sql,
              build.clipboard):
        if not os.path.exists(f):
            sys.exit("missing %s: build tallybook tallybook_sqlite_extension road_probe "
                     "road_floor road_sql tallybook_window_ping tallybook_clipboard_holder" % f)
    cache = os.path.realpath(args.cache or os.path.join(args.build, "road-homes"))
    work = tempfile.mkdtemp(prefix="road-")
    session = Session(work)
    try:
        roads = args.roads.split(",")
        for road in roads:
            if road not in ROADS:
                sys.exit("unknown road %s" % road)
        homes = {"engine": FileEngine(),
                 "empty": make_home(build, os.path.join(cache, "empty"), 0, 0, 0)}
        log("generating the homes (kept in %s)" % cache)
        homes["click"] = make_home(build, os.path.join(cache, "click"), 100000, 200000, 10000)
        make_big_list_homes(build, cache, roads, homes)
        if {"startup", "search", "atomic_save"} & set(roads):
            homes["million"] = make_home(build, os.path.join(cache, "million"), 100000, 1000000,
                                         10000)
        by_engine = {"file": (homes, Results())}
        results = by_engine["file"][1]
        server_roads = [r for r in roads if r in SERVER_ROADS]
        if "server" in engines and server_roads:
            server = ServerEngine()
            log("generating the server's databases (for this run only)")
            million = make_server_home(build, server, work, "million", 100000, 1000000, 10000)
            server_homes = {"engine": server, "click": million, "million": million,
                            "empty": make_server_home(build, server, work, "empty", 0, 0, 0)}
            make_server_homes(build, server, work, roads, server_homes, homes)
            by_engine["server"] = (server_homes, Prefixed(results, server.prefix))
        make_memory_homes(build, cache, work, roads, by_engine)
        # The million-link folder whose files exist links make_files_home's files.
        make_files_home(build, cache, roads + ["memory_files"] * ("files_shown" in roads), homes)
        for engine_homes, _ in by_engine.values():
            engine_homes["cache"] = cache
        load_start = loadavg()
        for n in range(args.rounds):
            log("round %d of %d" % (n + 1, args.rounds))
            for engine in engines:
                engine_homes, engine_results = by_engine.get(engine, (None, None))
                for road in roads:
                    if engine_homes is None or (engine != "file" and road not in SERVER_ROADS):
                        continue
                    log("  %s (%s)" % (road, engine))
                    session.ensure_wm()
                    ROADS[road](build, engine_homes, work, engine_results)
        report(results, engines, load_start,
               ",".join(str(c) for c in sorted(os.sched_getaffinity(0))), args.rounds)
    finally:
        session.close()
        if not os.environ.get("ROAD_KEEP"):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
