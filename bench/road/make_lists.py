#!/usr/bin/python3
"""Adds the big lists of the log, basis and preload roads to a home the
program made: opening-log rows, a managed basis list with a text and a Combo
column (its value list of 1,000 entries), and link custom fields whose value
lists the start-up preloads.
Arguments: home, the program's SQLite extension, what to add, as log=N
basis=N lists=NxM (any of them). For a home on a server database, the
database as server:HOST,PORT,USER,NAME before what to add: there the log is
a table of that database."""
import sqlite3
import subprocess
import sys

home, extension, *asked = sys.argv[1:]
server = asked.pop(0)[len("server:"):].split(",") if asked and asked[0].startswith(
    "server:") else None
what = dict(a.split("=") for a in asked)


def connect(path):
    cn = sqlite3.connect(path)
    cn.enable_load_extension(True)
    cn.load_extension(extension)
    return cn



# The big list's columns: field, order, control, type, shown in the list,
# column, caption, its value list's SELECT, value and description fields.
BASIS_FIELDS = (("id", 1, 1, 2, 0, None, "id", None, None, None),
                ("name", 2, 1, 1, -1, 1, "Name", None, None, None),
                ("cat", 3, 2, 2, -1, 2, "Category", "SELECT cat_id, cat_name FROM t_cat",
                 "cat_id", "cat_name"))


def literal(value):
    return "NULL" if value is None else str(value) if isinstance(value, int) else \
        "'%s'" % value.replace("'", "''")


def fill_server():
    """The same tables and definitions on the server, the rows made there."""
    host, port, user, name = server
    sql = []
    if "log" in what:
        sql.append("INSERT INTO t_log (log_id, link_id, name, date_id, sysuser, machine, path) "
                   "SELECT i, 0, 'doc' || i, make_timestamp(2023, 1 + i % 12, 1 + i % 28, i % 24, "
                   "i % 60, 0), 'ann', 'PC1', '/srv/docs/f' || i % 40 || '/doc' || i || '.odt' "
                   "FROM generate_series(1, {}) i".format(int(what["log"])))
    if "basis" in what:
        sql += ["CREATE TABLE t_big (id int NOT NULL PRIMARY KEY, name citext NULL, cat int NULL)",
                "CREATE TABLE t_cat (cat_id int NOT NULL PRIMARY KEY, cat_name citext NULL)",
                "INSERT INTO t_cat SELECT i, 'category ' || i FROM generate_series(1, 1000) i",
                "INSERT INTO t_big SELECT i, 'row ' || i, i %% 1000 + 1 FROM generate_series(1, %d) i"
                % int(what["basis"]),
                "INSERT INTO t_table_defs (\"table\", primarykeyfield, descriptionfield, "
                "table_description, incrementation, managed) VALUES ('t_big', 'id', 'name', 'big', "
                "2, 1)"]
        sql += ["INSERT INTO t_field_defs (\"table\", field, ordno, controltype, fieldtype, "
                "required, enabled, showinlist, columnno, columncaption, columnwidth, sql_select, "
                "valuefield, descrfield) VALUES ('t_big', %s, 1, 1, %s, 2000, %s)" % (
                    ", ".join(map(literal, row[:4])), ", ".join(map(literal, row[4:7])),
                    ", ".join(map(literal, row[7:]))) for row in BASIS_FIELDS]
    if "lists" in what:
        lists, entries = map(int, what["lists"].split("x"))
        for l in range(1, lists + 1):
            sql += ["CREATE TABLE t_list%d (id int NOT NULL, name citext NULL)" % l,
                    "INSERT INTO t_list%d SELECT i, 'Entry ' || i || ' of %d' FROM "
                    "generate_series(1, %d) i" % (l, l, entries),
                    "INSERT INTO t_field_defs (\"table\", field, ordno, controltype, fieldtype, "
                    "sql_select, valuefield, descrfield) VALUES ('T_LINKS', 'list%d', %d, 2, 2, "
                    "'SELECT id, name FROM t_list%d ORDER BY name', 'id', 'name')" % (l, 100 + l, l)]
    psql = ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", port, "-U", user, name]
    subprocess.run(psql + ["-1", "-c", ";\n".join(sql)], stdout=subprocess.DEVNULL, check=True)
    subprocess.run(psql + ["-c", "VACUUM ANALYZE"], stdout=subprocess.DEVNULL, check=True)


if server:
    fill_server()
    sys.exit(0)

if "log" in what:
    # One user's year, every row in it: the viewer lists them all.
    cn = connect(home + "/tallybook-log.db")
    cn.executemany(
        "INSERT INTO T_LOG (LOG_ID, LINK_ID, NAME, DATE_ID, SysUser, MACHINE, PATH) "
        "VALUES (?, 0, ?, ?, 'ann', 'PC1', ?)",
        ((i, "doc%d" % i, "2023-%02d-%02d %02d:%02d:00" % (1 + i % 12, 1 + i % 28, i % 24, i % 60),
          "/srv/docs/f%d/doc%d.odt" % (i % 40, i)) for i in range(1, int(what["log"]) + 1)))
    cn.commit()

cn = connect(home + "/tallybook.db")
if "basis" in what:
    n = int(what["basis"])
    cn.execute("CREATE TABLE t_big (id int NOT NULL PRIMARY KEY, name nvarchar(30) NULL, "
               "cat int NULL)")
    cn.execute("CREATE TABLE t_cat (cat_id int NOT NULL PRIMARY KEY, cat_name nvarchar(30) NULL)")
    cn.executemany("INSERT INTO t_cat VALUES (?, ?)",
                   ((i, "category %d" % i) for i in range(1, 1001)))
    cn.executemany("INSERT INTO t_big VALUES (?, ?, ?)",
                   ((i, "row %d" % i, i % 1000 + 1) for i in range(1, n + 1)))
    cn.execute("INSERT INTO t_table_defs ([TABLE], PrimaryKeyField, DescriptionField, "
               "table_description, Incrementation, managed) VALUES ('t_big', 'id', 'name', "
               "'big', 2, 1)")
    field = ("INSERT INTO t_field_defs ([TABLE], [FIELD], ORDNO, ControlType, fieldType, "
             "Required, Enabled, ShowInList, ColumnNo, ColumnCaption, ColumnWidth, sql_select, "
             "ValueField, DescrField) VALUES ('t_big', ?, ?, ?, ?, 1, 1, ?, ?, ?, 2000, ?, ?, ?)")
    cn.executemany(field, BASIS_FIELDS)
if "lists" in what:
    lists, entries = map(int, what["lists"].split("x"))
    for l in range(1, lists + 1):
        cn.execute("CREATE TABLE t_list%d (id INT NOT NULL, name nvarchar(50) NULL)" % l)
        cn.executemany("INSERT INTO t_list%d VALUES (?, ?)" % l,
                       ((i, "Entry %d of %d" % (i, l)) for i in range(1, entries + 1)))
        cn.execute("INSERT INTO t_field_defs ([TABLE], [FIELD], ORDNO, ControlType, fieldType, "
                   "sql_select, ValueField, DescrField) VALUES ('T_LINKS', ?, ?, 2, 2, ?, 'id', "
                   "'name')", ("list%d" % l, 100 + l, "SELECT id, name FROM t_list%d ORDER BY name"
                                                      % l))
cn.commit()
