"""A real SMTP server (aiosmtpd) with TLS and AUTH on a free loopback port.

Usage: mail_secure_sink.py OUTDIR MODE CERT KEY USER PASSWORD [--login-only]
MODE is "starttls" (STARTTLS offered and required before MAIL and AUTH), "implicit"
(TLS from the first byte, as on port 465) or "plain" (no TLS at all, AUTH offered over
plain text, so that a client that wrongly logs in there is seen). With --login-only the
server offers AUTH LOGIN and not PLAIN. Prints the port on the first line of stdout.
Messages are stored as mail_smtp_sink.py stores them; every AUTH command that arrives is
appended to OUTDIR/auth.log, so a test sees whether credentials were sent at all.
"""
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mail_smtp_sink import Store, serve  # noqa: E402


class RecordingSMTP(SMTP):
    """Notes every AUTH command before aiosmtpd handles it."""

    auth_log = None

    async def smtp_AUTH(self, arg):
        with open(self.auth_log, "a") as f:
            f.write(arg + "\n")
        return await super().smtp_AUTH(arg)


def main():
    # A refused handshake is what the tests provoke; aiosmtpd would print its traceback.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore", DeprecationWarning)
    outdir, mode, cert, key, user, password = sys.argv[1:7]
    login_only = "--login-only" in sys.argv[7:]
    RecordingSMTP.auth_log = os.path.join(outdir, "auth.log")

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == user.encode() and auth_data.password == password.encode()
        # handled=False: aiosmtpd itself answers a refusal with its 535.
        return AuthResult(success=ok, handled=False)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    options = dict(hostname="secure.test", authenticator=authenticate,
                   auth_exclude_mechanism=["PLAIN"] if login_only else None)
    if mode == "starttls":
        options.update(tls_context=context, require_starttls=True, auth_required=True,
                       auth_require_tls=True)
    else:  # the transport is TLS itself, or there is none: aiosmtpd cannot tell either
        options.update(auth_required=False, auth_require_tls=False)
    store = Store(outdir)
    serve(lambda: RecordingSMTP(store, **options),
          ssl_context=context if mode == "implicit" else None)

if __name__ == "__main__":
    main()
