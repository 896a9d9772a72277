"""A local SMTP server for the mail tests, on Debian's aiosmtpd.

Listens on a free loopback port, prints "PORT <n>" once it takes connections, and writes each
message it accepts into the folder given: N.eml (the bytes received), N.json (the envelope and
the message as Python's e-mail parser reads it: decoded headers, text part, attachments written
to N-<i>.bin). Options make it refuse chosen recipients, go silent at one step of the dialogue,
or take its time before accepting the data.

The steps at which it can go silent, in the order a client meets them: "greeting" (it never says
hello), "ehlo" (EHLO or HELO), "mail" (MAIL FROM), "rcpt" (RCPT TO), "data" (the DATA command
itself), "end" (the whole message taken, the final "." never answered) and "quit" (the message
accepted, QUIT never answered).
"""

import argparse
import asyncio
import email
import email.policy
import json
import os
import sys

from aiosmtpd.smtp import SMTP


STEPS = ["greeting", "ehlo", "mail", "rcpt", "data", "end", "quit"]


async def silence(stall, step):
    """Never returns when `step` is the one to go silent at (the process is ended by the test)."""
    if stall == step:
        await asyncio.sleep(3600)


class SilentSMTP(SMTP):
    """The greeting and the go-ahead for the data have no handler hooks: they are held here."""

    def __init__(self, handler, stall, **kwargs):
        super().__init__(handler, **kwargs)
        self.stall = stall

    async def push(self, status):
        if status.startswith("220 "):
            await silence(self.stall, "greeting")
        elif status.startswith("354"):
            await silence(self.stall, "data")
        await super().push(status)


class Handler:
    def __init__(self, folder, refuse, stall, delay):
        self.folder = folder
        self.refuse = {a.lower() for a in refuse}
        self.stall = stall
        self.delay = delay
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        await silence(self.stall, "ehlo")
        session.host_name = hostname
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        await silence(self.stall, "ehlo")
        session.host_name = hostname
        return "250 {}".format(server.hostname)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        await silence(self.stall, "mail")
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        await silence(self.stall, "quit")
        return "221 Bye"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        await silence(self.stall, "rcpt")
        if address.lower() in self.refuse:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        # A message the server goes silent on is not kept: the client never hears it was taken.
        await silence(self.stall, "end")
        if self.delay:
            await asyncio.sleep(self.delay)
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        raw = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        message = email.message_from_bytes(raw, policy=email.policy.default)
        text = message.get_body(preferencelist=("plain",))
        attachments = []
        for i, part in enumerate(message.iter_attachments(), start=1):
            name = "%s-%d.bin" % (base, i)
            with open(name, "wb") as f:
                f.write(part.get_payload(decode=True))
            attachments.append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "transfer_encoding": part.get("Content-Transfer-Encoding", ""),
                "file": name,
            })
        plain = email.message_from_bytes(raw)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(message.get("From", "")),
            "to": str(message.get("To", "")),
            "subject": str(message.get("Subject", "")),
            "raw_to": str(plain.get("To", "")),
            "raw_subject": str(plain.get("Subject", "")),
            "date": str(message.get("Date", "")),
            "message_id": str(message.get("Message-ID", "")),
            "content_type": message.get_content_type(),
            "body": text.get_content() if text is not None else None,
            "body_charset": text.get_content_charset() if text is not None else None,
            "body_transfer_encoding": text.get("Content-Transfer-Encoding", "") if text is not None else None,
            "attachments": attachments,
        }
        # The record appears whole: the tests wait for the file.
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.rename(base + ".json.part", base + ".json")
        return "250 Message accepted for delivery"


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--stall", choices=STEPS)
    parser.add_argument("--delay", type=float, default=0.0)
    args = parser.parse_args()
    handler = Handler(args.dir, args.refuse, args.stall, args.delay)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SilentSMTP(handler, args.stall, hostname="sink.test"), "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
