#pragma once
// QUILL_ASAN: 1 when built with AddressSanitizer, 0 otherwise. GCC says so with a macro, Clang
// only through __has_feature.

#if defined(__SANITIZE_ADDRESS__)
#define QUILL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_ASAN 1
#endif
#endif
#ifndef QUILL_ASAN
#define QUILL_ASAN 0
#endif
