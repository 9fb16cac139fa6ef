/*
 * Leaves matching to fnmatch without flags, so wildcards match "/" too.
 */
#include "host/wildcard.h"

#include <fnmatch.h>

bool host_wildcard_match(const char *pattern, const char *text) { return fnmatch(pattern, text, 0) == 0; }
