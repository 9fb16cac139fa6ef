// Shell wildcards, as the host's shell matches them: "*" any run of
// characters ("/" too), "?" one, "[...]" one of a set ("[!...]" none of
// it), "\\" takes the next character as it is. No file service: not counted.
#pragma once

bool host_wildcard_match(const char *pattern, const char *text);

// The same match in our own code, which Windows uses; on POSIX fnmatch(3)
// serves.
bool host_wildcard_match_bytes(const char *pattern, const char *text);
