#!/usr/bin/env python3
"""A picture reader that speaks the program's reader protocol (descriptor 3, one request
with its file attached, one reply) and does what each picture file says, to show what
the program makes of a reader that answers late, too much, or misbehaves once it has
answered. A file holds one line of words:

    reply W H [late MS] [holding MB] [alone] [then hold MB|spin MS|threads|chatter|leave]

The reply is a picture of W x H pixels, each 0xff000000 plus this reader's pid, sent
after MS milliseconds, while the reader holds MB MiB it touched first ("holding"), or
from a thread of its own once its main thread ended ("alone"). After it the reader
touches MB MiB more, spins for MS ms of its processor time (a moment later), starts
threads, writes bytes unasked, or hands its loop to a thread of its own and ends its
main thread ("leave"), then serves on. Any other file ends the reader without a reply;
a request without a file is refused as the reader refuses it.
"""

import ctypes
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
SYS_EXIT = 60  # ends the calling thread alone (x86-64)
kept = []


def hold(megabytes):
    kept.append(b"\x01" * (megabytes << 20))


def end_main_thread_and(then):
    """Goes on with `then` on a thread of its own; the main thread ends."""
    threading.Thread(target=then).start()
    ctypes.CDLL(None).syscall(SYS_EXIT, 0)


def misbehave(words, reader):
    what = words[0]
    if what == "hold":
        hold(int(words[1]))
    elif what == "spin":
        # The program counts the processor time from when it has taken the answer in,
        # which on a busy machine can be some time after it was sent: the spin starts once
        # that is surely done, so the whole of it is counted.
        time.sleep(0.3)
        end = time.process_time() + int(words[1]) / 1000
        while time.process_time() < end:
            pass
    elif what == "threads":
        for _ in range(4):
            threading.Thread(target=time.sleep, args=(30,), daemon=True).start()
    elif what == "chatter":
        reader.sendall(b"\x00" * 1000)
    elif what == "leave":
        end_main_thread_and(lambda: serve(reader))


def answer(reader, words):
    width, height = int(words[1]), int(words[2])
    if "late" in words:
        time.sleep(int(words[words.index("late") + 1]) / 1000)
    reader.sendall(REPLY.pack(REPLY_MAGIC, 0, width, height, 0, 0, 0))
    reader.sendall(struct.pack("=I", 0xFF000000 | os.getpid()) * (width * height))


def serve(reader):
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
        if "holding" in words:
            hold(int(words[words.index("holding") + 1]))
        if "alone" in words:
            end_main_thread_and(lambda: (answer(reader, words), serve(reader)))
        answer(reader, words)
        if "then" in words:
            misbehave(words[words.index("then") + 1:], reader)


serve(socket.socket(fileno=3))
