#pragma once
// A sine and a cosine together, sine first: of one phase or of a vector of
// them, as singles, doubles, double-doubles or extended values. Outside the
// unnamed namespace, since the reference's interface returns it.
namespace wavrot::fp {

template <class T>
struct sin_cos {
  T sin;
  T cos;
};

} // namespace wavrot::fp
