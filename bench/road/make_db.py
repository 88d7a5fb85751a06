#!/usr/bin/python3
"""Fills a database the program made with a generated home: a tree of
folders, one big folder of links first, and links spread over the others.
Arguments: database, the program's SQLite extension, links in the big
folder, links in all, folders in all."""
import random
import socket
import sqlite3
import sys

db, extension, big, total, folders = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:6])
cn = sqlite3.connect(db)
cn.enable_load_extension(True)
cn.load_extension(extension)
rng = random.Random(7)
machine = socket.gethostname()
words = ("budget minutes invoice report letter contract offer scan photo plan memo notes "
         "Übersicht résumé заметки 会议 draft final copy").split()
cn.execute("BEGIN")
# The big folder first and on top; the others under ten roots, shut.
rows = [(1, None, "A big folder")] + [(i, None, "Area %d" % i) for i in range(2, 12)]
rows += [(i, 2 + i % 10, "Folder %05d" % i) for i in range(12, folders + 1)]
cn.executemany("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) VALUES (?, ?, ?)", rows)


def links():
    for i in range(1, total + 1):
        folder = 1 if i <= big else rng.randint(2, folders)
        name = "%s %s %d" % (rng.choice(words), rng.choice(words), i)
        ext = rng.choice(("pdf", "odt", "txt", "xlsx", "jpg"))
        note = "note %s %d" % (rng.choice(words), i) if i % 3 == 0 else None
        yield (i, folder, i, name, "/home/user/docs/%d/%s.%s" % (i % 500, name, ext),
               "2024-%02d-%02d 10:00:00" % (1 + i % 12, 1 + i % 28), machine, note)


cn.executemany("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH, DATE_OPEN, MACHINE, "
               "NOTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", links())
cn.commit()
