// The reference coders (Debian's amd64 libraries) are linked into native
// builds only; a cross build has no copy for its target. Tests whose point is
// the comparison skip there; tests that also compare keep their own checks.
#pragma once
#include <gtest/gtest.h>

#ifndef TORVASK_REFERENCE_CODERS
#error "TORVASK_REFERENCE_CODERS comes from the reference_coders library"
#endif

constexpr bool reference_coders = TORVASK_REFERENCE_CODERS != 0;

#define SKIP_WITHOUT_REFERENCE_CODERS() \
    if (!reference_coders) GTEST_SKIP() << "the reference coders are not built for this target"
