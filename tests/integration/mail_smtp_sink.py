"""A real SMTP server (aiosmtpd) on a free loopback port, for the mail tests.

Usage: mail_smtp_sink.py OUTDIR
Prints the port on the first line of stdout, then stores every message it accepts as
OUTDIR/NNNN.eml (the data as received, transparency dots removed) with OUTDIR/NNNN.json
(envelope sender and recipients). Runs until it is terminated.
"""
import asyncio
import json
import os
import signal
import sys

from aiosmtpd.smtp import SMTP


class Store:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        name = os.path.join(self.outdir, "%04d" % self.count)
        self.count += 1
        with open(name + ".json.tmp", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos}, f)
        with open(name + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(name + ".json.tmp", name + ".json")
        os.rename(name + ".eml.tmp", name + ".eml")
        return "250 Message accepted for delivery"


def serve(make_protocol, ssl_context=None):
    """Listens on a free loopback port, prints it, and serves until SIGTERM."""
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(make_protocol, "127.0.0.1", 0, ssl=ssl_context))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.run_forever()
    server.close()


def main():
    store = Store(sys.argv[1])
    serve(lambda: SMTP(store, hostname="sink.test"))


if __name__ == "__main__":
    main()
