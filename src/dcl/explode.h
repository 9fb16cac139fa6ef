// The decoder of the compressed entry format: one call with an input
// callback, an output callback, a work area of DCL_WORK_AREA_SIZE bytes and
// a context pointer that both callbacks receive.
#pragma once
#include "dcl/format.h"

// The decoder hands a buffer and a reference to the count of bytes it wants;
// the callback leaves the count unchanged and returns how many bytes it
// delivered (0 at end of input, never a failure by itself).
typedef unsigned (*dcl_read_fn)(char *buf, unsigned short *size, void *ctx);

// The decoder hands a buffer and a reference to the count of bytes in it.
typedef void (*dcl_write_fn)(char *buf, unsigned short *size, void *ctx);

// Returns DCL_OK, or the first of these that holds: DCL_SHORT_INPUT (the
// first input request delivered 4 bytes or fewer), DCL_BAD_DICT, then
// DCL_BAD_MODE from the header, then DCL_BAD_DATA while decoding (input ran
// out before the end code, or a copy distance reaches before the first
// output byte). dcl_result_words (dcl.h) says what each means.
dcl_result dcl_explode(dcl_read_fn read_fn, dcl_write_fn write_fn, char *work_area, void *ctx);
