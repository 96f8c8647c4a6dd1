// Which decoder a channel's pictures need: set from the recorder's model at login, or from a file's type.
#pragma once

enum DecoderKind { DECODER_NONE = 0, DECODER_H263 = 1, DECODER_MPEG4 = 2 };
