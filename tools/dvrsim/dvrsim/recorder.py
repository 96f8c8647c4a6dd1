"""One simulated recorder: its control port, its TCP video port, its UDP sender and what it keeps (users,
event log, channel settings, recordings)."""

import datetime
import json
import random
import socket
import struct
import threading
import time

from peercrypt import crypt_fresh

from . import media, wire
from .recording import recording_from_file, recording_list

DEFAULT_USERS = [("admin", "1234", 1), ("guard", "5678", 2), ("viewer", "0000", 3)]
DEFAULT_SIGN_TEXT = "OvrinRecordSeal-2026"
DEFAULT_KEY_CODE = "5A-3C-96"

LOG_TEXTS = ["Power On", "Video Loss CH%d", "Sensor %d On", "Motion CH%d", "Sensor %d Off", "Admin Login",
             "Record Start", "Disk Full"]


class Config:
    """Everything a recorder can be told on the command line; the defaults are the protocol's values."""

    def __init__(self, **kw):
        self.address = "127.0.0.1"
        self.control_port = wire.CONTROL_PORT
        self.video_port = wire.VIDEO_PORT
        self.udp_port = wire.VIDEO_PORT
        self.model = 0x0120
        self.version = None
        self.login_key = wire.DEFAULT_LOGIN_KEY
        self.login_param = None
        self.users = list(DEFAULT_USERS)
        self.available = 0x000F
        self.wide = 0x0000
        self.fps = 10.0
        self.still = False
        self.sensors = 0
        self.recordings = 3
        self.recording_minutes = None
        self.recording_mask = None
        self.log_records = 50
        self.recording_files = []
        self.chunk_size = 0
        self.key_sequence_zero = False
        self.drop = ()
        self.sign_text = DEFAULT_SIGN_TEXT
        self.key_code = DEFAULT_KEY_CODE
        self.reply_gap = 0.01
        self.media_dir = media.MEDIA_DIR
        for k, v in kw.items():
            if not hasattr(self, k):
                raise TypeError("unknown recorder setting %s" % k)
            setattr(self, k, v)
        if self.version is None:
            self.version = wire.DEFAULT_VERSION.get(self.model, 0x10)

    @property
    def kind(self):
        # Unknown models get MPEG-4 pictures: a client refuses them before it decodes anything.
        return 1 if wire.decoder_kind(self.model) == 1 else 2


class Rule:
    """A scripted misbehaviour: what to do instead of (or to) the normal answer of matching requests.

    on: command name or number, or "*"; skip: matching requests to let through first; times: how many
    requests it acts on (0: all).  Actions: refuse (login: status ST_LOGIN_FAILED, or with "param" an
    acknowledgement with that parameter), status (CMD_STATUS "code", default the request's own command code),
    logout (CMD_LOGOUT "code", default ST_DISCONNECTED), disconnect, stall ("seconds", default until the
    recorder stops), ignore (no answer), garbage ("size" random bytes), truncate (the first "keep" bytes),
    oversize ("extra" more bytes; a chunked reply also claims them in its length), split (the answer in
    "parts" sends, "gap" seconds apart), pad ("bytes", hex, after the answer in the same send, its length
    fields untouched), unasked ("bytes", hex, sent on their own after the answer: a reply nobody asked for),
    echo (a chunked answer naming "offset" and/or "entry" instead of the ones asked for).
    """

    ACTIONS = ("refuse", "status", "logout", "disconnect", "stall", "ignore", "garbage", "truncate",
               "oversize", "split", "pad", "unasked", "echo")

    def __init__(self, fields):
        if isinstance(fields, str):
            fields = json.loads(fields)
        fields = dict(fields)
        on = fields.pop("on", "*")
        self.command = None if on == "*" else wire.parse_command(on)
        self.action = fields.pop("action")
        if self.action not in self.ACTIONS:
            raise ValueError("unknown action %r" % self.action)
        self.address = fields.pop("address", None)
        self.skip = int(fields.pop("skip", 0))
        self.times = int(fields.pop("times", 1))
        self.params = fields
        self.seen = 0
        self.applied = 0

    def take(self, address, command):
        if self.command is not None and self.command != command:
            return False
        if self.address is not None and self.address != address:
            return False
        self.seen += 1
        if self.seen <= self.skip or (self.times and self.applied >= self.times):
            return False
        self.applied += 1
        return True


class Transcript:
    """Every request every recorder received, in order; optionally also written to a file, one JSON line each."""

    def __init__(self, path=None):
        self.entries = []
        self._cond = threading.Condition()
        self._file = open(path, "a", buffering=1) if path else None

    def add(self, entry):
        with self._cond:
            self.entries.append(entry)
            if self._file:
                self._file.write(json.dumps(entry) + "\n")
            self._cond.notify_all()

    def requests(self, name=None, address=None):
        with self._cond:
            return [e for e in self.entries
                    if (name is None or e["name"] == name) and (address is None or e["address"] == address)]

    def wait_for(self, name, count=1, timeout=5.0, address=None):
        """The first `count` requests of that name, waiting for them up to timeout seconds."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                found = [e for e in self.entries
                         if e["name"] == name and (address is None or e["address"] == address)]
                left = deadline - time.monotonic()
                if len(found) >= count or left <= 0:
                    return found
                self._cond.wait(left)

    def close(self):
        if self._file:
            self._file.close()
            self._file = None


class _Closed(Exception):
    pass


class Session:
    """One client's control connection."""

    def __init__(self, recorder, sock, peer):
        self.recorder = recorder
        self.sock = sock
        self.peer = peer
        self.send_lock = threading.Lock()
        self.last_send = 0.0
        self.logged_in = False
        self.streamed = 0
        self.sequence = [0] * 16
        self.position = [0] * 16
        self.frames = [0] * 16
        self.recording = None
        self.open = True

    def send(self, data, parts=1, gap=0.0):
        """One reply in one send (or, scripted, in several); replies are spaced so that a client that takes
        one receive as one reply never gets two in one."""
        with self.send_lock:
            wait = self.last_send + self.recorder.config.reply_gap - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            try:
                if parts <= 1:
                    self.sock.sendall(data)
                else:
                    step = max(1, -(-len(data) // parts))
                    for k in range(0, len(data), step):
                        if k:
                            time.sleep(gap)
                        self.sock.sendall(data[k:k + step])
            except OSError:
                self.open = False
            self.last_send = time.monotonic()

    def close(self):
        self.open = False
        self.streamed = 0
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class Recorder:
    def __init__(self, config=None, transcript=None, **kw):
        self.config = config or Config(**kw)
        self.transcript = transcript or Transcript()
        self.rules = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._threads = []
        self.sessions = []
        self.video_clients = {}
        c = self.config
        self.sensors = c.sensors
        self.available = c.available
        self.users = [bytes(20)] * wire.USER_SLOTS
        for slot, (uid, password, priority) in enumerate(c.users):
            self.users[slot] = self._user_record(uid, password, priority)
        self.configs = [self._config_block(ch) for ch in range(16)]
        self.log = self._make_log(c.log_records)
        self.streams = {}
        for wide in (False, True):
            self.streams[wide] = media.load_stream(c.kind, wide, c.media_dir)
        mask = c.recording_mask if c.recording_mask is not None else (c.available & 0x000F)
        tracks = [(ch, self.streams[bool(c.wide >> ch & 1)]) for ch in range(16) if mask >> ch & 1]
        self._recordings = None
        self._recordings_lock = threading.Lock()
        if c.recording_files:
            self._recordings = [recording_from_file(path, i) for i, path in enumerate(c.recording_files)]
        elif not tracks:
            self._recordings = []
        self._tracks = tracks

    @property
    def recordings(self):
        # Long recordings take a while to build: only when a client first asks for them.
        with self._recordings_lock:
            if self._recordings is None:
                c = self.config
                self._recordings = recording_list(c.recordings, self._tracks, c.sign_text, c.key_code,
                                                  minutes=c.recording_minutes, fps=c.fps)
            return self._recordings

    # Start and stop

    def start(self):
        c = self.config
        self._sockets = []
        try:
            self._control = self._listen(c.control_port)
            self._video = self._listen(c.video_port)
            self._udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            self._sockets.append(self._udp)
            self._udp.bind((c.address, 0))
        except OSError:
            self._close_sockets()
            raise
        for target in (self._accept_control, self._accept_video, self._stream):
            self._spawn(target)
        return self

    def _close_sockets(self):
        for s in getattr(self, "_sockets", []):
            try:
                # Wakes a thread blocked in accept at once.
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def stop(self):
        self._stop.set()
        self._close_sockets()
        with self._lock:
            sessions = list(self.sessions)
            videos = [v for vs in self.video_clients.values() for v in vs]
        for s in sessions:
            s.close()
        for v in videos:
            try:
                v.close()
            except OSError:
                pass
        for t in self._threads:
            if t is not threading.current_thread():
                t.join(2)

    def _listen(self, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._sockets.append(s)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((self.config.address, port))
        s.listen(8)
        s.settimeout(0.2)
        return s

    def _spawn(self, target, *args):
        t = threading.Thread(target=target, args=args, daemon=True)
        t.start()
        self._threads.append(t)

    # Script interface

    def add_rule(self, rule):
        rule = rule if isinstance(rule, Rule) else Rule(rule)
        with self._lock:
            self.rules.append(rule)
        return rule

    def set_sensors(self, bits):
        self.sensors = bits & 0xFFFF

    def set_available(self, mask):
        self.available = mask & 0xFFFF

    def _rule_for(self, command):
        with self._lock:
            for rule in self.rules:
                if rule.take(self.config.address, command):
                    return rule
        return None

    # Stored data

    @staticmethod
    def _user_record(uid, password, priority):
        return struct.pack("<8s8sB3x", uid.encode("latin-1"), password.encode("latin-1"), priority)

    @staticmethod
    def _config_block(channel):
        # Bytes the client does not interpret carry a pattern it must send back unchanged.
        block = bytearray(((i * 29) ^ (channel * 53) ^ 0xA5) & 0xFF for i in range(wire.CONFIG_BLOCK_SIZE))
        struct.pack_into("<HB", block, 4, 2, channel % 9)
        block[83:88] = ("CAM%02d" % (channel + 1)).encode("ascii")
        return bytes(block)

    @staticmethod
    def _make_log(count):
        slots = wire.LOG_RING_PAGES * wire.LOG_PAGE_RECORDS
        ring = [bytes(wire.LOG_RECORD_SIZE)] * slots
        base = datetime.datetime(2026, 12, 18, 6, 0, 0)
        for k in range(count):
            when = base + datetime.timedelta(seconds=137 * k)
            text = LOG_TEXTS[k % len(LOG_TEXTS)]
            if "%d" in text:
                text = text % (k % 16 + 1)
            kind = k % 4
            ring[k % slots] = struct.pack("<I7H46s", (kind + 1) << 28, when.year, when.month, when.day,
                                          when.hour, when.minute, when.second, 0, text.encode("ascii"))
        # The count a client gets is where the ring stands: once it has wrapped, the pages after the newest
        # one hold the oldest records.
        reported = (count - 1) % slots + 1 if count else 0
        return ring, reported

    # Control connections

    def _accept_control(self):
        while not self._stop.is_set():
            try:
                sock, peer = self._control.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            session = Session(self, sock, peer)
            with self._lock:
                self.sessions.append(session)
            self._spawn(self._serve, session)

    def _read(self, session, n):
        data = b""
        while len(data) < n:
            try:
                chunk = session.sock.recv(n - len(data))
            except OSError:
                chunk = b""
            if not chunk:
                raise _Closed()
            data += chunk
        return data

    def _serve(self, session):
        try:
            while session.open and not self._stop.is_set():
                command, parameter = wire.HEADER.unpack(self._read(session, 4))
                length = wire.REQUEST_BODY.get(command, 0)
                body = self._read(session, length) if length else b""
                if command == wire.CMD_FILE_LIST and struct.unpack_from("<I", body)[0] != 0:
                    body += self._read(session, 4)
                self.transcript.add({
                    "time": time.time(), "address": self.config.address,
                    "peer": "%s:%d" % session.peer, "command": command, "name": wire.command_name(command),
                    "parameter": parameter, "body": body.hex(),
                })
                self._answer(session, command, parameter, body)
        except _Closed:
            pass
        finally:
            session.close()
            with self._lock:
                if session in self.sessions:
                    self.sessions.remove(session)

    def _answer(self, session, command, parameter, body):
        rule = self._rule_for(command)
        action = rule.action if rule else None
        p = rule.params if rule else {}
        if action == "disconnect":
            session.close()
            return
        if action == "stall":
            seconds = p.get("seconds")
            self._stop.wait(seconds)
            if seconds is None:
                return
        if action == "refuse" and command == wire.CMD_LOGIN and "param" in p:
            session.send(wire.header(wire.CMD_LOGIN_ACK, p["param"]) + self._model_dword())
            return
        if action in ("refuse", "status", "logout"):
            if action == "logout":
                code, reply_command = wire.parse_status(p.get("code", wire.ST_DISCONNECTED)), wire.CMD_LOGOUT
            else:
                default = wire.ST_LOGIN_FAILED if action == "refuse" and command == wire.CMD_LOGIN else command
                code, reply_command = wire.parse_status(p.get("code", default)), wire.CMD_STATUS
            session.send(wire.header(reply_command, code))
            return
        reply = self._handle(session, command, parameter, body)
        if action == "ignore":
            return
        if isinstance(reply, list):
            if action is None:
                for r in reply:
                    session.send(r)
                return
            reply = b"".join(reply)  # a scripted fault acts on the answer as a whole
        if action == "garbage":
            rnd = random.Random(p.get("seed", command))
            session.send(bytes(rnd.randrange(256) for _ in range(int(p.get("size", 64)))))
            return
        if reply is None:
            if action == "unasked":
                session.send(bytes.fromhex(p.get("bytes", "")))
            return
        if action == "truncate":
            reply = reply[:int(p.get("keep", len(reply) // 2))]
        elif action == "oversize":
            extra = int(p.get("extra", 70000))
            reply = bytearray(reply) + bytes((i * 7 + 3) & 0xFF for i in range(extra))
            code = struct.unpack_from("<H", reply)[0]
            if code & wire.CMD_FLAG_CHUNKED and len(reply) >= 12:
                struct.pack_into("<I", reply, 8, struct.unpack_from("<I", reply, 8)[0] + extra)
            reply = bytes(reply)
        elif action == "echo":
            # A recorder that does not echo what was asked: the chunk header names another offset or entry.
            reply = bytearray(reply)
            if "offset" in p:
                struct.pack_into("<I", reply, 4, int(p["offset"]))
            if "entry" in p and len(reply) >= 16:
                struct.pack_into("<I", reply, 12, int(p["entry"]))
            reply = bytes(reply)
        elif action == "pad":
            reply = reply + bytes.fromhex(p.get("bytes", "0000"))
        if action == "split":
            session.send(reply, int(p.get("parts", 3)), float(p.get("gap", 0.05)))
        else:
            session.send(reply)
        if action == "unasked":
            session.send(bytes.fromhex(p.get("bytes", "")))

    def _event(self, name, peer):
        """Video connections in the transcript, told from requests by a command of None."""
        self.transcript.add({"time": time.time(), "address": self.config.address, "peer": "%s:%d" % peer[:2],
                             "command": None, "name": name, "parameter": 0, "body": ""})

    def _model_dword(self):
        return struct.pack("<HBB", self.config.model, self.config.version, 0)

    def _handle(self, session, command, parameter, body):
        """The normal effect of a request; returns the reply bytes, or None for requests without a reply."""
        c = self.config
        h = wire.header
        if command == wire.CMD_LOGIN:
            plain = crypt_fresh(c.login_key, body)
            uid = plain[0:8].split(b"\0")[0]
            password = plain[8:16].split(b"\0")[0]
            for record in self.users:
                r_uid = record[0:8].split(b"\0")[0]
                r_password = record[8:16].split(b"\0")[0]
                if record[16] and r_uid == uid and r_password == password:
                    session.logged_in = True
                    param = c.login_param if c.login_param is not None else record[16]
                    return h(wire.CMD_LOGIN_ACK, param) + self._model_dword()
            return h(wire.CMD_STATUS, wire.ST_LOGIN_FAILED)
        if command == wire.CMD_POLL:
            return h(wire.CMD_LIVE_CHANNELS, self.available)
        if command == wire.CMD_LIVE_CHANNELS:
            wanted = parameter & self.available
            # Every request starts each wanted channel over at sequence 0 on a key frame: a client places its
            # panes anew before it asks, and a freshly placed pane takes a stream up only at sequence 0. A
            # channel that was already streamed goes on from its next key frame, so its picture keeps moving.
            # A recorder that marks every key frame with sequence 0 instead goes on with the streamed channels
            # as they were.
            for ch in range(16):
                if c.key_sequence_zero and session.streamed >> ch & 1:
                    continue
                if wanted >> ch & 1:
                    stream = self.streams[bool(c.wide >> ch & 1)]
                    keys = stream.key_indexes()
                    if session.streamed >> ch & 1:
                        at = session.position[ch] % len(stream.frames)
                        session.position[ch] = next((k for k in keys if k >= at), keys[0])
                    else:
                        session.position[ch] = keys[ch % len(keys)]
                    session.sequence[ch] = 0
            session.streamed = wanted
            # Not answered: the polls report the channels, and a spare reply could share a receive with the
            # answer to the client's next request.
            return None
        if command == wire.CMD_LOGOUT:
            session.streamed = 0
            session.open = False
            return None
        if command == wire.CMD_USER_LIST:
            return h(wire.CMD_USER_LIST) + crypt_fresh(c.login_key, b"".join(self.users))
        if command == wire.CMD_SET_USER:
            if parameter >= wire.USER_SLOTS:
                return h(wire.CMD_STATUS, wire.ST_SET_USER_FAILED)
            plain = crypt_fresh(c.login_key, body)
            self.users[parameter] = bytes(20) if plain[16] == 0 else plain[:17] + bytes(3)
            return None
        if command == wire.CMD_FILE_COUNT:
            return h(wire.CMD_FILE_COUNT, min(len(self.recordings), 0xFFFF))
        if command == wire.CMD_FILE_LIST:
            offset, length = struct.unpack_from("<II", body)
            old = wire.generation_flag(c.model, c.version) == 0
            size = wire.FILE_RECORD_SIZE_OLD if old else wire.FILE_RECORD_SIZE
            records = b"".join(r.record44() if old else r.record48() for r in self.recordings)
            first = offset // size
            take = min(length, max(0, len(records) - first * size)) // size * size
            data = records[first * size:first * size + take]
            return h(wire.CMD_FILE_LIST) + struct.pack("<II", offset, len(data)) + data
        if command == wire.CMD_FILE_INFO:
            text = body.split(b"\0")[0].decode("latin-1")
            session.recording = None
            if len(text) >= 4 and text[0] == "/" and text[2:4] == ":/" and text[1].isdigit():
                disk, name = int(text[1]) - 1, text[4:].strip()
                for r in self.recordings:
                    if r.name == name and r.disk == disk:
                        session.recording = r
                        break
            info = session.recording.file_info() if session.recording else bytes(12)
            return h(wire.CMD_FILE_INFO) + info
        if command == wire.CMD_FILE_INDEX:
            offset = struct.unpack("<I", body)[0]
            block = session.recording.index_block(offset) if session.recording else None
            if block is None:
                return h(wire.CMD_STATUS, wire.CMD_FILE_INDEX)
            return self._chunks(wire.CMD_FILE_INDEX, offset, block)
        if command == wire.CMD_FILE_DATA:
            offset, length, entry = struct.unpack("<III", body)
            if session.recording is None:
                return h(wire.CMD_STATUS, wire.CMD_FILE_DATA)
            data = session.recording.data[offset:offset + min(length, wire.CHUNK_DATA_LIMIT)]
            return self._chunks(wire.CMD_FILE_DATA, offset, data, entry)
        if command == wire.CMD_LOG_COUNT:
            return h(wire.CMD_LOG_COUNT) + struct.pack("<I", self.log[1])
        if command == wire.CMD_LOG_PAGE:
            ring, reported = self.log
            page = parameter >> 3
            if page < wire.LOG_RING_PAGES:
                records = b"".join(ring[page * 8:page * 8 + 8])
            else:
                records = bytes(wire.LOG_PAGE_RECORDS * wire.LOG_RECORD_SIZE)
            return h(wire.CMD_LOG_PAGE, parameter) + struct.pack("<I", reported) + records
        if command == wire.CMD_GET_CONFIG:
            if parameter >= 16:
                return h(wire.CMD_STATUS, wire.CMD_GET_CONFIG)
            return h(wire.CMD_GET_CONFIG, parameter) + self.configs[parameter]
        if command == wire.CMD_SET_CONFIG:
            if parameter >= 16:
                return h(wire.CMD_STATUS, wire.CMD_SET_CONFIG)
            self.configs[parameter] = body
            return None
        # Camera commands and unknown requests get no answer.
        return None

    def _chunks(self, command, offset, data, entry=None):
        """A chunked reply of data from offset; with --chunk-size, a longer one as several chunks of at most that
        many data bytes, continuing offsets and the same entry, each its own reply (a list)."""
        size = self.config.chunk_size
        pieces = [data[k:k + size] for k in range(0, len(data), size)] if size and len(data) > size else [data]
        replies = []
        at = offset
        for piece in pieces:
            head = struct.pack("<II", at, len(piece)) + (b"" if entry is None else struct.pack("<I", entry))
            replies.append(wire.header(command) + head + piece)
            at += len(piece)
        return replies[0] if len(replies) == 1 else replies

    # Live video

    def _accept_video(self):
        while not self._stop.is_set():
            try:
                sock, peer = self._video.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            # A client that stops reading loses its video connection rather than holding up every other one.
            sock.settimeout(5.0)
            self._event("VIDEO_CONNECT", peer)
            with self._lock:
                self.video_clients.setdefault(peer[0], []).append(sock)
            self._spawn(self._watch_video, peer, sock)

    def _watch_video(self, peer, sock):
        # Clients never send on the video connection; reading only notices its end.
        while not self._stop.is_set():
            try:
                if not sock.recv(4096):
                    break
            except socket.timeout:
                continue
            except OSError:
                break
        self._drop_video(peer[0], sock)

    def _drop_video(self, ip, sock):
        with self._lock:
            socks = self.video_clients.get(ip, [])
            if sock not in socks:
                return
            socks.remove(sock)
        try:
            self._event("VIDEO_CLOSE", sock.getpeername())
        except OSError:
            self._event("VIDEO_CLOSE", (ip, 0))
        try:
            sock.close()
        except OSError:
            pass

    def tcp_video_for(self, ip):
        with self._lock:
            socks = self.video_clients.get(ip)
            return socks[-1] if socks else None

    def frame(self, session, channel, now=None):
        """The next live frame of a channel for a session: 16-byte header and payload."""
        wide = bool(self.config.wide >> channel & 1)
        stream = self.streams[wide]
        frame = stream.frames[session.position[channel] % len(stream.frames)]
        if not self.config.still:
            # A still channel repeats the key frame it started on, so a viewer can be compared with one
            # decoded picture.
            session.position[channel] = (session.position[channel] + 1) % len(stream.frames)
        seq = 0 if self.config.key_sequence_zero and frame.key else session.sequence[channel]
        session.sequence[channel] = (seq + 1) & 0xFFFF
        t = time.localtime(now)
        head = wire.FRAME_HEADER.pack(len(frame.data), seq, channel, 1 if frame.key else 2, t.tm_hour,
                                      t.tm_min, min(t.tm_sec, 59), 0, self.sensors, 0x80 if wide else 0, 0)
        return head + frame.data

    def _stream(self):
        interval = 1.0 / self.config.fps
        next_tick = time.monotonic()
        while not self._stop.is_set():
            with self._lock:
                sessions = [s for s in self.sessions if s.open and s.streamed]
            sends = [(s, ch) for s in sessions for ch in range(16) if s.streamed >> ch & 1]
            gap = interval / (len(sends) + 1)
            for s, ch in sends:
                if self._stop.is_set():
                    return
                if not (s.open and s.streamed >> ch & 1):
                    continue
                data = self.frame(s, ch)
                number = s.frames[ch]
                s.frames[ch] += 1
                if number in self.config.drop:
                    continue  # lost on the way
                ip = s.peer[0]
                video = self.tcp_video_for(ip)
                try:
                    if video is not None:
                        video.sendall(data)
                    elif len(data) - wire.FRAME_HEADER_SIZE <= wire.MAX_UDP_PAYLOAD:
                        self._udp.sendto(data, (ip, self.config.udp_port))
                except OSError:
                    if video is not None:
                        self._drop_video(ip, video)
                self._stop.wait(gap)
            next_tick += interval
            delay = next_tick - time.monotonic()
            if delay < 0:
                next_tick = time.monotonic()
                delay = 0
            self._stop.wait(delay)
