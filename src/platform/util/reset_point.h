#pragma once
// A folder's reset point (src/<folder>/<folder>_statics.cpp) puts every process-wide value the
// folder holds back to its first state, so a test starts clean. QUILLMOOR_RESET_POINT gives it
// the C name quillmoor_reset_<layer>_statics as well: the tests' helper
// (tests/support/reset_statics.h) calls each one a test program links by that name, lowest
// layer first, without naming the folders above the tests' own, and each library keeps its
// reset point linked (cmake/quillmoor.cmake).

#define QUILLMOOR_RESET_POINT(layer, function) \
    extern "C" void quillmoor_reset_##layer##_statics() { function(); }
