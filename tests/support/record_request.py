#!/usr/bin/python3
# A CGI script for tests: records each request (method, address, headers, body) as one
# JSON line in $RECORD_DIR/requests.jsonl, then answers with the reply that the test put
# down for that address in $RECORD_DIR/replies.json: {"/path": [{"status": 200,
# "body": "...", "delay": 0.0}, ...]}, the n-th request getting the n-th reply and later
# ones the last. An address without replies gets an empty 200.
import fcntl
import json
import os
import sys
import time

folder = os.environ["RECORD_DIR"]
length = int(os.environ.get("CONTENT_LENGTH") or 0)
body = sys.stdin.buffer.read(length) if length > 0 else b""
uri = os.environ.get("REQUEST_URI", "")
headers = {}
for name, value in os.environ.items():
    if name.startswith("HTTP_"):
        headers["-".join(part.capitalize() for part in name[5:].split("_"))] = value
for name, header in (("CONTENT_TYPE", "Content-Type"), ("CONTENT_LENGTH", "Content-Length")):
    if name in os.environ:
        headers[header] = os.environ[name]

with open(os.path.join(folder, "lock"), "w") as lock:
    fcntl.flock(lock, fcntl.LOCK_EX)
    log = os.path.join(folder, "requests.jsonl")
    earlier = 0
    if os.path.exists(log):
        with open(log) as f:
            earlier = sum(1 for line in f if json.loads(line)["uri"] == uri)
    with open(log, "a") as f:
        f.write(json.dumps({"method": os.environ.get("REQUEST_METHOD", ""), "uri": uri,
                            "headers": headers, "body": body.decode("latin-1")}) + "\n")
    replies = {}
    path = os.path.join(folder, "replies.json")
    if os.path.exists(path):
        with open(path) as f:
            replies = json.load(f)
    listed = replies.get(uri) or [{}]
    reply = listed[min(earlier, len(listed) - 1)]

time.sleep(float(reply.get("delay", 0)))
status = int(reply.get("status", 200))
out = sys.stdout.buffer
out.write(b"Status: %d\r\nContent-Type: text/plain\r\n\r\n" % status)
out.write(reply.get("body", "").encode("latin-1"))
out.flush()
