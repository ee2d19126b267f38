#!/usr/bin/python3
"""A network status page fed by Velkaro's website update.

Velkaro posts the connected host's figures to this CGI script every few minutes (and at
once when it connects to another host). Each post is kept, one file per host, in
VELKARO_STATUS_DIR (default /var/lib/velkaro-status); a GET shows every host seen as one
table. Needs nothing but Python 3.
"""
import html
import json
import os
import re
import sys
import time
import urllib.parse

FOLDER = os.environ.get("VELKARO_STATUS_DIR", "/var/lib/velkaro-status")
COLUMNS = [
    ("HOST", "Host"), ("IP", "Address"), ("CPULOAD", "CPU %"), ("CPUPROCESS", "Processes"),
    ("CPUTHREAD", "Threads"), ("MEMUSED", "Memory MB"), ("MEMPAGEFILE", "Pagefile %"),
    ("DISKTOTAL", "Disk kB/s"), ("NETTOTAL", "Network kB/s"), ("UPTIME", "Up"),
    ("BOOT", "Booted"), ("AVERAGEVALUES", "Averages"), ("RECEIVED", "Updated"),
]


def store(body):
    fields = {k: v[0] for k, v in urllib.parse.parse_qs(body, keep_blank_values=True).items()}
    # Each host has one file, named by its address; anything odd in the name is dropped.
    name = re.sub(r"[^0-9A-Za-z.-]", "", fields.get("IP", "")) or "unknown"
    fields["RECEIVED"] = time.strftime("%Y-%m-%d %H:%M:%S")
    os.makedirs(FOLDER, exist_ok=True)
    temporary = os.path.join(FOLDER, "." + name + ".tmp")
    with open(temporary, "w") as f:
        json.dump(fields, f)
    os.replace(temporary, os.path.join(FOLDER, name + ".json"))


def hosts():
    found = []
    if os.path.isdir(FOLDER):
        for entry in sorted(os.listdir(FOLDER)):
            if entry.endswith(".json"):
                with open(os.path.join(FOLDER, entry)) as f:
                    found.append(json.load(f))
    for h in found:
        h["UPTIME"] = "%sd %sh %sm" % (h.get("UPDAYS", "?"), h.get("UPHOURS", "?"),
                                       h.get("UPMINUTES", "?"))
        h["BOOT"] = "%s %s" % (h.get("BOOTDATE", ""), h.get("BOOTTIME", ""))
    return found


def page():
    rows = "".join(
        "<tr>" + "".join("<td>%s</td>" % html.escape(h.get(key, "")) for key, _ in COLUMNS)
        + "</tr>\n" for h in hosts())
    head = "".join("<th>%s</th>" % html.escape(title) for _, title in COLUMNS)
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
            "<meta http-equiv=\"refresh\" content=\"60\"><title>Network status</title></head>"
            "<body><h1>Network status</h1>\n<table border=\"1\">\n<tr>%s</tr>\n%s</table>"
            "</body></html>\n" % (head, rows))


def main():
    out = sys.stdout
    if os.environ.get("REQUEST_METHOD") == "POST":
        length = int(os.environ.get("CONTENT_LENGTH") or 0)
        store(sys.stdin.buffer.read(length).decode("latin-1"))
        out.write("Content-Type: text/plain\r\n\r\nOK\n")
    else:
        out.write("Content-Type: text/html; charset=utf-8\r\n\r\n" + page())


main()
