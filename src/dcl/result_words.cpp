// The words of every result, the decoder's and the library's, for a
// message.
#include "dcl.h"

// Maps a result code to a fixed English string literal, so the caller gets static storage that it
// must neither free nor modify, and no call returns null.
const char *dcl_result_words(dcl_result result) {
    switch (result) {
    case DCL_OK: return "the stream was read or written to its end";
    case DCL_BAD_DICT: return "bad dictionary byte in the compressed data";
    case DCL_BAD_MODE: return "bad literal coding byte in the compressed data";
    // The decoder tests the size before the header bytes, so 4 bytes with a bad dictionary byte
    // still give this result.
    case DCL_SHORT_INPUT: return "compressed data too short (4 bytes or fewer)";
    case DCL_BAD_DATA: return "compressed data truncated or corrupt";
    case DCL_BAD_PARAM: return "coding, dictionary size or level out of range, or a null pointer";
    case DCL_NO_ROOM: return "the output buffer is too small";
    case DCL_READ_FAILED: return "the input could not be read";
    case DCL_WRITE_FAILED: return "the output could not be written";
    case DCL_NO_MEMORY: return "out of memory";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum.
    return "unknown result";
}
