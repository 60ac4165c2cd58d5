// Component-wise helpers shared by the vector, quaternion and colour
// functions, which all lay out N floats in a row.
#pragma once

#include "platform/d3dx8.h"

namespace platform::d3dx {

// out[i] = f(a[i], b[i]) for the N components; out may be a or b.
template <int N, class T, class F>
T* EachComponent(T* out, const T* a, const T* b, F f) {
    const float* pa = static_cast<const float*>(*a);
    const float* pb = static_cast<const float*>(*b);
    float r[N];
    for (int i = 0; i < N; ++i) r[i] = f(pa[i], pb[i]);
    float* po = static_cast<float*>(*out);
    for (int i = 0; i < N; ++i) po[i] = r[i];
    return out;
}

template <int N, class T>
float Dot(const T* a, const T* b) {
    const float* pa = static_cast<const float*>(*a);
    const float* pb = static_cast<const float*>(*b);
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
