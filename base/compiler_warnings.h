// Silences one compiler's known false positive around the single statement that meets it.
#pragma once

// GCC 12 at -O3 (the Release build) reports -Wrestrict ("__builtin_memcpy ... may
// overlap") inside libstdc++'s operator+(const char*, std::string&&), the concatenation
// of a literal and a temporary string: the copy it inlines into the temporary never
// overlaps its source. Bracket such a statement with these two; other statements, other
// warnings and other compilers are untouched, so a real overlap elsewhere is still seen.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define VELTRA_GCC12_FALSE_RESTRICT_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define VELTRA_GCC12_FALSE_RESTRICT_END _Pragma("GCC diagnostic pop")
#else
#define VELTRA_GCC12_FALSE_RESTRICT_BEGIN
#define VELTRA_GCC12_FALSE_RESTRICT_END
#endif
