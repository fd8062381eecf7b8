#!/usr/bin/python3
"""Python's smtplib sends the same message as mail_bench attach: the same headers, the same
multipart layout and 68-character base64 lines. Prints the send time (connect to QUIT) as JSON."""
import base64
import json
import smtplib
import sys
import time

port, path = int(sys.argv[1]), sys.argv[2]
body = ("\r\nAttention! Web Site www.example.test is down.\r\n\r\n\r\n"
        "detected by Tavisent at\r\n09:05:07 AM\r\n03/14/2026")
t0 = time.perf_counter()
data = open(path, "rb").read()
encoded = base64.b64encode(data)
lines = b"\r\n".join(encoded[i:i + 68] for i in range(0, len(encoded), 68))
name = path.encode()
msg = (b'From: "monitor@example.test" <monitor@example.test>\r\n'
       b"To: ops@example.test\r\n"
       b"Subject: Message Subject:   Web Alert\r\n"
       b"X-Mailer: Tavisent clsSendMail 1.0 - mail_bench\r\n"
       b"Mime-Version: 1.0\r\n"
       b'Content-Type: multipart/mixed; boundary="NextMimePart"\r\n'
       b"\r\n"
       b"This is a multi-part message in MIME format.\r\n"
       b"--NextMimePart\r\n"
       b"\r\n" + body.encode() +
       b"\r\n--NextMimePart\r\n"
       b'Content-Type: application/octet-stream; name="' + name + b'"\r\n'
       b"Content-Transfer-Encoding: base64\r\n"
       b'Content-Disposition: attachment; filename="' + name + b'"\r\n'
       b"\r\n" + lines + b"\r\n"
       b"\r\n--NextMimePart--\r\n")
t1 = time.perf_counter()
with smtplib.SMTP("127.0.0.1", port) as s:
    s.helo()
    s.sendmail("monitor@example.test", ["ops@example.test"], msg)
t2 = time.perf_counter()
print(json.dumps({"build_ms": round((t1 - t0) * 1000), "send_ms": round((t2 - t1) * 1000),
                  "total_ms": round((t2 - t0) * 1000)}))
