#!/usr/bin/python3
"""SMTP server for the mail tests: aiosmtpd on a free loopback port (printed on the first line).

    smtp_capture.py FOLDER [CONFIG_JSON]

Each message is saved as N.eml (the bytes the server took in) and read back with Python's email
package the way a mail reader would; what the reader saw goes to N.json, the decoded attachment to
N.att. N.json is written last, under a temporary name first, so its presence means the message is
complete. Every byte the clients sent (after any TLS layer) goes to wire.log, and "END" is written
to ended.log each time a connection ends.

CONFIG_JSON may ask the server to refuse: {"refuse_mail": "553 ...", "refuse_rcpt": {"address":
"550 ..."}, "refuse_message": "554 ..."}; to encrypt: {"tls": "starttls" or "implicit", "cert":
PEM file, "key": PEM file} (STARTTLS is then required before MAIL); to ask for a login: {"users":
{"name": "password"}, "auth_exclude": ["PLAIN"]} (a login is then required, and each attempt is
noted in auth.log as "MECHANISM name ok" or "MECHANISM name refused").
"""
import asyncio
import base64
import email
import json
import logging
import os
import sys
import warnings
from email import policy

import ssl

from aiosmtpd.smtp import SMTP, AuthResult


def describe(raw):
    msg = email.message_from_bytes(raw, policy=policy.default)
    info = {
        "headers": [[k, str(v)] for k, v in msg.items()],
        "to_addresses": [a.addr_spec for a in msg["To"].addresses] if msg["To"] is not None else [],
        "multipart": msg.is_multipart(),
        "defects": [type(d).__name__ for d in msg.defects],
    }
    if not msg.is_multipart():
        info["body_b64"] = base64.b64encode(msg.get_payload(decode=True)).decode()
        return info, None
    parts = list(msg.iter_parts())
    info["preamble"] = msg.preamble
    info["parts"] = len(parts)
    info["body_b64"] = base64.b64encode(parts[0].get_payload(decode=True)).decode()
    info["body_part_headers"] = list(parts[0].keys())
    attachment = None
    if len(parts) > 1:
        att = parts[1]
        encoded = att.get_payload(decode=False)
        info["attachment"] = {
            "content_type": att.get_content_type(),
            "filename": att.get_filename(),
            "name_param": att.get_param("name"),
            "transfer_encoding": att["Content-Transfer-Encoding"],
            "disposition": att.get_content_disposition(),
            "line_lengths": [len(line.rstrip("\r")) for line in encoded.split("\n") if line.rstrip("\r")],
            "defects": [type(d).__name__ for d in att.defects],
        }
        attachment = att.get_payload(decode=True)
    return info, attachment


class Capture:
    def __init__(self, folder, config):
        self.folder = folder
        self.config = config
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        refusal = self.config.get("refuse_mail")
        if refusal:
            return refusal
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        refusal = self.config.get("refuse_rcpt", {}).get(address)
        if refusal:
            return refusal
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        raw = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        info, attachment = describe(raw)
        info["mail_from"] = envelope.mail_from
        info["rcpt_tos"] = envelope.rcpt_tos
        info["helo"] = session.host_name
        tls = server.transport.get_extra_info("ssl_object")
        info["tls"] = tls.version() if tls is not None else None
        info["login"] = session.auth_data.login.decode() if session.authenticated else None
        refusal = self.config.get("refuse_message")
        if attachment is not None:
            with open(base + ".att", "wb") as f:
                f.write(attachment)
        with open(base + ".json.tmp", "w") as f:
            json.dump(info, f)
        os.rename(base + ".json.tmp", base + ".json")
        return refusal or "250 Message accepted"


class LoggingSMTP(SMTP):
    """Notes every byte a client sends and every connection's end."""

    def __init__(self, folder, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.folder = folder

    def data_received(self, data):
        with open(os.path.join(self.folder, "wire.log"), "ab") as f:
            f.write(data)
        super().data_received(data)

    def connection_lost(self, exc):
        with open(os.path.join(self.folder, "ended.log"), "a") as f:
            f.write("END\n")
        super().connection_lost(exc)


def authenticator(folder, users):
    def check(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode()
        ok = users.get(login) == auth_data.password.decode()
        with open(os.path.join(folder, "auth.log"), "a") as f:
            f.write("%s %s %s\n" % (mechanism, login, "ok" if ok else "refused"))
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    return check


async def main(folder, config):
    loop = asyncio.get_running_loop()
    handler = Capture(folder, config)
    options = {"hostname": "capture.test", "data_size_limit": 256 * 1024 * 1024}
    context = None
    if config.get("tls"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(config["cert"], config["key"])
    if config.get("tls") == "starttls":
        options.update(tls_context=context, require_starttls=True)
    users = config.get("users")
    if users is not None:
        options.update(authenticator=authenticator(folder, users), auth_required=True,
                       auth_exclude_mechanism=config.get("auth_exclude", []))
    if config.get("tls") == "implicit":
        # The connection is encrypted from its first byte, so a login needs no STARTTLS first.
        options.update(auth_require_tls=False)
    server = await loop.create_server(
        lambda: LoggingSMTP(folder, handler, **options),
        "127.0.0.1",
        0,
        ssl=context if config.get("tls") == "implicit" else None,
    )
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    # The tests look at what the server did, not at its notes: a refused handshake or a login without
    # STARTTLS on an implicit TLS port is what they ask for.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    asyncio.run(main(sys.argv[1], json.loads(sys.argv[2]) if len(sys.argv) > 2 else {}))
