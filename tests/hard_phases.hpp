#pragma once
// Every double close to a nonzero multiple of pi/2: the phases whose sine or
// cosine is tiny, where argument reduction needs the most bits. Listed
// exhaustively, binade by binade, by walking the orbit of the rotation
// m -> m·ulp·2/pi (mod 1) with continued-fraction steps instead of one
// significand at a time.
#include <cstdint>
#include <functional>
#include <span>

namespace wavrot_test {

__extension__ typedef unsigned __int128 uint128;

// A positive double x within delta of k·pi/2 for an integer k >= 1.
struct hard_phase {
  double x;
  double offset; // x - k·pi/2 in radians, good to 2^-130 before its rounding to double
  int quadrant;  // k mod 4: sin(x) is about +-offset when even, cos(x) when odd
};

// Calls `piece` with successive runs, in ascending order, of every double x
// in [lo, hi) with |x - k·pi/2| < delta for some integer k >= 1. hi may be
// infinity; 0 <= lo, 0 < delta <= 1/16. Membership is decided to within
// 2^-63·delta + 2^-74 of the boundary. Negative phases are the negations of
// these.
void enumerate_hard_phases(double lo, double hi, double delta,
                           const std::function<void(std::span<const hard_phase>)>& piece);

template <class F>
void for_each_hard_phase(double lo, double hi, double delta, F&& f) {
  enumerate_hard_phases(lo, hi, delta, [&f](std::span<const hard_phase> run) {
    for (const hard_phase& p : run) f(p);
  });
}

// About how many phases enumerate_hard_phases lists for these arguments
// (hard phases are spread evenly over the significands of a binade).
double expected_hard_phase_count(double lo, double hi, double delta);

// delta, halved until about `limit` phases or fewer lie in [lo, hi). The
// smaller delta still lists every phase of the range that close, the hardest
// ones included.
double delta_for_at_most(double lo, double hi, double delta, double limit);

// The phase count a big test may run: WAVROT_DIFFERENTIAL_FRAMES when set
// (cut down under the sanitizers), else `default_limit`.
double hard_phase_limit(double default_limit);

// The building block: the smallest t in [0, limit) with
// (y + t·step) mod 2^128 < width, or `limit` when there is none. Needs
// width <= 2^127.
std::uint64_t first_orbit_hit(uint128 y, uint128 step, uint128 width, std::uint64_t limit);

} // namespace wavrot_test
