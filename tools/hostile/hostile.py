#!/usr/bin/env python3
"""A hostile recorder on a loopback address: the recorder simulator's protocol with bad input mixed into it.

    python3 tools/hostile/hostile.py --address 127.0.0.90 [--seed N] [--frames] [--unasked RATE] [--statuses]
        [--wrong-sizes] [--hostile-recordings] [dvrsim options...] --transcript FILE --duration S

It logs in anyone and answers every request as the simulator does (the same transcript of requests), and
besides, as chosen:

  --frames              half the live frames are bad: empty, a VOP with quantiser 0, random VOPs and bytes,
                        every header field out of range (channel, key byte, zero byte, clock, sequence, width
                        flag, sensor bits), lengths that lie; UDP datagrams of 0 to 65,507 bytes
  --unasked RATE        about RATE replies a second that nobody asked for, of every reply code, whole or chunked,
                        with bodies of right and (while the client asks for nothing) wrong sizes and lengths that
                        lie; never of a code the client just asked for, and once frames are being fetched never
                        frame data (the client waits for those)
  --gentle              only whole replies of known codes and right sizes, even while the client asks nothing
  --statuses            non-fatal status codes among them (the fatal ones end a session, as they must)
  --wrong-sizes         polls and the other short answers sometimes come with bytes missing or too many
  --hostile-recordings  the recordings' frames include empty ones, random VOPs and VOPs with quantiser 0

The seed makes a run repeatable. The peer shares no code with the program; it builds on the simulator.
"""
import os
import random
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "dvrsim"))

from dvrsim import cli, media, wire  # noqa: E402
from dvrsim.recorder import Recorder, Transcript  # noqa: E402

# An intra VOP with quantiser 0 whose macroblocks predict their AC coefficients (for a 320 x 240 layer).
VOP_QUANT0 = bytes.fromhex("000001b61060") + b"\x1e" * 10
# Status codes a session survives: the failures of single requests, and codes no table knows.
NON_FATAL_STATUSES = [0x0102, 0x0103, 0x010B, 0x0201, 0x0202, 0x0203, 0x0801, 0x0802, 0x1106, 0x0777, 0xFFFF]
# Plain reply codes and the body size each has when it is right.
PLAIN_REPLIES = {wire.CMD_LOGIN_ACK: 4, wire.CMD_USER_LIST: 320, wire.CMD_LIVE_CHANNELS: 0, wire.CMD_FILE_COUNT: 0,
                 wire.CMD_FILE_INFO: 12, wire.CMD_LOG_COUNT: 4, wire.CMD_LOG_PAGE: 516, wire.CMD_GET_CONFIG: 128,
                 0x0105: 0, 0x0999: 8}
# Codes of no known length: the client takes such a reply as the rest of its receive.
UNBOUNDED = {0x0105, 0x0999}
CHUNKED_REPLIES = [wire.CMD_FILE_LIST, wire.CMD_FILE_INDEX, wire.CMD_FILE_DATA]
# The reply codes that answer each request.
ANSWERS = {wire.CMD_LOGIN: wire.CMD_LOGIN_ACK, wire.CMD_POLL: wire.CMD_LIVE_CHANNELS}


class HostileRecorder(Recorder):
    def __init__(self, config, transcript, options):
        super().__init__(config, transcript)
        self.options = options
        self.rnd = random.Random(options.seed)
        self.rnd_lock = threading.Lock()
        self.recent = {}          # request code -> when the client last sent one
        self.fetching = False     # frames are being fetched: frame data is never sent unasked
        if options.hostile_recordings:
            self._tracks = [(ch, self._hostile_stream(stream)) for ch, stream in self._tracks]

    def _hostile_stream(self, stream):
        rnd = random.Random(self.options.seed + 1)
        frames = [stream.frames[0]]
        for f in stream.frames[1:]:
            frames.append(f)
            kind = rnd.randrange(6)
            if kind == 0:
                frames.append(media.Frame(b"", False))
            elif kind == 1:
                frames.append(media.Frame(VOP_QUANT0, True))
            elif kind == 2:
                frames.append(media.Frame(media.VOP_START + bytes(rnd.randrange(256) for _ in range(rnd.randrange(1, 3000))),
                                          False))
        return media.Stream(frames, stream.wide)

    # Control connection

    def _answer(self, session, command, parameter, body):
        with session.send_lock:
            self.recent[command] = time.monotonic()
        if command == wire.CMD_FILE_DATA:
            self.fetching = True
        with self.rnd_lock:
            wrong = self.options.wrong_sizes and command in (wire.CMD_POLL, wire.CMD_LOG_COUNT) and \
                self.rnd.random() < 0.3
            cut = self.rnd.randrange(4)
            extra = bytes(self.rnd.randrange(256) for _ in range(self.rnd.randrange(1, 300)))
        if wrong:
            reply = self._handle(session, command, parameter, body) or b""
            session.send(reply[:cut] if cut < len(reply) and cut % 2 else reply + extra)
            return
        super()._answer(session, command, parameter, body)

    def unasked_reply(self):
        """One reply nobody asked for. While the client is asking (a request in the last second), only whole
        replies of known codes and right sizes: a reply whose length lies, whose body is cut, or whose code has no
        length of its own (it takes the rest of its receive) takes along an answer that follows it in the same
        receive, and a client waiting for that answer would only go on when its wait is given up."""
        rnd = self.rnd
        now = time.monotonic()
        asked = {ANSWERS.get(c, c) for c, t in self.recent.items() if now - t < 2.0}
        idle = not self.options.gentle and all(now - t > 1.0 for t in self.recent.values())
        if self.options.statuses and rnd.random() < 0.15:
            return wire.header(wire.CMD_STATUS, rnd.choice(NON_FATAL_STATUSES))
        if rnd.random() < 0.35:
            chunked = [c for c in CHUNKED_REPLIES if c not in asked and not (self.fetching and c == wire.CMD_FILE_DATA)]
            if chunked:
                code = rnd.choice(chunked)
                data = bytes(rnd.randrange(256) for _ in range(rnd.choice([0, 12, 48, 300, 8192])))
                fields = [rnd.choice([0, 44, 0x100, 0xFFFFFFF0]), len(data)]
                if code == wire.CMD_FILE_DATA:
                    fields.append(rnd.randrange(0, 1 << 32))
                if idle and rnd.random() < 0.2:
                    fields[1] = rnd.choice([len(data) + 100, 0xFFFFFFFF, 65536])   # a length that lies
                return wire.header(code) + struct.pack("<%dI" % len(fields), *fields) + data
        codes = [c for c in PLAIN_REPLIES if c not in asked and (idle or c not in UNBOUNDED)]
        code = rnd.choice(codes)
        size = PLAIN_REPLIES[code]
        if idle and rnd.random() < 0.3:
            size = rnd.choice([0, 1, size // 2, size + 1, 2 * size + 7, 1000])
        if code == wire.CMD_LIVE_CHANNELS:
            return wire.header(code, self.available)   # the recorder's own mask: it may answer a poll
        if code == wire.CMD_FILE_INFO and size == 12 and rnd.random() < 0.5:
            return wire.header(code) + struct.pack("<III", 0xFFFFFFF0, 0x10000000, 0x100)
        # A login acknowledgement with parameter 0 has no model dword, and so no length of its own.
        parameter = rnd.randrange(0x10000) if idle or code != wire.CMD_LOGIN_ACK else rnd.randrange(1, 4)
        if code == wire.CMD_LOGIN_ACK and size == 4 and rnd.random() < 0.5:
            return wire.header(code, parameter) + struct.pack("<HBB", rnd.choice([0x0120, 0x0330, 0x0110]),
                                                              rnd.randrange(256), 0)
        return wire.header(code, parameter) + bytes(rnd.randrange(256) for _ in range(size))

    def _pester(self, session):
        rate = self.options.unasked
        while session.open and not self._stop.is_set():
            with self.rnd_lock:
                gap = self.rnd.expovariate(rate)
            if self._stop.wait(gap):
                return
            if not session.logged_in or not session.open:
                continue
            # Chosen and sent as one step with the answers' sends, so that a request that has come in meanwhile
            # (and is being answered) counts: never in the middle of an answer, and right after one the client
            # has nothing of that code pending.
            with session.send_lock:
                if time.monotonic() - session.last_send < 0.05:
                    continue
                with self.rnd_lock:
                    reply = self.unasked_reply()
                try:
                    session.sock.sendall(reply)
                except OSError:
                    session.open = False
                session.last_send = time.monotonic()

    def _serve(self, session):
        if self.options.unasked > 0:
            self._spawn(self._pester, session)
        super()._serve(session)

    # Live video

    def frame(self, session, channel, now=None):
        good = super().frame(session, channel, now)
        if not self.options.frames:
            return good
        with self.rnd_lock:
            return self._bad_frame(good, self.tcp_video_for(session.peer[0]) is None)

    def _bad_frame(self, good, udp):
        rnd = self.rnd
        if rnd.random() < 0.5:
            return good
        head = bytearray(good[:16])
        payload = good[16:]
        kind = rnd.randrange(12)
        if kind == 0:
            payload = b""
        elif kind == 1:
            payload = VOP_QUANT0
        elif kind == 2:
            payload = media.VOP_START + bytes(rnd.randrange(256) for _ in range(rnd.randrange(1, 2000)))
        elif kind == 3:
            payload = bytes(rnd.randrange(256) for _ in range(rnd.randrange(1, 3000)))
        elif kind == 4:
            head[6] = rnd.randrange(16, 256)                        # channel
        elif kind == 5:
            head[7] = rnd.choice([0, 3, 0xFF])                      # key frame byte
        elif kind == 6:
            head[11] = rnd.randrange(1, 256)                        # the zero byte
        elif kind == 7:
            head[8], head[9], head[10] = rnd.randrange(24, 256), rnd.randrange(60, 256), rnd.randrange(60, 256)
        elif kind == 8:
            struct.pack_into("<H", head, 4, rnd.randrange(0x10000))  # sequence
            head[14] ^= 0x80                                        # width flag
            struct.pack_into("<H", head, 12, rnd.randrange(0x10000))  # sensor bits
        elif kind == 9:
            if udp:
                size = rnd.choice([0, 1, 15, 16, 17, rnd.randrange(65508), 65507])
                return bytes(rnd.randrange(256) for _ in range(min(size, 64))) + bytes(max(0, size - 64))
            # A length that lies: more than a frame holds, and then some bytes.
            struct.pack_into("<I", head, 0, rnd.choice([65521, 0x7FFFFFFF, 0xFFFFFFFF]))
            return bytes(head) + payload[:100]
        elif kind == 10:
            struct.pack_into("<I", head, 0, len(payload) + rnd.randrange(1, 1000))
            return bytes(head) + payload                            # shorter than it says
        else:
            struct.pack_into("<I", head, 0, max(0, len(payload) - rnd.randrange(1, 50)))
            return bytes(head) + payload                            # longer than it says
        struct.pack_into("<I", head, 0, len(payload))
        return bytes(head) + payload


def main(argv=None):
    p = cli.parser()
    p.prog = "hostile"
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--frames", action="store_true")
    p.add_argument("--unasked", type=float, default=0.0)
    p.add_argument("--statuses", action="store_true")
    p.add_argument("--wrong-sizes", action="store_true")
    p.add_argument("--hostile-recordings", action="store_true")
    p.add_argument("--gentle", action="store_true")
    args = p.parse_args(argv)
    transcript = Transcript(args.transcript)
    recorders = [HostileRecorder(c, transcript, args) for c in cli.configs(args)]
    for r in recorders:
        try:
            r.start()
        except OSError as e:
            print("hostile: cannot listen on %s (%s)" % (r.config.address, e.strerror), file=sys.stderr, flush=True)
            return 1
        print("hostile ready %s control %d video %d channels 0x%04X" %
              (r.config.address, r.config.control_port, r.config.video_port, r.available), flush=True)
    try:
        if args.duration:
            time.sleep(args.duration)
        else:
            while True:
                time.sleep(3600)
    except KeyboardInterrupt:
        pass
    finally:
        for r in recorders:
            r.stop()
        transcript.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
