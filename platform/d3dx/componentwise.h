// Component-wise helpers shared by the vector, quaternion and colour
// functions, which all lay out N floats in a row.
#pragma once

#include "platform/d3dx8.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace platform::d3dx {

// The N floats of a vector-like record, copied out as an array.
template <int N, class T>
std::array<float, N> Floats(const T& v) {
    static_assert(sizeof(T) == N * sizeof(float) && std::is_standard_layout_v<T>);
    std::array<float, N> f;
    std::memcpy(f.data(), &v, sizeof v);
    return f;
}

// out[i] = f(a[i], b[i]) for the N components; out may be a or b.
template <int N, class T, class F>
T* EachComponent(T* out, const T* a, const T* b, F f) {
    const std::array<float, N> pa = Floats<N>(*a), pb = Floats<N>(*b);
    std::array<float, N> r;
    for (int i = 0; i < N; ++i) r[i] = f(pa[i], pb[i]);
    std::memcpy(static_cast<void*>(out), r.data(), sizeof *out);
    return out;
}

template <int N, class T>
float Dot(const T* a, const T* b) {
    const std::array<float, N> pa = Floats<N>(*a), pb = Floats<N>(*b);
    float sum = 0.0f;
    for (int i = 0; i < N; ++i) sum += pa[i] * pb[i];
    return sum;
}

// A zero input gives zero rather than a division by zero.
template <int N, class T>
T* Normalise(T* out, const T* v) {
    const float len = std::sqrt(Dot<N>(v, v));
    return EachComponent<N>(out, v, v, [len](float a, float) { return len == 0.0f ? 0.0f : a / len; });
}

}  // namespace platform::d3dx
