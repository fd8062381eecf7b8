#!/usr/bin/python3
"""An SMTP server that waits one second before each reply, greeting included. Prints its port."""
import asyncio
import sys

DELAY = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0


async def session(reader, writer):
    async def reply(text):
        await asyncio.sleep(DELAY)
        writer.write(text.encode() + b"\r\n")
        await writer.drain()

    await reply("220 slow.test ESMTP")
    while True:
        line = await reader.readline()
        if not line:
            break
        verb = line[:4].upper()
        if verb == b"DATA":
            await reply("354 go ahead")
            while True:
                data = await reader.readline()
                if not data or data == b".\r\n":
                    break
            await reply("250 queued")
        elif verb == b"QUIT":
            await reply("221 bye")
            break
        else:
            await reply("250 ok")
    writer.close()


async def main():
    server = await asyncio.start_server(session, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
