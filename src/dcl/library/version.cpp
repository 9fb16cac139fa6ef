/*
 * Reports the version compiled into the library, whichever header its caller was built with.
 */
#include "dcl.h"

const char *dcl_version(void) { return DCL_VERSION_STRING; }
