#pragma once
// What the processor offers beyond the build's baseline, asked once, for the
// frame loops that have a faster form. Chosen at run time by an ordinary
// branch: no ifunc resolvers, which run before the sanitizers' runtimes exist.

namespace Dotfield {

inline bool processorHasAVX2() {
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported;
#else
    return false;
#endif
}

// AVX-512 with byte and word instructions, on processors that also have VBMI
// (Ice Lake and later, Zen 4): the first ones to run 512-bit integer work
// without lowering the core's clock for a while after each burst. Earlier
// ones take the 256-bit loops.
inline bool processorPrefersAVX512() {
#if defined(__x86_64__)
    static const bool supported =
        __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;
    return supported;
#else
    return false;
#endif
}

} // namespace Dotfield
