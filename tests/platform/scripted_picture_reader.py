#!/usr/bin/env python3
"""A picture reader that speaks the program's reader protocol (descriptor 3, one request
with its file attached, one reply) and does what each picture file says, to show what
the program makes of a reader that answers late, too much, or misbehaves once it has
answered. A file holds one line of words:

    reply W H [late MS] [then hold|spin|threads|chatter]

The reply is a picture of W x H pixels, each 0xff000000 plus this reader's pid, sent
after MS milliseconds; after it the reader touches 64 MiB, spins, starts threads or
writes bytes unasked, then serves on. Any other file ends the reader without a reply; a
request without a file is refused as the reader refuses it.
"""

import os
import socket
import struct
import threading
import time

REQUEST = struct.Struct("=IiiiqqiI")
REPLY = struct.Struct("=Iiiiiiq")
REPLY_MAGIC = 0x504C5250
REQUEST_MAGIC = 0x504C5251
NOT_A_PICTURE = 3
kept = []


def misbehave(what, reader):
    if what == "hold":
        kept.append(b"\x01" * (64 << 20))
    elif what == "spin":
        end = time.monotonic() + 2
        while time.monotonic() < end:
            pass
    elif what == "threads":
        for _ in range(4):
            threading.Thread(target=time.sleep, args=(30,), daemon=True).start()
    elif what == "chatter":
        reader.sendall(b"\x00" * 1000)


def main():
    reader = socket.socket(fileno=3)
    while True:
        try:
            request, descriptors, _, _ = socket.recv_fds(reader, REQUEST.size, 1)
        except OSError:
            return
        if len(request) != REQUEST.size or REQUEST.unpack(request)[0] != REQUEST_MAGIC:
            return
        if not descriptors:
            # Asked without a picture, as the program asks a fresh reader whether it is ready.
            reader.sendall(REPLY.pack(REPLY_MAGIC, NOT_A_PICTURE, 0, 0, 0, 0, 0))
            continue
        words = os.pread(descriptors[0], 4096, 0).decode(errors="replace").split()
        os.close(descriptors[0])
        if len(words) < 3 or words[0] != "reply":
            return
        width, height = int(words[1]), int(words[2])
        if "late" in words:
            time.sleep(int(words[words.index("late") + 1]) / 1000)
        reader.sendall(REPLY.pack(REPLY_MAGIC, 0, width, height, 0, 0, 0))
        reader.sendall(struct.pack("=I", 0xFF000000 | os.getpid()) * (width * height))
        if "then" in words:
            misbehave(words[words.index("then") + 1], reader)


main()
