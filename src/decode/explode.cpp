#include "decode/explode.h"
// placeholder until the decoder lands
int dcl_explode(dcl_read_fn, dcl_write_fn, char *) { return DCL_BAD_DATA; }
