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
--refuse-rcpt answers every RCPT TO with 550. --raw-only keeps raw.eml and the envelope alone, for
benchmarks that time the client rather than the decoding here.
"""

import argparse
import asyncio
import email
import email.header
import email.policy
import os
import signal
import sys
import threading

from aiosmtpd.smtp import SMTP


class Handler:
    def __init__(self, folder, refuse_rcpt, raw_only):
        self.folder = folder
        self.refuse_rcpt = refuse_rcpt
        self.raw_only = raw_only
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse_rcpt:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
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
            elif part.get_content_type() == "text/plain":
                with open(os.path.join(work, "body.txt"), "ab") as f:
                    f.write(payload)
        os.rename(work, final)
        return "250 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--refuse-rcpt", action="store_true")
    parser.add_argument("--raw-only", action="store_true")
    args = parser.parse_args()

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler(args.dir, args.refuse_rcpt, args.raw_only)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler, hostname="localhost"), "127.0.0.1", 0))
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


if __name__ == "__main__":
    main()
