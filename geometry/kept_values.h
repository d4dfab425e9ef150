#pragma once
// Values that many vertices of one call share (the sine and cosine of a ring's
// angle, a radial direction), computed once instead of at every vertex. The
// table lives on the stack: beyond its capacity a value is computed again each
// time it is asked for, so no count, however large, allocates anything.

namespace prim {

template <class T, class ValueOf>
class KeptValues {
public:
    static const long long capacity = 8192;

    // f(0) .. f(count - 1); a count below 1 keeps nothing.
    KeptValues(long long count, ValueOf f)
        : valueOf_(f), kept_(count <= 0 ? 0 : count < capacity ? count : capacity)
    {
        for (long long k = 0; k < kept_; k++)
            values_[k] = valueOf_(k);
    }

    T operator[](long long k) const { return k >= 0 && k < kept_ ? values_[k] : valueOf_(k); }

private:
    ValueOf valueOf_;
    long long kept_;
    T values_[capacity];
};

template <class ValueOf>
auto keptValues(long long count, ValueOf f)
{
    return KeptValues<decltype(f(0LL)), ValueOf>(count, f);
}

} // namespace prim
