"""The recorder simulator seen from a raw socket client: only bytes on the wire are trusted here."""

import hashlib
import json
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIM = os.path.join(ROOT, "tools", "dvrsim")
sys.path.insert(0, SIM)
sys.path.insert(0, os.path.join(ROOT, "tools", "peercrypt"))

from dvrsim.recorder import Config, Recorder, Transcript  # noqa: E402
from dvrsim import media, sign  # noqa: E402
import peercrypt  # noqa: E402

# RC4 keystream of the 28-byte login key "Talvenrik\0Hesperon Gild Co\0\0", computed with OpenSSL's RC4.
KEYSTREAM = bytes.fromhex(
    "fa8a195423fbb9b8ae52d61f0e87ead18a3cf1253410c7009a8441790d1226d94cd370e437157b9e1290a34b90c8321f"
    "4f5b1485dd2dde4fb3bd3edf8a091ceaf5b9128e2c56cf90bca379164fc7be40ff0b00c6fe0439de90edc0c39814960e"
    "2a8c3d2b56360369402d9b52f22e89e86b80551ab54cfdba4784efb806a83f5914619424e91ba2c624b6cd7dc5e5933a"
    "b94327e5bca435ac0003489fbd2b99d429a3028ef6a2f50203cabb11cd9f591fc92f43b6457acc5e8e91734cff9da78a"
    "ffe769564d63c63a2d5d6d29d00bf2a1996d8db41277849e7812448ce2de9e1b8c6c085c78777759b83038e0c5ecd3fe"
    "6db1ad8c57d80f46dd76884187f94f9d2242b075d17dd01cc2d8da429ea2ba868b910b01d51c27166bbce41e542cde9f"
    "e2a02525898bf4499d3600820d071f603415534c6f0d9936252373959cbeba30")

# The client's MPEG-4 priming header for 320-wide pictures (byte 14 is 0x14 for 640).
VOL320 = bytes.fromhex("0000010000000121" "00c48d8800f50a041e1463" "000001b6106111b6dfc6db7f1b")

LOGIN, LOGIN_ACK, STATUS, POLL, LOGOUT = 0x0101, 0x0001, 0x0002, 0x0003, 0x0004
USER_LIST, SET_USER, LIVE, FILE_COUNT, FILE_INFO = 0x0102, 0x0103, 0x0106, 0x0107, 0x0108
LOG_COUNT, LOG_PAGE, FILE_LIST, FILE_INDEX, FILE_DATA = 0x010A, 0x010B, 0x0201, 0x0202, 0x0203
PTZ_UP, GET_CONFIG, SET_CONFIG = 0x0401, 0x0801, 0x0802


def xor(data, stream=KEYSTREAM):
    return bytes(a ^ b for a, b in zip(data, stream))


def random_address():
    return "127.%d.%d.%d" % (random.randint(10, 250), random.randint(0, 255), random.randint(1, 254))


class Client:
    """A client's control connection, bound to its own loopback address."""

    def __init__(self, recorder_address, port=2710, address=None):
        self.address = address or random_address()
        self.sock = socket.create_connection((recorder_address, port), 3, source_address=(self.address, 0))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def send(self, command, parameter=0, body=b""):
        self.sock.sendall(struct.pack("<HH", command, parameter) + body)

    def reply(self, timeout=3.0):
        """What one receive brings, as the client reads replies."""
        self.sock.settimeout(timeout)
        return self.sock.recv(65540)

    def exact(self, n, timeout=3.0):
        self.sock.settimeout(timeout)
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise EOFError("connection closed after %d of %d bytes" % (len(data), n))
            data += chunk
        return data

    def silent(self, seconds=0.3):
        """True when nothing arrives within the time."""
        self.sock.settimeout(seconds)
        try:
            self.sock.recv(65540)
        except socket.timeout:
            return True
        return False

    def ask(self, command, parameter=0, body=b""):
        self.send(command, parameter, body)
        data = self.reply()
        return struct.unpack_from("<HH", data) + (data[4:],)

    def chunk(self, command, body, head=12):
        """A chunked reply: command header, offset, length (and entry), then length data bytes."""
        self.send(command, 0, body)
        start = self.exact(head)
        length = struct.unpack_from("<I", start, 8)[0]
        return start, self.exact(length)

    def login(self, uid="admin", password="1234"):
        plain = uid.encode().ljust(8, b"\0") + password.encode().ljust(8, b"\0") + bytes(4)
        return self.ask(LOGIN, 0, xor(plain))

    def close(self):
        self.sock.close()


class SimTest(unittest.TestCase):
    def start(self, **kw):
        kw.setdefault("fps", 30.0)
        for _ in range(20):
            try:
                rec = Recorder(Config(address=random_address(), **kw), Transcript()).start()
            except OSError:
                continue
            self.addCleanup(rec.stop)
            return rec
        self.fail("no free loopback address")

    def client(self, rec, address=None):
        c = Client(rec.config.address, rec.config.control_port, address)
        self.addCleanup(c.close)
        return c


class CipherTest(unittest.TestCase):
    def test_rc4_published_vectors(self):
        for key, plain, cipher in [(b"Key", b"Plaintext", "bbf316e8d940af0ad3"), (b"Wiki", b"pedia", "1021bf0420"),
                                   (b"Secret", b"Attack at dawn", "45a01f645fc35b383552544b9bf5")]:
            self.assertEqual(peercrypt.crypt_fresh(key, plain).hex(), cipher)
        self.assertEqual(peercrypt.RC4(b"Talvenrik\0Hesperon Gild Co\0\0").crypt(bytes(320)), KEYSTREAM)

    def test_md5_compression_matches_md5(self):
        # A whole padded message through the compression function must give the standard digest.
        for message in [b"", b"abc", bytes(range(200))]:
            padded = message + b"\x80" + bytes((55 - len(message)) % 64) + struct.pack("<Q", 8 * len(message))
            state = (0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476)
            for k in range(0, len(padded), 64):
                state = peercrypt.md5_compress(state, padded[k:k + 64])
            self.assertEqual(struct.pack("<4I", *state), hashlib.md5(message).digest())

    def test_key_text_takes_the_three_pairs(self):
        self.assertEqual(sign.key_text("F" * 20, "1A-2B-3C"), b"F" * 20 + b"1A2B3C")
        self.assertEqual(sign.key_text("F" * 20, "1A-2"), b"F" * 20 + b"1A 2  ")


def ffmpeg(args, data=b""):
    out = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"] + args,
                         input=data, capture_output=True)
    return out.returncode, out.stdout, out.stderr


def frame_crcs(framecrc):
    return [ln.split(b",")[-1].strip() for ln in framecrc.splitlines() if not ln.startswith(b"#")]


@unittest.skipUnless(shutil.which("ffmpeg"), "needs the ffmpeg command")
class MediaTest(unittest.TestCase):
    def test_baseline_headers_decode_as_the_original_with_baseline_rounding(self):
        # libavcodec's baseline decoder needs a standard size, so this runs at CIF. The reference is the H.263+
        # original with its rounding-type bit cleared in every picture, i.e. decoded with baseline rounding.
        rc, original, err = ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=352x288:rate=30000/1001", "-frames:v",
                                    "12", "-threads", "1", "-flags", "+bitexact", "-c:v", "h263p", "-g", "5",
                                    "-q:v", "12", "-f", "h263", "-"])
        self.assertEqual((rc, err), (0, b""))
        pictures = [original[a:b] for a, b in zip(media._h263_picture_starts(original),
                                                  media._h263_picture_starts(original)[1:] + [len(original)])]
        self.assertEqual(len(pictures), 12)
        cleared = b""
        for p in pictures:
            bits = int.from_bytes(p, "big")
            size = 8 * len(p)
            ufep = bits >> (size - 41) & 7
            rtype = 64 if ufep == 1 else 46
            cleared += (bits & ~(1 << (size - 1 - rtype))).to_bytes(len(p), "big")
        baseline = b"".join(f.data for f in media.split_h263(original))
        rc, want, err = ffmpeg(["-f", "h263", "-i", "-", "-f", "framecrc", "-"], cleared)
        self.assertEqual((rc, err), (0, b""))
        rc, got, err = ffmpeg(["-f", "h263", "-i", "-", "-f", "framecrc", "-"], baseline)
        self.assertEqual((rc, err), (0, b""))
        self.assertEqual(len(frame_crcs(got)), 12)
        self.assertEqual(frame_crcs(got), frame_crcs(want))

    def test_committed_streams(self):
        for kind in (1, 2):
            for wide in (False, True):
                with self.subTest(kind=kind, wide=wide):
                    stream = media.load_stream(kind, wide)
                    self.assertEqual(len(stream.frames), 30)
                    self.assertEqual(stream.key_indexes(), [0, 10, 20])
                    self.assertLess(max(len(f.data) for f in stream.frames), 65520)
                    if wide:
                        # A recorder's key frames at 640 x 240 run longer than one 8,192-byte chunk.
                        self.assertGreater(min(len(f.data) for f in stream.frames if f.key), 8192)


class LoginTest(SimTest):
    def test_each_model_reports_its_code_and_version(self):
        for model, version in [(0x0110, 0x21), (0x0120, 0x21), (0x0210, 0x13), (0x0220, 0x10), (0x0330, 0x10)]:
            with self.subTest(model=hex(model)):
                rec = self.start(model=model, version=version, recordings=0)
                command, param, body = self.client(rec).login()
                self.assertEqual((command, param), (LOGIN_ACK, 1))
                self.assertEqual(body, struct.pack("<HBB", model, version, 0))

    def test_login_parameter_is_the_users_priority(self):
        rec = self.start(recordings=0)
        self.assertEqual(self.client(rec).login("guard", "5678")[:2], (LOGIN_ACK, 2))
        self.assertEqual(self.client(rec).login("viewer", "0000")[:2], (LOGIN_ACK, 3))
        self.assertEqual(rec.transcript.requests("CMD_LOGIN")[0]["body"], xor(b"guard\0\0\x005678" + bytes(8)).hex())

    def test_refusals(self):
        rec = self.start(recordings=0)
        self.assertEqual(self.client(rec).login("admin", "wrong")[:2], (STATUS, 0x0101))
        self.assertEqual(self.client(rec).login("nobody", "1234")[:2], (STATUS, 0x0101))
        rec.add_rule({"on": "CMD_LOGIN", "action": "refuse"})
        self.assertEqual(self.client(rec).login()[:2], (STATUS, 0x0101))
        rec.add_rule({"on": "LOGIN", "action": "refuse", "code": "ST_ID_IN_USE"})
        self.assertEqual(self.client(rec).login()[:2], (STATUS, 0x0004))
        rec.add_rule({"on": "CMD_LOGIN", "action": "refuse", "param": 0})
        self.assertEqual(self.client(rec).login(), (LOGIN_ACK, 0, struct.pack("<HBB", 0x0120, 0x21, 0)))
        self.assertEqual(self.client(rec).login()[:2], (LOGIN_ACK, 1))

    def test_a_different_login_key(self):
        key = b"0123456789abcdef0123456789ab"
        rec = self.start(recordings=0, login_key=key)
        self.assertEqual(self.client(rec).login()[:2], (STATUS, 0x0101))
        c = self.client(rec)
        c.send(LOGIN, 0, peercrypt.crypt_fresh(key, b"admin\0\0\x001234" + bytes(8)))
        self.assertEqual(struct.unpack_from("<HH", c.reply()), (LOGIN_ACK, 1))


def parse_frame_header(head):
    length, seq, channel, b7, hour, minute, second, b11, sensors, flags, _ = struct.unpack("<IHBBBBBBHBB", head)
    return dict(length=length, seq=seq, channel=channel, b7=b7, hour=hour, minute=minute, second=second,
                b11=b11, sensors=sensors, flags=flags)


class LiveTest(SimTest):
    def setUp(self):
        self.pending = {}

    def check_header(self, h, mask):
        self.assertLessEqual(h["length"], 65520)
        self.assertTrue(mask >> h["channel"] & 1, h)
        self.assertNotEqual(h["b7"], 0)
        self.assertEqual(h["b11"], 0)
        self.assertTrue(h["hour"] < 24 and h["minute"] < 60 and h["second"] < 60)

    def read_tcp_frames(self, video, count):
        """Frames off a TCP video stream; bytes past the last frame wait for the next call."""
        frames = []
        video.settimeout(3)
        buf = self.pending.pop(video, b"")
        while len(frames) < count:
            while len(buf) < 16:
                buf += video.recv(65536)
            h = parse_frame_header(buf[:16])
            while len(buf) < 16 + h["length"]:
                buf += video.recv(65536)
            frames.append((h, buf[16:16 + h["length"]]))
            buf = buf[16 + h["length"]:]
        self.pending[video] = buf
        return frames

    def test_poll_answers_the_available_channels(self):
        rec = self.start(available=0x00A5, recordings=0)
        c = self.client(rec)
        c.login()
        self.assertEqual(c.ask(POLL), (LIVE, 0x00A5, b""))
        rec.set_available(0x0003)
        self.assertEqual(c.ask(POLL), (LIVE, 0x0003, b""))
        c.send(LIVE, 0x0001)
        self.assertTrue(c.silent(0.2), "live requests are not answered")
        self.assertEqual([e["peer"].split(":")[0] for e in rec.transcript.requests("CMD_POLL")], [c.address] * 2)

    def test_tcp_frames_per_channel_from_sequence_zero(self):
        rec = self.start(available=0x000F, wide=0x0004, recordings=0, fps=60.0)
        c = self.client(rec)
        video = socket.create_connection((rec.config.address, rec.config.video_port), 3,
                                         source_address=(c.address, 0))
        self.addCleanup(video.close)
        c.login()
        connected = rec.transcript.wait_for("VIDEO_CONNECT")
        self.assertEqual([e["peer"] for e in connected], ["%s:%d" % video.getsockname()])
        c.send(LIVE, 0x0005)
        frames = self.read_tcp_frames(video, 30)
        per_channel = {}
        for h, payload in frames:
            self.check_header(h, 0x0005)
            per_channel.setdefault(h["channel"], []).append((h, payload))
        self.assertEqual(sorted(per_channel), [0, 2])
        for ch, got in per_channel.items():
            seqs = [h["seq"] for h, _ in got]
            self.assertEqual(seqs, list(range(len(seqs))))
            self.assertEqual({h["flags"] & 0x80 for h, _ in got}, {0x80 if ch == 2 else 0})
            first = got[0][1]
            self.assertEqual(first[:4], b"\x00\x00\x01\xb6")
            self.assertEqual(first[4] >> 6, 0, "the first frame of a channel is an intra VOP")
            for _, payload in got:
                self.assertEqual(payload[:4], b"\x00\x00\x01\xb6")
                self.assertNotIn(b"\x00\x00\x01\xb0", payload)
                self.assertNotIn(b"\x00\x00\x01\x20", payload)
        if shutil.which("ffmpeg"):
            # The VOPs must decode under the client's own priming header, without the stream's headers.
            stream = VOL320[:19] + b"".join(p for _, p in per_channel[0])
            out = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "m4v",
                                  "-i", "-", "-f", "framecrc", "-"], input=stream, capture_output=True)
            self.assertEqual(out.returncode, 0)
            self.assertEqual(out.stderr, b"")
            self.assertEqual(len([ln for ln in out.stdout.splitlines() if not ln.startswith(b"#")]),
                             len(per_channel[0]))
        rec.set_sensors(0x0012)
        # Frames sent before the sensors rose may still be queued; from the first raised one on, all are.
        later = []
        while 0x0012 not in later and len(later) < 1000:
            later.append(self.read_tcp_frames(video, 1)[0][0]["sensors"])
        later += [h["sensors"] for h, _ in self.read_tcp_frames(video, 5)]
        self.assertEqual(set(later[later.index(0x0012):]), {0x0012})
        self.assertEqual(set(later), {0, 0x0012} if later[0] == 0 else {0x0012})
        c.send(LIVE, 0)
        # Frames in flight drain, then the stream stays quiet.
        video.settimeout(0.3)
        with self.assertRaises(socket.timeout):
            while video.recv(65536):
                pass
        self.assertEqual([e["parameter"] for e in rec.transcript.requests("CMD_LIVE_CHANNELS")], [0x0005, 0])
        video.close()
        self.assertEqual(len(rec.transcript.wait_for("VIDEO_CLOSE")), 1)

    def test_every_live_request_starts_its_channels_over_on_a_key_frame(self):
        rec = self.start(available=0x0003, recordings=0, fps=60.0)
        c = self.client(rec)
        video = socket.create_connection((rec.config.address, rec.config.video_port), 3,
                                         source_address=(c.address, 0))
        self.addCleanup(video.close)
        c.login()
        rec.transcript.wait_for("VIDEO_CONNECT")
        c.send(LIVE, 0x0001)
        first = self.read_tcp_frames(video, 15)
        self.assertEqual([h["seq"] for h, _ in first], list(range(15)))
        # The same channel asked for again, with one more: both count from 0 again, each on an intra VOP.
        c.send(LIVE, 0x0003)
        after = {}
        for _ in range(200):
            (h, payload), = self.read_tcp_frames(video, 1)
            if h["channel"] == 0 and h["seq"] != 0 and 0 not in after:
                continue  # sent before the request was handled
            after.setdefault(h["channel"], []).append((h, payload))
            if all(len(after.get(ch, [])) >= 5 for ch in (0, 1)):
                break
        self.assertEqual(sorted(after), [0, 1])
        for ch, got in after.items():
            self.assertEqual([h["seq"] for h, _ in got], list(range(len(got))), "channel %d" % ch)
            self.assertEqual(got[0][1][4] >> 6, 0, "channel %d starts over on an intra VOP" % ch)

    def test_key_frames_at_sequence_zero_without_restart_and_dropped_frames(self):
        rec = self.start(available=0x0001, recordings=0, fps=60.0, key_sequence_zero=True, drop=frozenset({3}))
        c = self.client(rec)
        video = socket.create_connection((rec.config.address, rec.config.video_port), 3,
                                         source_address=(c.address, 0))
        self.addCleanup(video.close)
        c.login()
        rec.transcript.wait_for("VIDEO_CONNECT")
        c.send(LIVE, 0x0001)
        stream = [f.data for f in rec.streams[False].frames]
        got = self.read_tcp_frames(video, 14)
        c.send(LIVE, 0x0001)  # asked again: the channel goes on as it was
        got += self.read_tcp_frames(video, 30)
        positions = [stream.index(payload) for _, payload in got]
        self.assertEqual(positions[:4], [0, 1, 2, 4], "frame 3 is never sent")
        for a, b in zip(positions[3:], positions[4:]):
            self.assertEqual(b, (a + 1) % len(stream), "no restart on the repeated request")
        for (h, payload), position in zip(got, positions):
            self.assertEqual(h["seq"] == 0, payload[4] >> 6 == 0, "sequence 0 exactly on the key frames")
            self.assertEqual(h["seq"], position % 10)

    def test_still_channels_repeat_their_first_key_frame(self):
        rec = self.start(available=0x0003, recordings=0, fps=60.0, still=True)
        c = self.client(rec)
        video = socket.create_connection((rec.config.address, rec.config.video_port), 3,
                                         source_address=(c.address, 0))
        self.addCleanup(video.close)
        c.login()
        rec.transcript.wait_for("VIDEO_CONNECT")
        c.send(LIVE, 0x0003)
        per_channel = {}
        for h, payload in self.read_tcp_frames(video, 24):
            per_channel.setdefault(h["channel"], []).append((h, payload))
        self.assertEqual(sorted(per_channel), [0, 1])
        stream = rec.streams[False]
        keys = stream.key_indexes()
        for ch, got in per_channel.items():
            self.assertGreater(len(got), 2)
            self.assertEqual([h["seq"] for h, _ in got], list(range(len(got))), "sequences still count on")
            self.assertEqual({h["b7"] for h, _ in got}, {1}, "every frame is a key frame")
            self.assertEqual({p for _, p in got}, {stream.frames[keys[ch % len(keys)]].data})

    def test_udp_frames_from_the_recorders_address(self):
        client_address = random_address()
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        udp.bind((client_address, 0))
        self.addCleanup(udp.close)
        rec = self.start(available=0x0003, model=0x0110, recordings=0, udp_port=udp.getsockname()[1])
        c = self.client(rec, client_address)
        c.login()
        c.send(LIVE, 0x0102)  # channel 9 is not available and is not streamed
        udp.settimeout(3)
        got = []
        while len(got) < 12:
            data, sender = udp.recvfrom(65536)
            self.assertEqual(sender[0], rec.config.address)
            h = parse_frame_header(data[:16])
            self.assertEqual(len(data) - 16, h["length"])
            self.check_header(h, 0x0002)
            got.append((h, data[16:]))
        self.assertEqual([h["seq"] for h, _ in got], list(range(12)))
        references = []
        for i, (h, picture) in enumerate(got):
            # Baseline H.263: picture start code, then TR, PTYPE with no optional modes, PQUANT, CPM 0, PEI 0.
            bits = int.from_bytes(picture[:8], "big")
            self.assertEqual(bits >> 42, 0x20)
            tr = bits >> 34 & 0xFF
            references.append(tr)
            self.assertEqual(bits >> 29 & 0x1F, 0b10000)
            self.assertEqual(bits >> 25 & 1, 0 if tr % 10 == 0 else 1, "an intra picture every 10 frames")
            self.assertEqual(bits >> 21 & 0xF, 0)
            self.assertTrue(1 <= (bits >> 16 & 0x1F) <= 31)
            self.assertEqual(bits >> 14 & 3, 0)
        self.assertEqual(references[0] % 10, 0, "a channel starts with an intra picture")
        self.assertEqual([(b - a) % 30 for a, b in zip(references, references[1:])], [1] * 11)
        # A TCP video connection from the client takes the channels over from UDP.
        video = socket.create_connection((rec.config.address, rec.config.video_port), 3,
                                         source_address=(client_address, 0))
        self.addCleanup(video.close)
        video.settimeout(3)
        head = b""
        while len(head) < 16:
            head += video.recv(16 - len(head))
        self.assertEqual(parse_frame_header(head)["channel"], 1)


class RecordingTest(SimTest):
    def file_list(self, c, count, size):
        first, data = c.chunk(FILE_LIST, struct.pack("<II", 0, min(count * 48, 8192)))
        requests = [first]
        records = data
        while len(records) < count * size:
            offset = struct.unpack_from("<I", first, 4)[0] + struct.unpack_from("<I", first, 8)[0]
            rest = count * size - offset // size * size
            first, data = c.chunk(FILE_LIST, struct.pack("<III", offset, min(rest, 8192), 0))
            self.assertEqual(struct.unpack_from("<I", first, 4)[0], offset)
            self.assertEqual(len(data) % size, 0)
            self.assertTrue(data)
            requests.append(first)
            records += data
        return requests, [records[i:i + size] for i in range(0, len(records), size)]

    def test_file_list_in_chunks_of_whole_records(self):
        rec = self.start(recordings=300, recording_mask=0x0001)
        c = self.client(rec)
        c.login()
        self.assertEqual(c.ask(FILE_COUNT)[:2], (FILE_COUNT, 300))
        heads, records = self.file_list(c, 300, 48)
        self.assertEqual([struct.unpack("<HHII", h) for h in heads],
                         [(FILE_LIST, 0, 0, 8160), (FILE_LIST, 0, 8160, 6240)])
        self.assertEqual(len({r[:16] for r in records}), 300)
        for r in records:
            self.assertRegex(r[:16].rstrip(b"\0").decode(), r"^\d{14}$")
            self.assertRegex(r[16:35].decode(), r"^\d\d:\d\d:\d\d - \d\d:\d\d:\d\d$")
            self.assertIn(r[44], (0, 1))
            self.assertEqual(r[46:48], b"\0\0")
        self.assertEqual(sum(r[42:43] == b"B" for r in records), 75)
        # The transcript keeps the 12-byte bodies of the follow-up requests whole.
        self.assertEqual([e["body"] for e in rec.transcript.requests("CMD_FILE_LIST")],
                         [struct.pack("<II", 0, 8192).hex(), struct.pack("<III", 8160, 6240, 0).hex()])

    def test_older_recorders_send_44_byte_records(self):
        rec = self.start(model=0x0220, version=0x10, recordings=200, recording_mask=0x0001)
        c = self.client(rec)
        c.login()
        heads, records = self.file_list(c, 200, 44)
        self.assertEqual(struct.unpack_from("<I", heads[0], 8)[0], 186 * 44)
        self.assertEqual(len(records), 200)
        for r in records:
            self.assertRegex(r[16:32].decode(), r"^\d\d:\d\d:\d\d - \d\d:\d\d$")
            self.assertIn(r[42], (0, 1))

    def test_index_blocks_and_frames_of_a_recording(self):
        rec = self.start(available=0x0007, wide=0x0002, recordings=2)
        c = self.client(rec)
        c.login()
        _, records = self.file_list(c, c.ask(FILE_COUNT)[1], 48)
        name = records[1][:16].rstrip(b"\0").decode()
        request = ("/%1d:/%15s" % (records[1][44] + 1, name)).encode() + b"\0"
        self.assertEqual(len(request), 20)
        command, _, info = c.ask(FILE_INFO, 0, request)
        length, entries, last = struct.unpack("<III", info)
        self.assertEqual(command, FILE_INFO)
        # The whole file, as Save All fetches it.
        whole = b""
        while len(whole) < length:
            head, data = c.chunk(FILE_DATA, struct.pack("<III", len(whole), 8192, 0), head=16)
            self.assertEqual(struct.unpack("<HHIII", head), (FILE_DATA, 0, len(whole), len(data), 0))
            self.assertLessEqual(len(data), 8192)
            whole += data
        self.assertEqual(len(whole), length)
        self.assertEqual(struct.unpack_from("<HH", whole, length - 4)[0], 0xFFFF)
        # Index blocks from last to first, as the client asks for them.
        blocks, offset = [], last
        while True:
            head, block = c.chunk(FILE_INDEX, struct.pack("<I", offset))
            self.assertEqual(struct.unpack_from("<HHI", head), (FILE_INDEX, 0, offset))
            self.assertEqual(block, whole[offset:offset + len(block)])
            previous, count, cumulative = struct.unpack_from("<III", block, 16)
            self.assertEqual(len(block), 28 + 4 * count)
            self.assertEqual(block[-4:], b"\xff\xff" + struct.pack("<H", len(block)))
            blocks.insert(0, (offset, block))
            if previous == 0:
                break
            self.assertLess(previous, offset)
            offset = previous
        self.assertEqual(len(blocks), 2)
        self.assertEqual(struct.unpack_from("<I", blocks[-1][1], 24)[0], entries)
        # Frame offsets follow from the sizes, backwards from each block.
        frames, n = [], 0
        for offset, block in blocks:
            count = struct.unpack_from("<I", block, 20)[0]
            end, seg = offset, []
            for k in range(count - 2, -1, -1):
                flags, tpos, size = struct.unpack_from("<BBH", block, 28 + 4 * k)
                end -= size
                seg.insert(0, (end, size, flags, tpos))
            frames += [(n + i,) + f for i, f in enumerate(seg)]
            n += count
        self.assertEqual(frames[0][1], 0)
        self.assertEqual({f[3] & 0x0F for f in frames}, {0, 1, 2})
        for number, offset, size, flags, tpos in frames[:12] + frames[-3:]:
            head, data = c.chunk(FILE_DATA, struct.pack("<III", offset, size, number), head=16)
            self.assertEqual(struct.unpack("<HHIII", head), (FILE_DATA, 0, offset, size, number))
            self.assertEqual(data, whole[offset:offset + size])
            self.assertEqual(data[:4], b"\x00\x00\x01\xb6")
            self.assertEqual(bool(flags & 0x10), data[4] >> 6 == 0)
            self.assertEqual(bool(flags & 0x80), (flags & 0x0F) == 1)
            self.assertLess(tpos, 160)
        self.assertEqual(frames[0][4], 0)
        self.assertGreaterEqual(frames[-1][4], 150)
        self.assertTrue(all(a[4] <= b[4] for a, b in zip(frames, frames[1:])))
        # An unknown name reads as a file without entries; an offset that is no block is refused.
        self.assertEqual(c.ask(FILE_INFO, 0, b"/1:/ 20991231000000\0"), (FILE_INFO, 0, bytes(12)))
        self.assertEqual(c.ask(FILE_INDEX, 0, struct.pack("<I", last)), (STATUS, FILE_INDEX, b""))

    def test_long_recordings_hold_minutes_of_frames_at_the_frame_rate(self):
        # The demo's: long enough for a seek, which needs 16 key frames of a channel on either side.
        rec = self.start(available=0x0003, recordings=3, recording_minutes=1, fps=10.0)
        c = self.client(rec)
        c.login()
        _, records = self.file_list(c, c.ask(FILE_COUNT)[1], 48)
        self.assertEqual([r[16:35].decode() for r in records],
                         ["08:00:00 - 08:01:00", "15:00:00 - 15:02:00", "22:00:00 - 22:03:00"])
        for minutes, r in zip((1, 2, 3), rec.recordings):
            frames = {0: [], 1: []}
            for offset in r.block_offsets:
                count = struct.unpack_from("<I", r.data, offset + 20)[0]
                for k in range(count - 1):
                    flags, tpos, _ = struct.unpack_from("<BBH", r.data, offset + 28 + 4 * k)
                    frames[flags & 0x0F].append((bool(flags & 0x10), tpos))
            for channel, seen in frames.items():
                self.assertEqual(len(seen), minutes * 60 * 10, "channel %d, %d minutes" % (channel, minutes))
                self.assertEqual(sum(key for key, _ in seen), minutes * 60, "a key frame every 10 frames")
                self.assertEqual(seen[0][1], 0)
                self.assertGreaterEqual(seen[-1][1], 159)
            self.assertLessEqual(max(struct.unpack_from("<I", r.data, o + 20)[0] for o in r.block_offsets), 16376)

    def test_segment_signatures_chain_over_the_file(self):
        rec = self.start(available=0x0001, recordings=1, key_code="12-AB-3C")
        r = rec.recordings[0]
        data = r.data
        ok = peercrypt.Signer(sign.key_text(rec.config.sign_text, "12-AB-3C"))
        wrong = peercrypt.Signer(sign.key_text(rec.config.sign_text, "12-AB-3D"))
        start = 0
        for offset in r.block_offsets:
            count = struct.unpack_from("<I", data, offset + 20)[0]
            sizes = [struct.unpack_from("<H", data, offset + 28 + 4 * k + 2)[0] for k in range(count - 1)]
            for size in sizes:
                ok.frame(data[start:start + size])
                wrong.frame(data[start:start + size])
                start += size
            self.assertEqual(start, offset)
            self.assertEqual(ok.close_segment(), data[offset:offset + 16])
            self.assertNotEqual(wrong.close_segment(), data[offset:offset + 16])
            start = offset + 28 + 4 * count


class DataTest(SimTest):
    def test_user_list_and_set_user(self):
        rec = self.start(recordings=0)
        c = self.client(rec)
        c.login()
        command, _, body = c.ask(USER_LIST)
        self.assertEqual((command, len(body)), (USER_LIST, 320))
        plain = xor(body)
        self.assertEqual(plain[0:20], b"admin\0\0\x001234\0\0\0\0\x01\0\0\0")
        self.assertEqual(plain[20:40], b"guard\0\0\x005678\0\0\0\0\x02\0\0\0")
        self.assertEqual(plain[60:], bytes(260))
        c.send(SET_USER, 5, xor(b"abc\0\0\0\0\0" + b"12345678" + b"\x03\0\0\0"))
        c.send(SET_USER, 1, xor(bytes(20)))
        self.assertTrue(c.silent(0.2))
        plain = xor(c.ask(USER_LIST)[2])
        self.assertEqual(plain[100:120], b"abc\0\0\0\0\x0012345678\x03\0\0\0")
        self.assertEqual(plain[20:40], bytes(20))
        self.assertEqual(c.ask(SET_USER, 16, xor(bytes(20))), (STATUS, 0x0103, b""))
        self.assertEqual(self.client(rec).login("abc", "12345678")[:2], (LOGIN_ACK, 3))

    def test_log_pages(self):
        rec = self.start(recordings=0, log_records=17)
        c = self.client(rec)
        c.login()
        command, _, body = c.ask(LOG_COUNT)
        self.assertEqual((command, body), (LOG_COUNT, struct.pack("<I", 17)))
        command, param, body = c.ask(LOG_PAGE, 16)
        self.assertEqual((command, param, len(body)), (LOG_PAGE, 16, 516))
        self.assertEqual(struct.unpack_from("<I", body)[0], 17)
        kind, year, month, day, hour, minute, second = struct.unpack_from("<I6H", body, 4)
        self.assertTrue(1 <= kind >> 28 <= 4 and kind & 0x0FFFFFFF == 0)
        self.assertEqual((year, month, day), (2026, 12, 18))
        self.assertTrue(hour < 24 and minute < 60 and second < 60)
        self.assertIn(b"\0", body[4 + 18:4 + 64])
        self.assertEqual(body[4 + 64:], bytes(7 * 64))
        for first in (24, 0xFFF8):
            command, param, body = c.ask(LOG_PAGE, first)
            self.assertEqual((param, struct.unpack_from("<I", body, 4)[0]), (first, 0))
        dates = []
        for page in (0, 1):
            body = c.ask(LOG_PAGE, page * 8)[2]
            dates += [struct.unpack_from("<6H", body, 8 + 64 * k) for k in range(8)]
        self.assertEqual(dates, sorted(dates))

    def test_a_wrapped_log_ring(self):
        rec = self.start(recordings=0, log_records=2048 * 8 + 20)
        c = self.client(rec)
        c.login()
        self.assertEqual(c.ask(LOG_COUNT)[2], struct.pack("<I", 20))
        newest = c.ask(LOG_PAGE, 16)[2]
        oldest = c.ask(LOG_PAGE, 24)[2]
        stamps = [struct.unpack_from("<6H", newest, 8 + 64 * k) for k in range(8)]
        self.assertGreater(stamps[3], stamps[4], "records 20-23 of the newest page are from the previous lap")
        self.assertNotEqual(struct.unpack_from("<I", oldest, 4)[0], 0)
        self.assertLess(struct.unpack_from("<6H", oldest, 8), stamps[0])

    def test_configuration_round_trip(self):
        rec = self.start(recordings=0)
        c = self.client(rec)
        c.login()
        blocks = {}
        for ch in (0, 5, 15):
            command, param, block = c.ask(GET_CONFIG, ch)
            self.assertEqual((command, param, len(block)), (GET_CONFIG, ch, 128))
            self.assertEqual(struct.unpack_from("<H", block, 4)[0], 2)
            self.assertLess(block[6], 9)
            self.assertEqual(block[83:88], ("CAM%02d" % (ch + 1)).encode())
            blocks[ch] = block
        # The bytes a client must hand back unchanged are not blank and differ between channels.
        self.assertGreater(len(set(blocks[5][7:83])), 40)
        self.assertNotEqual(blocks[0][88:], blocks[5][88:])
        changed = bytearray(blocks[5])
        struct.pack_into("<HB", changed, 4, 30, 7)
        c.send(SET_CONFIG, 5, bytes(changed))
        self.assertTrue(c.silent(0.2))
        self.assertEqual(c.ask(GET_CONFIG, 5), (GET_CONFIG, 5, bytes(changed)))
        self.assertEqual(c.ask(GET_CONFIG, 0)[2], blocks[0])
        self.assertEqual(c.ask(GET_CONFIG, 16), (STATUS, GET_CONFIG, b""))

    def test_transcript_parses_requests_sent_together(self):
        rec = self.start(recordings=5)
        c = self.client(rec)
        c.login()
        # Camera commands are not answered; several requests in one send are still told apart by body size.
        c.sock.sendall(struct.pack("<HH", PTZ_UP, 3) + struct.pack("<HH", 0x0409, 3)
                       + struct.pack("<HHIII", FILE_LIST, 0, 96, 48, 0) + struct.pack("<HH", POLL, 0))
        entries = rec.transcript.wait_for("CMD_POLL")
        self.assertEqual(len(entries), 1)
        names = [(e["name"], e["parameter"], e["body"]) for e in rec.transcript.entries[1:]]
        self.assertEqual(names, [("CMD_PTZ_UP", 3, ""), ("CMD_PTZ_STOP", 3, ""),
                                 ("CMD_FILE_LIST", 0, struct.pack("<III", 96, 48, 0).hex()),
                                 ("CMD_POLL", 0, "")])
        e = rec.transcript.entries[1]
        self.assertEqual(e["address"], rec.config.address)
        self.assertEqual(e["peer"].split(":")[0], c.address)
        self.assertLessEqual(rec.transcript.entries[0]["time"], e["time"])
        self.assertEqual(struct.unpack_from("<HHII", c.exact(12)), (FILE_LIST, 0, 96, 48))


class FaultTest(SimTest):
    def test_status_logout_and_garbage_answers(self):
        rec = self.start(recordings=0)
        c = self.client(rec)
        c.login()
        cases = [
            ({"on": "CMD_USER_LIST", "action": "status"}, USER_LIST, struct.pack("<HH", STATUS, 0x0102)),
            ({"on": "CMD_POLL", "action": "status", "code": "0x1106"}, POLL, struct.pack("<HH", STATUS, 0x1106)),
            ({"on": "CMD_POLL", "action": "logout"}, POLL, struct.pack("<HH", LOGOUT, 5)),
            ({"on": "CMD_POLL", "action": "status", "code": "ST_BUSY"}, POLL, struct.pack("<HH", STATUS, 2)),
            ({"on": "CMD_LOG_PAGE", "action": "truncate", "keep": 10}, LOG_PAGE, None),
        ]
        for rule, command, expected in cases:
            with self.subTest(rule=rule):
                rec.add_rule(rule)
                c.send(command)
                got = c.reply()
                if expected is not None:
                    self.assertEqual(got, expected)
                else:
                    self.assertEqual(len(got), 10)
                    self.assertEqual(struct.unpack_from("<HH", got), (LOG_PAGE, 0))
                self.assertTrue(c.silent(0.1))
        rec.add_rule({"on": "*", "action": "garbage", "size": 50})
        c.send(LOG_COUNT)
        garbage = c.exact(50)
        self.assertNotEqual(garbage[:2], struct.pack("<H", LOG_COUNT))
        self.assertEqual(c.ask(POLL), (LIVE, 0x000F, b""))

    def test_silence_stall_and_disconnect(self):
        rec = self.start(recordings=0)
        c = self.client(rec)
        c.login()
        rec.add_rule({"on": "CMD_POLL", "action": "ignore", "skip": 1, "times": 2})
        c.send(POLL)
        self.assertEqual(struct.unpack_from("<HH", c.reply()), (LIVE, 0x000F))
        for _ in range(2):
            c.send(POLL)
            self.assertTrue(c.silent(0.2))
        self.assertEqual(c.ask(POLL)[:2], (LIVE, 0x000F))
        rec.add_rule({"on": "CMD_POLL", "action": "stall", "seconds": 0.5})
        c.send(POLL)
        self.assertTrue(c.silent(0.2))
        self.assertEqual(struct.unpack_from("<HH", c.reply()), (LIVE, 0x000F))
        rec.add_rule({"on": "CMD_POLL", "action": "disconnect"})
        c.send(POLL)
        self.assertEqual(c.reply(), b"")
        d = self.client(rec)
        d.login()
        rec.add_rule({"on": "CMD_USER_LIST", "action": "stall"})
        d.send(USER_LIST)
        self.assertTrue(d.silent(0.3))

    def test_split_and_oversized_chunked_replies(self):
        rec = self.start(recordings=5, recording_mask=0x0001)
        c = self.client(rec)
        c.login()
        rec.add_rule({"on": "CMD_USER_LIST", "action": "split", "parts": 3, "gap": 0.1})
        c.send(USER_LIST)
        first = c.reply()
        self.assertLess(len(first), 324)
        rest = c.exact(324 - len(first))
        self.assertEqual(xor((first + rest)[4:])[:5], b"admin")
        rec.add_rule({"on": "CMD_FILE_LIST", "action": "split", "parts": 4, "gap": 0.1})
        c.send(FILE_LIST, 0, struct.pack("<II", 0, 240))
        pieces = [c.reply()]
        while sum(map(len, pieces)) < 252:
            pieces.append(c.reply())
        self.assertEqual([len(p) for p in pieces], [63] * 4)
        self.assertEqual(struct.unpack_from("<HHII", pieces[0]), (FILE_LIST, 0, 0, 240))
        rec.add_rule({"on": "CMD_FILE_LIST", "action": "oversize", "extra": 70000})
        c.send(FILE_LIST, 0, struct.pack("<II", 0, 240))
        head = c.exact(12)
        self.assertEqual(struct.unpack("<HHII", head), (FILE_LIST, 0, 0, 240 + 70000))
        c.exact(240 + 70000)
        self.assertTrue(c.silent(0.1))


class OtherRecordersTest(SimTest):
    """The options that make the simulator play recorders that fill in differently what the protocol leaves open."""

    def served_file(self, segments):
        path = os.path.join(tempfile.mkdtemp(), "20261205100000.qv2")
        self.addCleanup(shutil.rmtree, os.path.dirname(path))
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "recfixture", "recfixture.py"), "make", path,
                        "--layout", json.dumps({"segments": segments, "seed": 3})], check=True, capture_output=True)
        with open(path, "rb") as f:
            return path, f.read()

    def test_padding_unasked_replies_and_a_wrong_echo(self):
        rec = self.start(recordings=1, recording_mask=0x0001)
        c = self.client(rec)
        c.login()
        rec.add_rule({"on": "CMD_POLL", "action": "pad", "bytes": "aabb"})
        c.send(POLL)
        self.assertEqual(c.reply(), struct.pack("<HH", LIVE, 0x000F) + b"\xaa\xbb")
        rec.add_rule({"on": "CMD_POLL", "action": "unasked", "bytes": "07010500"})
        c.send(POLL)
        self.assertEqual(c.reply(), struct.pack("<HH", LIVE, 0x000F))
        self.assertEqual(c.reply(), struct.pack("<HH", FILE_COUNT, 5))
        _, _, info = c.ask(FILE_INFO, 0, ("/1:/%15s" % rec.recordings[0].name).encode() + b"\0")
        rec.add_rule({"on": "CMD_FILE_DATA", "action": "echo", "offset": 77, "entry": 9})
        head, data = c.chunk(FILE_DATA, struct.pack("<III", 0, 100, 0), head=16)
        self.assertEqual(struct.unpack("<HHIII", head), (FILE_DATA, 0, 77, 100, 9))
        self.assertEqual(data, rec.recordings[0].data[:100])

    def test_served_file_with_long_frames_in_one_chunk_or_in_many(self):
        path, whole = self.served_file([[[0x10, 0, 30000]] + [[0x01, 9, 0]] * 2050,
                                        [[0x10, 100, 65535], [0x00, 101, 500]]])
        for chunk in (0, 8192):
            with self.subTest(chunk=chunk):
                rec = self.start(recording_files=[path], chunk_size=chunk)
                c = self.client(rec)
                c.login()
                self.assertEqual(c.ask(FILE_COUNT)[:2], (FILE_COUNT, 1))
                first, records = c.chunk(FILE_LIST, struct.pack("<II", 0, 48))
                self.assertEqual(records[:14], b"20261205100000")
                self.assertEqual(records[45], 2, "the channels its entries name")
                _, _, info = c.ask(FILE_INFO, 0, b"/1:/ 20261205100000\0")
                length, entries, last = struct.unpack("<III", info)
                self.assertEqual((length, entries), (len(whole), 2055))
                # The 65,535-byte frame and the 30,000-byte one, and the 8,236-byte index block.
                asks = [(FILE_DATA, struct.pack("<III", 30000 + 8236, 65535, 2052), 30000 + 8236, 65535, 16),
                        (FILE_DATA, struct.pack("<III", 0, 30000, 0), 0, 30000, 16),
                        (FILE_INDEX, struct.pack("<I", 30000), 30000, 8236, 12)]
                for command, body, offset, size, head in asks:
                    c.send(command, 0, body)
                    got, at = b"", offset
                    while len(got) < size:
                        h = c.exact(head)
                        self.assertEqual(struct.unpack_from("<HHI", h), (command, 0, at))
                        n = struct.unpack_from("<I", h, 8)[0]
                        self.assertLessEqual(n, chunk or size)
                        if head == 16:
                            self.assertEqual(struct.unpack_from("<I", h, 12)[0], struct.unpack_from("<I", body, 8)[0])
                        got += c.exact(n)
                        at += n
                    self.assertEqual(got, whole[offset:offset + size])
                    self.assertTrue(c.silent(0.1))


class CommandLineTest(unittest.TestCase):
    def test_script_transcript_and_commands(self):
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp)
        script = os.path.join(tmp, "script.json")
        transcript = os.path.join(tmp, "transcript.jsonl")
        with open(script, "w") as f:
            json.dump([{"on": "CMD_LOGIN", "action": "refuse", "code": "ST_UNAUTHORIZED"}], f)
        for _ in range(10):
            address = random_address()
            proc = subprocess.Popen([sys.executable, SIM, "--address", address, "--count", "2", "--script", script,
                                     "--transcript", transcript, "--recordings", "0", "--duration", "20",
                                     "--rule", '{"on": "CMD_LOG_COUNT", "action": "status", "times": 0}'],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            line = proc.stdout.readline().decode()
            if line.startswith("dvrsim ready"):
                break
            proc.wait()
        self.addCleanup(proc.stderr.close)
        self.addCleanup(proc.stdout.close)
        self.addCleanup(proc.stdin.close)
        self.addCleanup(proc.wait, 10)
        self.assertIn("model 0x0120 version 0x21", line)
        second = proc.stdout.readline().decode().split()[2]
        c = Client(address)
        self.addCleanup(c.close)
        self.assertEqual(c.login()[:2], (STATUS, 0x0107))
        self.assertEqual(c.login()[:2], (LOGIN_ACK, 1))
        proc.stdin.write(b"channels 0x0101 %s\n" % address.encode())
        proc.stdin.write(b'rule {"on": "CMD_POLL", "action": "status", "code": 5}\n')
        proc.stdin.flush()
        time.sleep(0.5)
        self.assertEqual(c.ask(POLL), (STATUS, 5, b""))
        self.assertEqual(c.ask(POLL), (LIVE, 0x0101, b""))
        self.assertEqual(c.ask(LOG_COUNT), (STATUS, LOG_COUNT, b""))
        d = Client(second)
        self.addCleanup(d.close)
        self.assertEqual(d.login()[:2], (STATUS, 0x0107))
        proc.stdin.write(b"quit\n")
        proc.stdin.flush()
        self.assertEqual(proc.wait(10), 0)
        with open(transcript) as f:
            lines = [json.loads(ln) for ln in f]
        self.assertEqual([(e["address"], e["name"]) for e in lines],
                         [(address, "CMD_LOGIN")] * 2 + [(address, "CMD_POLL")] * 2
                         + [(address, "CMD_LOG_COUNT"), (second, "CMD_LOGIN")])


if __name__ == "__main__":
    unittest.main()
