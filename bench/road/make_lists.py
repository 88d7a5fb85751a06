#!/usr/bin/python3
"""Adds the big lists of the log, basis and preload roads to a home the
program made: opening-log rows, a managed basis list with a text and a Combo
column (its value list of 1,000 entries), and link custom fields whose value
lists the start-up preloads.
Arguments: home, the program's SQLite extension, what to add, as
log=N basis=N lists=NxM (any of them)."""
import sqlite3
import sys

home, extension, *asked = sys.argv[1:]
what = dict(a.split("=") for a in asked)


def connect(path):
    cn = sqlite3.connect(path)
    cn.enable_load_extension(True)
    cn.load_extension(extension)
    return cn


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
    cn.execute(field, ("id", 1, 1, 2, 0, None, "id", None, None, None))
    cn.execute(field, ("name", 2, 1, 1, -1, 1, "Name", None, None, None))
    cn.execute(field, ("cat", 3, 2, 2, -1, 2, "Category",
                       "SELECT cat_id, cat_name FROM t_cat", "cat_id", "cat_name"))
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
