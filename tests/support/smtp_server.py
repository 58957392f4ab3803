#!/usr/bin/env python3
"""An SMTP server for the tests, on 127.0.0.1 only (aiosmtpd, Debian's python3-aiosmtpd).

It binds a free port and prints that port number as its first line on standard output. It ends when its
standard input closes or on SIGTERM.

Every message it accepts is decoded with the standard library's e-mail parser and written to the folder
given by --dir as msg-N/ (N from 1, the folder renamed into place only once complete):
    envelope-from.txt, envelope-to.txt (one address a line)
    subject.txt, to.txt, from.txt, date.txt   the decoded header values (UTF-8)
    raw.eml         the message as received
    body.txt        the decoded bytes of the text part
    files/NAME      the decoded bytes of each attachment
    files.txt       the attachments in the message's order, a line each: NAME TAB content type TAB
                    transfer encoding
--refuse-rcpt answers every RCPT TO with 550. --raw-only keeps raw.eml and the envelope alone, for
benchmarks that time the client rather than the decoding here.

Hostile servers:
--stall ehlo|rcpt|dot never answers that command (dot: the end of the message data, after 354 was
    given): it writes the file "stalled" in --dir, then holds the connection for --hold seconds (default
    30). A client that hangs up meanwhile leaves the file "hung-up"; one that outlasts the hold, "held-out"
    (and the connection is closed).
--offer-auth offers AUTH PLAIN LOGIN on the plain connection (never STARTTLS) and accepts any login; each
    login received is appended to the file "logins" as "MECHANISM user password" lines.
--starttls CERT KEY offers STARTTLS with that certificate (PEM files) and insists on it before MAIL.
--require-login USER:PASSWORD (with --starttls) offers AUTH PLAIN LOGIN once encrypted and refuses mail
    without that login; each login received is recorded in "logins" as for --offer-auth.
--banner-bytes N greets with N bytes of banner and then nothing more: one line of N bytes without an end,
    or with --banner-line L, "220-" continuation lines of L bytes each (no SMTP dialogue at all).
Unless --raw-only, every byte a client sends is appended to the file "received", so a test can tell what
went over the wire, also what the server refused.
"""

import argparse
import asyncio
import email
import email.header
import email.policy
import logging
import os
import signal
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, folder, refuse_rcpt, raw_only, stall, hold):
        self.folder = folder
        self.refuse_rcpt = refuse_rcpt
        self.raw_only = raw_only
        self.stall = stall
        self.hold = hold
        self.count = 0

    def mark(self, name):
        with open(os.path.join(self.folder, name), "w"):
            pass

    async def hold_answer(self, server, stage):
        """Gives no answer while the client waits; True when the hold ended with the client still there."""
        if self.stall != stage:
            return False
        self.mark("stalled")
        try:
            await asyncio.sleep(self.hold)
        except asyncio.CancelledError:  # aiosmtpd cancels the command when the client hangs up
            self.mark("hung-up")
            raise
        self.mark("held-out")
        server.transport.close()
        return True

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        await self.hold_answer(server, "ehlo")
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if await self.hold_answer(server, "rcpt"):
            return "421 Closing"
        if self.refuse_rcpt:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if await self.hold_answer(server, "dot"):
            return "421 Closing"
        self.count += 1
        final = os.path.join(self.folder, "msg-%d" % self.count)
        work = final + ".part"
        os.makedirs(os.path.join(work, "files"))
        raw = envelope.original_content or envelope.content
        with open(os.path.join(work, "raw.eml"), "wb") as f:
            f.write(raw)
        texts = {"envelope-from": envelope.mail_from, "envelope-to": "\n".join(envelope.rcpt_tos)}
        if self.raw_only:
            for name in ("subject", "to", "from", "date"):
                texts[name] = ""
            message = email.message_from_bytes(b"")
        else:
            message = email.message_from_bytes(raw, policy=email.policy.default)
        for name in ("Subject", "To", "From", "Date"):
            texts.setdefault(name.lower(), str(message.get(name, "")))
        for name, text in texts.items():
            with open(os.path.join(work, name + ".txt"), "w", encoding="utf-8") as f:
                f.write(text)
        for part in message.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            name = part.get_filename()
            if name:
                with open(os.path.join(work, "files", os.path.basename(name)), "wb") as f:
                    f.write(payload)
                with open(os.path.join(work, "files.txt"), "a", encoding="utf-8") as f:
                    f.write("%s\t%s\t%s\n" % (name, part.get_content_type(),
                                               str(part.get("Content-Transfer-Encoding", ""))))
            elif part.get_content_type() == "text/plain":
                with open(os.path.join(work, "body.txt"), "ab") as f:
                    f.write(payload)
        os.rename(work, final)
        return "250 Message accepted"


class RecordingSMTP(SMTP):
    def __init__(self, handler, record, **options):
        super().__init__(handler, **options)
        self.record = record

    def data_received(self, data):
        if self.record:
            with open(self.record, "ab") as f:
                f.write(data)
        super().data_received(data)


def login_recorder(folder, expected=None):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            login = auth_data.login.decode("utf-8", "replace")
            password = auth_data.password.decode("utf-8", "replace")
            with open(os.path.join(folder, "logins"), "a", encoding="utf-8") as f:
                f.write("%s %s %s\n" % (mechanism, login, password))
            if expected is not None:
                return AuthResult(success="%s:%s" % (login, password) == expected)
        return AuthResult(success=expected is None)
    return authenticate


async def greet_endlessly(reader, writer, size, line):
    """A greeting of `size` bytes that never comes to its last line."""
    sent = 0
    try:
        while sent < size:
            if line > 0:
                chunk = b"220-" + b"x" * max(line - 6, 0) + b"\r\n"
            else:
                chunk = (b"220 " if sent == 0 else b"") + b"x" * 65536
            writer.write(chunk)
            await writer.drain()
            sent += len(chunk)
        await reader.read()  # until the client hangs up
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--refuse-rcpt", action="store_true")
    parser.add_argument("--raw-only", action="store_true")
    parser.add_argument("--stall", choices=["ehlo", "rcpt", "dot"])
    parser.add_argument("--hold", type=float, default=30.0)
    parser.add_argument("--offer-auth", action="store_true")
    parser.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--require-login")
    parser.add_argument("--banner-bytes", type=int, default=0)
    parser.add_argument("--banner-line", type=int, default=0)
    args = parser.parse_args()
    # aiosmtpd notes its own deprecated login field on every login; that is not the test's business.
    logging.getLogger("mail.log").setLevel(logging.ERROR)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler(args.dir, args.refuse_rcpt, args.raw_only, args.stall, args.hold)
    options = {"hostname": "localhost"}
    if args.offer_auth:
        options.update(auth_require_tls=False, auth_required=False,
                       authenticator=login_recorder(args.dir))
    if args.starttls:
        import ssl
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.starttls[0], args.starttls[1])
        options.update(tls_context=context, require_starttls=True)
        if args.require_login:
            options.update(auth_require_tls=True, auth_required=True,
                           authenticator=login_recorder(args.dir, args.require_login))
    record = None if args.raw_only else os.path.join(args.dir, "received")
    if args.banner_bytes:
        server = loop.run_until_complete(asyncio.start_server(
            lambda r, w: greet_endlessly(r, w, args.banner_bytes, args.banner_line), "127.0.0.1", 0))
    else:
        server = loop.run_until_complete(
            loop.create_server(lambda: RecordingSMTP(handler, record, **options), "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("%d\n" % port)
    sys.stdout.flush()

    def watch_stdin():
        try:
            sys.stdin.buffer.read()
        finally:
            loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=watch_stdin, daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: loop.call_soon_threadsafe(loop.stop))
    loop.run_forever()
    # Every file is complete by now. Leave without the interpreter's shutdown, which aborts when the stdin
    # watcher is still inside its read.
    os._exit(0)


if __name__ == "__main__":
    main()
