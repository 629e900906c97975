#pragma once
// What follows is compiled without optimisation: the optimiser's work on long test bodies was
// most of a test file's build. This comes last in the test code's precompiled header, so the
// templates that header holds (the standard library, JSON, GoogleTest), defined before it, keep
// the command line's level: the linker may take a test object's copy of one for the code under
// test too, and that copy stays optimised.
#pragma GCC optimize("O0")
