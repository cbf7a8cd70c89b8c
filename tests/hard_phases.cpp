#include "hard_phases.hpp"

#include "shards.hpp"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace wavrot_test {

namespace {

// Bits of 2/pi after the binary point, most significant first: enough for
// the quarter-turn count of the largest double (2^1024·2/pi) to 190 bits
// after its binary point, plus one word of reading room.
constexpr int two_over_pi_word_count = 21;

const std::vector<std::uint64_t>& two_over_pi_words() {
  static const std::vector<std::uint64_t> words = [] {
    constexpr int bits = 64 * two_over_pi_word_count;
    mpfr_t value;
    mpfr_init2(value, bits + 128); // 128 guard bits below the last one kept
    mpfr_const_pi(value, MPFR_RNDN);
    mpfr_ui_div(value, 2, value, MPFR_RNDN);
    mpfr_mul_2ui(value, value, bits, MPFR_RNDN);
    mpz_t integer;
    mpz_init(integer);
    mpfr_get_z(integer, value, MPFR_RNDZ);
    std::vector<std::uint64_t> result(two_over_pi_word_count);
    std::size_t written = 0;
    // 2/pi > 1/2: the integer has exactly `bits` bits, so every word is filled.
    mpz_export(result.data(), &written, 1, sizeof(std::uint64_t), 0, 0, integer);
    mpz_clear(integer);
    mpfr_clear(value);
    // pi stays cached per thread; this may be a worker about to end.
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    if (written != result.size()) throw std::logic_error("2/pi: unexpected bit count");
    return result;
  }();
  return words;
}

// Bit i of 2/pi, of weight 2^-i; zero for i <= 0, as 2/pi < 1.
unsigned two_over_pi_bit(int i) {
  if (i <= 0) return 0;
  const int index = i - 1;
  return static_cast<unsigned>(two_over_pi_words().at(static_cast<std::size_t>(index / 64)) >> (63 - index % 64)) & 1u;
}

// Bits first .. first+63 of 2/pi as one word, bit `first` at the top.
std::uint64_t two_over_pi_bits(int first) {
  std::uint64_t word = 0;
  for (int i = 0; i < 64; ++i) word = (word << 1) | two_over_pi_bit(first + i);
  return word;
}

// What one significand step of binade [2^e, 2^(e+1)) adds to x·2/pi, the
// count of quarter turns: ulp·2/pi with ulp = 2^(e-52).
struct binade_rotation {
  uint128 step;              // its fraction, 128 bits: the walk's rotation
  std::uint64_t precise[3];  // the same mod 4, 2 integer and 190 fraction bits, top word first
};

binade_rotation rotation_of_binade(int e) {
  // Bit i of 2/pi has weight 2^(s-i) in 2^s·2/pi: bit s-1 is the 2's place.
  const int s = e - 52;
  binade_rotation r;
  r.step = (uint128{two_over_pi_bits(s + 1)} << 64) | two_over_pi_bits(s + 65);
  r.precise[0] = two_over_pi_bits(s - 1);
  r.precise[1] = two_over_pi_bits(s + 63);
  r.precise[2] = two_over_pi_bits(s + 127);
  return r;
}

uint128 product(std::uint64_t a, std::uint64_t b) { return uint128{a} * b; }

// The phase m·ulp, its nearest multiple of pi/2 and the distance to it, from
// m·(ulp·2/pi) mod 4 to 190 fraction bits: error below m·2^-190 quarter turns.
hard_phase describe(const binade_rotation& r, std::uint64_t m, int e) {
  const uint128 low = product(m, r.precise[2]);
  const uint128 middle = product(m, r.precise[1]) + static_cast<std::uint64_t>(low >> 64);
  std::uint64_t w0 = static_cast<std::uint64_t>(low);
  std::uint64_t w1 = static_cast<std::uint64_t>(middle);
  std::uint64_t w2 = m * r.precise[0] + static_cast<std::uint64_t>(middle >> 64);
  // Round to the nearest integer (bit 62 of the top word is the 1's place).
  const int quadrant = static_cast<int>(((w2 + (std::uint64_t{1} << 61)) >> 62) & 3u);
  w2 -= static_cast<std::uint64_t>(quadrant) << 62;
  const bool negative = (w2 >> 63) != 0;
  if (negative) { // two's complement negation of the 192-bit remainder
    w0 = ~w0;
    w1 = ~w1;
    w2 = ~w2;
    if (++w0 == 0 && ++w1 == 0) ++w2;
  }
  const long double quarter_turns = std::ldexp(static_cast<long double>(w2), -62) +
                                    std::ldexp(static_cast<long double>(w1), -126) +
                                    std::ldexp(static_cast<long double>(w0), -190);
  const long double half_pi = 1.57079632679489661923132169163975144L;
  const long double offset = quarter_turns * half_pi;
  return {std::ldexp(static_cast<double>(m), e - 52), static_cast<double>(negative ? -offset : offset), quadrant};
}

// Emits the hard phases m·ulp for m in [m_lo, m_hi) of binade e, in order. A phase is
// hard when m·step + half_width lies in [0, 2·half_width) mod 2^128.
void enumerate_binade(int e, std::uint64_t m_lo, std::uint64_t m_hi, uint128 half_width,
                      const std::function<void(const hard_phase&)>& emit) {
  const binade_rotation r = rotation_of_binade(e);
  const uint128 f = r.step;
  const uint128 width = 2 * half_width;
  const std::uint64_t first = first_orbit_hit(m_lo * f + half_width, f, width, m_hi - m_lo);
  if (first == m_hi - m_lo) return;

  // Between two hits the walk moves by one of three return times (Slater's
  // three-gap theorem): a, with the smallest positive {a·f} < width; b, with
  // the smallest positive {-b·f} < width; or a + b.
  constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t a_rest = first_orbit_hit(f, f, width, never);
  const std::uint64_t b_rest = first_orbit_hit(f + (width - 1), f, width - 1, never);
  const bool gaps_known = a_rest != never && b_rest != never;
  const uint128 a = uint128{a_rest} + 1, b = uint128{b_rest} + 1;
  const uint128 da = a * f, db = -(b * f);

  std::uint64_t m = m_lo + first;
  uint128 y = m * f + half_width;
  for (;;) {
    emit(describe(r, m, e));
    const std::uint64_t remaining = m_hi - m;
    if (gaps_known) {
      uint128 gap;
      if (y < width - da) {
        gap = a;
        y += da;
      } else if (y >= db) {
        gap = b;
        y -= db;
      } else {
        gap = a + b;
        y += da - db;
      }
      if (gap >= remaining) return;
      m += static_cast<std::uint64_t>(gap);
    } else { // gaps beyond 2^64: rare enough to search afresh each time
      const std::uint64_t next = first_orbit_hit(y + f, f, width, remaining - 1);
      if (next == remaining - 1) return;
      m += 1 + next;
      y = m * f + half_width;
    }
  }
}

// Below 1 no phase is within 1/16 of pi/2.
int first_binade(double lo) { return lo < 1 ? 0 : std::ilogb(lo); }
int last_binade(double hi) { return std::isinf(hi) ? std::numeric_limits<double>::max_exponent - 1 : std::ilogb(hi); }

// The significands m of binade e with m·2^(e-52) in [lo, hi). Ends inside
// the binade are doubles there, so whole significands.
struct significand_range {
  std::uint64_t lo, hi;
};

significand_range significands_within(double lo, double hi, int e) {
  constexpr std::uint64_t first = std::uint64_t{1} << 52;
  const double bottom = std::ldexp(1.0, e), top = std::ldexp(1.0, e + 1);
  return {lo <= bottom ? first : static_cast<std::uint64_t>(std::ldexp(lo, 52 - e)),
          hi >= top ? 2 * first : static_cast<std::uint64_t>(std::ldexp(hi, 52 - e))};
}

} // namespace

std::uint64_t first_orbit_hit(uint128 y, uint128 step, uint128 width, std::uint64_t limit) {
  if (limit == 0 || y < width) return 0;
  if (step == 0) return limit;
  const uint128 back = -step;
  // t more steps at `cost` each, if that stays below the limit.
  auto advance = [limit](uint128& t, uint128 steps, uint128 cost) {
    if (steps > (limit - 1 - t) / cost) return false;
    t += steps * cost;
    return true;
  };
  // Steps shorter than the target, forward or back, cannot jump over it.
  if (step < width) {
    const uint128 t = (-y - 1) / step + 1;
    return t < limit ? static_cast<std::uint64_t>(t) : limit;
  }
  if (back < width) {
    const uint128 t = (y - width) / back + 1;
    return t < limit ? static_cast<std::uint64_t>(t) : limit;
  }

  // The point's first returns to the arc J = [-db, da) around 0 are: +da
  // (costing a steps) from J's negative part, -db (b steps) from the rest.
  // Euclid's steps on (da, db) shrink J around 0, never below the target;
  // the point follows J, as every visit to a smaller arc is a return to the
  // larger one. p is the point's place in J, from its left end.
  uint128 da = step, db = back, a = 1, b = 1, t = 0;
  uint128 p = y + db;
  for (;;) {
    if (p >= db && p - db < width) return static_cast<std::uint64_t>(t);
    if (db == 0) return limit; // a period beyond any limit
    if (da <= db) {
      // J loses [-db, -rest), which the point leaves by +da steps.
      const uint128 j = db / da, rest = db % da;
      if (p < db - rest) {
        const uint128 steps = (db - rest - p - 1) / da + 1;
        if (!advance(t, steps, a)) return limit;
        p += steps * da;
      }
      p -= db - rest;
      b += j * a;
      db = rest;
      continue;
    }
    // J loses [cut, da), above the target, which the point leaves by -db steps.
    const uint128 j = std::min(da / db, (da - width) / db), cut = da - j * db;
    if (p >= db && p - db >= cut) {
      const uint128 steps = (p - db - cut) / db + 1;
      if (!advance(t, steps, b)) return limit;
      p -= steps * db;
    }
    a += j * b;
    da = cut;
    if (da <= db) continue;
    if (p >= db && p - db < width) return static_cast<std::uint64_t>(t);

    // J can shrink no further: db < da < db + width. A point above the
    // target lands in it or below 0 on its next step. A point below 0 climbs
    // by da - db for each (+da, -db) pair until it lands in the target: on
    // the first move when it starts below width - da, else on the pair that
    // takes it past 0.
    if (p >= db) {
      const uint128 w = p - db;
      if (!advance(t, 1, b)) return limit;
      if (w >= db) return static_cast<std::uint64_t>(t);
      p = w; // now at w - db, below 0
    }
    const uint128 below = db - p;
    if (below > da - width) return advance(t, 1, a) ? static_cast<std::uint64_t>(t) : limit;
    const uint128 pairs = (below - 1) / (da - db) + 1;
    return advance(t, pairs, a + b) ? static_cast<std::uint64_t>(t) : limit;
  }
}

void enumerate_hard_phases(double lo, double hi, double delta,
                           const std::function<void(std::span<const hard_phase>)>& piece) {
  if (!(lo >= 0 && hi >= lo && delta > 0 && delta <= 0.0625)) throw std::invalid_argument("enumerate_hard_phases");
  const long double two_over_pi = 0.636619772367581343075535053490057448L;
  const uint128 half_width = static_cast<uint128>(std::ldexp(static_cast<long double>(delta) * two_over_pi, 128));

  std::vector<hard_phase> run;
  run.reserve(4096);
  const std::function<void(const hard_phase&)> emit = [&](const hard_phase& p) {
    run.push_back(p);
    if (run.size() == run.capacity()) {
      piece(run);
      run.clear();
    }
  };
  for (int e = first_binade(lo); e <= last_binade(hi); ++e) {
    const significand_range range = significands_within(lo, hi, e);
    if (range.lo < range.hi) enumerate_binade(e, range.lo, range.hi, half_width, emit);
  }
  if (!run.empty()) piece(run);
}

double expected_hard_phase_count(double lo, double hi, double delta) {
  // Each significand is hard with probability 2·delta·2/pi.
  double significands = 0;
  for (int e = first_binade(lo); e <= last_binade(hi); ++e) {
    const significand_range range = significands_within(lo, hi, e);
    if (range.lo < range.hi) significands += static_cast<double>(range.hi - range.lo);
  }
  return significands * 4 * delta / 3.14159265358979323846;
}

double delta_for_at_most(double lo, double hi, double delta, double limit) {
  while (expected_hard_phase_count(lo, hi, delta) > limit) delta /= 2;
  return delta;
}

double hard_phase_limit(double default_limit) {
  const std::optional<std::uint64_t> setting = differential_frames_setting();
  return setting ? static_cast<double>(*setting) : default_limit;
}

} // namespace wavrot_test
