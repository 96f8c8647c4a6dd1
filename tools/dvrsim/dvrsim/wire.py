"""Command codes, status codes and the byte layouts that a recorder and its clients exchange."""

import struct

CONTROL_PORT = 2710
VIDEO_PORT = 2711

# 9-character text, a zero byte, a 16-character text, two zero bytes.
DEFAULT_LOGIN_KEY = b"Talvenrik\0Hesperon Gild Co\0\0"

CMD_LOGIN_ACK = 0x0001
CMD_STATUS = 0x0002
CMD_POLL = 0x0003
CMD_LOGOUT = 0x0004
CMD_LOGIN = 0x0101
CMD_USER_LIST = 0x0102
CMD_SET_USER = 0x0103
CMD_LIVE_CHANNELS = 0x0106
CMD_FILE_COUNT = 0x0107
CMD_FILE_INFO = 0x0108
CMD_LOG_COUNT = 0x010A
CMD_LOG_PAGE = 0x010B
CMD_FILE_LIST = 0x0201
CMD_FILE_INDEX = 0x0202
CMD_FILE_DATA = 0x0203
CMD_PTZ_UP = 0x0401
CMD_PTZ_DOWN = 0x0402
CMD_PTZ_LEFT = 0x0403
CMD_PTZ_RIGHT = 0x0404
CMD_PTZ_ZOOM_UP = 0x0405
CMD_PTZ_ZOOM_DOWN = 0x0406
CMD_PTZ_FOCUS_LEFT = 0x0407
CMD_PTZ_FOCUS_RIGHT = 0x0408
CMD_PTZ_STOP = 0x0409
CMD_GET_CONFIG = 0x0801
CMD_SET_CONFIG = 0x0802

CMD_FLAG_CHUNKED = 0x0200

COMMAND_NAMES = {value: name for name, value in globals().items()
                 if name.startswith("CMD_") and name != "CMD_FLAG_CHUNKED"}
COMMAND_CODES = {name: value for value, name in COMMAND_NAMES.items()}

ST_BUSY = 0x0002
ST_REJECTED = 0x0003
ST_ID_IN_USE = 0x0004
ST_DISCONNECTED = 0x0005
ST_LOGIN_FAILED = 0x0101
ST_USER_LIST_FAILED = 0x0102
ST_SET_USER_FAILED = 0x0103
ST_UNAUTHORIZED = 0x0107
ST_LOG_FAILED = 0x010B
ST_TRANSFER_FAILED = 0x0201
ST_CONFIG_FAILED = 0x0801
ST_NO_CHANNEL = 0x1106

STATUS_CODES = {name: value for name, value in globals().items() if name.startswith("ST_")}

# Body bytes that follow the header of each request a client sends.  CMD_FILE_LIST is special: its first
# request carries {offset 0, length}, every later one {offset, length, 0}.
REQUEST_BODY = {
    CMD_POLL: 0, CMD_LOGOUT: 0, CMD_LOGIN: 20, CMD_USER_LIST: 0, CMD_SET_USER: 20, CMD_LIVE_CHANNELS: 0,
    CMD_FILE_COUNT: 0, CMD_FILE_INFO: 20, CMD_LOG_COUNT: 0, CMD_LOG_PAGE: 0, CMD_FILE_LIST: 8,
    CMD_FILE_INDEX: 4, CMD_FILE_DATA: 12, CMD_GET_CONFIG: 0, CMD_SET_CONFIG: 128,
}
for _code in range(CMD_PTZ_UP, CMD_PTZ_STOP + 1):
    REQUEST_BODY[_code] = 0

HEADER = struct.Struct("<HH")
FRAME_HEADER = struct.Struct("<IHBBBBBBHBB")
FRAME_HEADER_SIZE = 16
MAX_FRAME_PAYLOAD = 65520
# Largest payload of one IPv4 UDP datagram minus the frame header.
MAX_UDP_PAYLOAD = 65507 - FRAME_HEADER_SIZE

LOG_RING_PAGES = 2048
LOG_PAGE_RECORDS = 8
LOG_RECORD_SIZE = 64
USER_RECORD_SIZE = 20
USER_SLOTS = 16
CONFIG_BLOCK_SIZE = 128
FILE_RECORD_SIZE = 48
FILE_RECORD_SIZE_OLD = 44
CHUNK_LIMIT = 8192
# The most data one reply carries: a whole recorded frame (its index entry's 16-bit size).
CHUNK_DATA_LIMIT = 65535

MODELS = {
    "nrt-h263": 0x0110, "nrt-mpeg4": 0x0120, "vz-h263": 0x0210, "vz-mpeg4": 0x0220, "unknown": 0x0330,
}
# A version each family's clients accept: NRT models need major 2, VZ models major 1.
DEFAULT_VERSION = {0x0110: 0x21, 0x0120: 0x21, 0x0210: 0x13, 0x0220: 0x13}


def command_name(code):
    return COMMAND_NAMES.get(code, "0x%04X" % code)


def parse_command(text):
    """A command given by name (CMD_POLL, POLL) or number (3, 0x0003)."""
    if isinstance(text, int):
        return text
    name = text.upper()
    if not name.startswith("CMD_") and not name.startswith("0X") and not name.isdigit():
        name = "CMD_" + name
    if name in COMMAND_CODES:
        return COMMAND_CODES[name]
    return int(text, 0)


def parse_status(value):
    if isinstance(value, int):
        return value
    name = value.upper()
    if not name.startswith("ST_") and ("ST_" + name) in STATUS_CODES:
        name = "ST_" + name
    if name in STATUS_CODES:
        return STATUS_CODES[name]
    return int(value, 0)


def header(command, parameter=0):
    return HEADER.pack(command & 0xFFFF, parameter & 0xFFFF)


def decoder_kind(model):
    """1 for H.263 models, 2 for MPEG-4 models, as the client reads the model code's low byte."""
    return (model & 0xFF) >> 4


def generation_flag(model, version):
    """Which remote file record width the client expects: 0 means 44-byte records."""
    if model in (0x0210, 0x0220):
        return version & 0x0F
    if model in (0x0110, 0x0120):
        return 1
    return 0
