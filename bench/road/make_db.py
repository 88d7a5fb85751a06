#!/usr/bin/python3
"""Fills a database the program made with a generated home: a tree of
folders, one big folder of links first, and links spread over the others.
Arguments: the database (a file, or server:HOST,PORT,USER,NAME for a
PostgreSQL database), the program's SQLite extension, links in the big
folder, links in all, folders in all."""
import csv
import random
import socket
import sqlite3
import subprocess
import sys

db, extension, big, total, folders = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:6])
rng = random.Random(7)
machine = socket.gethostname()
words = ("budget minutes invoice report letter contract offer scan photo plan memo notes "
         "Übersicht résumé заметки 会议 draft final copy").split()
# The big folder first and on top; the others under ten roots, shut.
folder_rows = [(1, None, "A big folder")] + [(i, None, "Area %d" % i) for i in range(2, 12)]
folder_rows += [(i, 2 + i % 10, "Folder %05d" % i) for i in range(12, folders + 1)]
FOLDER_COLUMNS = "FOLDER_ID, FATHER_ID, FOLDER_NAME"
LINK_COLUMNS = "LINK_ID, FOLDER_ID, [NO], NAME, PATH, DATE_OPEN, MACHINE, NOTE"


def links():
    for i in range(1, total + 1):
        folder = 1 if i <= big else rng.randint(2, folders)
        name = "%s %s %d" % (rng.choice(words), rng.choice(words), i)
        ext = rng.choice(("pdf", "odt", "txt", "xlsx", "jpg"))
        note = "note %s %d" % (rng.choice(words), i) if i % 3 == 0 else None
        yield (i, folder, i, name, "/home/user/docs/%d/%s.%s" % (i % 500, name, ext),
               "2024-%02d-%02d 10:00:00" % (1 + i % 12, 1 + i % 28), machine, note)


def fill_file():
    cn = sqlite3.connect(db)
    cn.enable_load_extension(True)
    cn.load_extension(extension)
    cn.execute("BEGIN")
    cn.executemany("INSERT INTO T_FOLDERS (%s) VALUES (?, ?, ?)" % FOLDER_COLUMNS, folder_rows)
    cn.executemany("INSERT INTO T_LINKS (%s) VALUES (?, ?, ?, ?, ?, ?, ?, ?)" % LINK_COLUMNS,
                   links())
    cn.commit()


def fill_server():
    """The same rows through COPY (an empty CSV field is NULL), then the
    links' identity moved past the keys written here."""
    host, port, user, name = db[len("server:"):].split(",")
    psql = ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", port, "-U", user, name]
    for table, columns, rows in (("t_folders", FOLDER_COLUMNS, folder_rows),
                                 ("t_links", LINK_COLUMNS.replace("[NO]", "no"), links())):
        copy = subprocess.Popen(psql + ["-c", "COPY %s (%s) FROM STDIN WITH (FORMAT csv)" % (
            table, columns)], stdin=subprocess.PIPE, text=True, encoding="utf-8")
        csv.writer(copy.stdin).writerows(rows)
        copy.stdin.close()
        if copy.wait() != 0:
            sys.exit("COPY into %s failed" % table)
    subprocess.run(psql + ["-c", "SELECT setval(pg_get_serial_sequence('t_links', 'link_id'), "
                           "(SELECT Max(link_id) FROM t_links))", "-c", "VACUUM ANALYZE"],
                   stdout=subprocess.DEVNULL, check=True)


fill_server() if db.startswith("server:") else fill_file()
