"""Command line of the simulator: start recorders, apply scripts, take commands on standard input."""

import argparse
import ipaddress
import json
import signal
import sys
import threading

from . import wire
from .recorder import Config, Recorder, Rule, Transcript


def _int(text):
    return int(text, 0)


def _numbers(text):
    return frozenset(int(t, 0) for t in text.split(",") if t.strip())


def _model(text):
    return wire.MODELS[text] if text in wire.MODELS else int(text, 0)


def _users(text):
    users = []
    for item in text.split(","):
        uid, password, priority = item.split(":")
        if len(uid) > 8 or len(password) > 8:
            raise argparse.ArgumentTypeError("user ids and passwords have at most 8 characters")
        users.append((uid, password, int(priority)))
    if len(users) > wire.USER_SLOTS:
        raise argparse.ArgumentTypeError("a recorder has 16 user slots")
    return users


def _key(text):
    key = bytes.fromhex(text)
    if not key:
        raise argparse.ArgumentTypeError("the login key needs at least one byte")
    return key


def parser():
    p = argparse.ArgumentParser(prog="dvrsim", description="Simulated recorders on loopback addresses.")
    p.add_argument("--address", default="127.0.0.1", help="address of the first recorder (default 127.0.0.1)")
    p.add_argument("--count", type=int, default=1, help="recorders on consecutive addresses (default 1)")
    p.add_argument("--control-port", type=int, default=wire.CONTROL_PORT)
    p.add_argument("--video-port", type=int, default=wire.VIDEO_PORT, help="TCP live video port")
    p.add_argument("--udp-port", type=int, default=wire.VIDEO_PORT, help="client port that UDP frames go to")
    p.add_argument("--model", type=_model, default=0x0120,
                   help="model code or one of %s (default nrt-mpeg4)" % ", ".join(wire.MODELS))
    p.add_argument("--version", type=_int, help="software version byte (default: one the model's clients accept)")
    p.add_argument("--login-key", type=_key, default=wire.DEFAULT_LOGIN_KEY, help="login key in hexadecimal")
    p.add_argument("--login-param", type=_int, help="login acknowledgement parameter (default: user priority)")
    p.add_argument("--users", type=_users, help="slot list id:password:priority,... (slot 0 first)")
    p.add_argument("--channels", type=_int, default=0x000F, help="available channel mask (default 0x000F)")
    p.add_argument("--wide", type=_int, default=0, help="mask of channels with 640-wide pictures")
    p.add_argument("--fps", type=float, default=10.0, help="live frames per second per channel")
    p.add_argument("--still", action="store_true",
                   help="every live frame of a channel is the key frame it started on")
    p.add_argument("--sensors", type=_int, default=0, help="sensor bits in the live frame headers")
    p.add_argument("--recordings", type=int, default=3, help="number of recordings (default 3)")
    p.add_argument("--recording-channels", type=_int, help="channels in the recordings (default: first four)")
    p.add_argument("--recording-minutes", type=float,
                   help="the recordings hold MINUTES (and one and two more) of frames at --fps each "
                        "(default: a few seconds; --demo: 3)")
    p.add_argument("--log-records", type=int, default=50, help="event log records ever written (default 50)")
    p.add_argument("--recording-file", action="append", default=[],
                   help="serve this recording file (repeatable); replaces the generated recordings")
    p.add_argument("--chunk-size", type=int, default=0,
                   help="send frame and index replies longer than this many data bytes as several chunks")
    p.add_argument("--key-sequence-zero", action="store_true",
                   help="sequence 0 on every key frame; a repeated live request does not restart a channel")
    p.add_argument("--drop", type=_numbers, default=(),
                   help="live frames (from 0, per channel of a session) that are never sent, e.g. 13,40")
    p.add_argument("--sign-text", help="20-character fixed part of the segment signature key")
    p.add_argument("--key-code", help="key code XX-XX-XX the recordings are signed with")
    p.add_argument("--reply-gap", type=float, default=0.01, help="least seconds between two replies")
    p.add_argument("--script", help="JSON file with a list of rules")
    p.add_argument("--rule", action="append", default=[], help="one rule as JSON (repeatable)")
    p.add_argument("--transcript", help="append every request to this file, one JSON line each")
    p.add_argument("--demo", action="store_true", help="all 16 channels moving, 640-wide ones among them")
    p.add_argument("--duration", type=float, help="stop after this many seconds")
    return p


def configs(args):
    first = ipaddress.IPv4Address(args.address)
    if not first.is_loopback:
        raise SystemExit("dvrsim: recorders listen on loopback addresses only")
    kw = dict(control_port=args.control_port, video_port=args.video_port, udp_port=args.udp_port,
              model=args.model, version=args.version, login_key=args.login_key, login_param=args.login_param,
              available=args.channels, wide=args.wide, fps=args.fps, still=args.still, sensors=args.sensors,
              recordings=args.recordings, recording_mask=args.recording_channels,
              recording_minutes=args.recording_minutes,
              log_records=args.log_records, reply_gap=args.reply_gap, recording_files=args.recording_file,
              chunk_size=args.chunk_size, key_sequence_zero=args.key_sequence_zero, drop=args.drop)
    if args.users:
        kw["users"] = args.users
    if args.sign_text is not None:
        kw["sign_text"] = args.sign_text
    if args.key_code is not None:
        kw["key_code"] = args.key_code
    if args.demo:
        kw.update(available=0xFFFF, wide=0xFF00)
        # Long enough to show seeking, and playback at the speeds the slider offers.
        if args.recording_minutes is None:
            kw["recording_minutes"] = 3
    result = []
    for i in range(args.count):
        address = first + i
        if not address.is_loopback:
            raise SystemExit("dvrsim: %s is not a loopback address" % address)
        result.append(Config(address=str(address), **kw))
    return result


def command(recorders, line):
    """One line of standard input: rule JSON | sensors MASK [ADDRESS] | channels MASK [ADDRESS] | quit."""
    word, _, rest = line.strip().partition(" ")
    if not word:
        return True
    if word == "quit":
        return False
    if word == "rule":
        fields = json.loads(rest)
        for r in recorders:
            if fields.get("address") in (None, r.config.address):
                r.add_rule(Rule(fields))
    elif word in ("sensors", "channels"):
        parts = rest.split()
        mask = int(parts[0], 0)
        for r in recorders:
            if len(parts) < 2 or parts[1] == r.config.address:
                (r.set_sensors if word == "sensors" else r.set_available)(mask)
    else:
        print("dvrsim: unknown command %r" % word, file=sys.stderr, flush=True)
    return True


def main(argv=None):
    args = parser().parse_args(argv)
    rules = []
    if args.script:
        with open(args.script) as f:
            rules += json.load(f)
    rules += [json.loads(r) for r in args.rule]
    transcript = Transcript(args.transcript)
    recorders = []
    try:
        for config in configs(args):
            recorders.append(Recorder(config, transcript))
        for r in recorders:
            for fields in rules:
                if fields.get("address") in (None, r.config.address):
                    r.add_rule(Rule(fields))
            try:
                r.start()
            except OSError as e:
                print("dvrsim: cannot listen on %s (%s): another recorder simulator, a demo perhaps, may run there"
                      % (r.config.address, e.strerror), file=sys.stderr, flush=True)
                return 1
            users = [u for u in r.users if u[16]]
            print("dvrsim ready %s control %d video %d model 0x%04X version 0x%02X channels 0x%04X user %s" % (
                r.config.address, r.config.control_port, r.config.video_port, r.config.model,
                r.config.version, r.available, users[0][0:8].rstrip(b"\0").decode("latin-1") if users else "-"),
                flush=True)
        done = threading.Event()
        signal.signal(signal.SIGTERM, lambda *_: done.set())

        def read_stdin():
            for line in sys.stdin:
                if not command(recorders, line):
                    break
            else:
                return  # end of input: keep running until a signal or the duration ends
            done.set()

        threading.Thread(target=read_stdin, daemon=True).start()
        try:
            done.wait(args.duration)
        except KeyboardInterrupt:
            pass
    finally:
        for r in recorders:
            r.stop()
        transcript.close()
    return 0
