#!/usr/bin/env bash
# Errors planted in a copy of the proofs, each of which check_proofs must
# catch, on the bound it touches:
#  - an operation dropped from a script: Payne-Hanek's tail summed without
#    its rounding;
#  - an input range widened: dd_multiply's low parts allowed a whole unit of
#    their heads instead of half;
#  - a constant tightened below what is proven: trig_error_ulps taken as 1;
#  - and a script's copy of a constant left behind when the source moves on:
#    sincos_ulps.g's copy of sin_evaluation_error.
# The copy unchanged must pass, so that a failure is the planted error's.
#   planted_errors.sh CHECK_PROOFS SOURCE_DIR PROOFS_DIR
set -euo pipefail
check=$1
source_dir=$2
proofs=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/planted_errors.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
# planted NAME BOUND EXPECTED FILE SED [CHECK_PROOFS OPTIONS...]: the copy with
# FILE edited by SED (or none) must fail BOUND with EXPECTED among its messages.
planted() {
  local name=$1 bound=$2 expected=$3 file=$4 edit=$5
  shift 5
  local copy=$work/$name
  mkdir -p "$copy"
  cp "$proofs"/*.g "$proofs"/*.sollya "$copy"/
  if [[ -n $file ]]; then
    sed -i "$edit" "$copy/$file"
    if cmp -s "$proofs/$file" "$copy/$file"; then
      echo "FAILED: $name: the edit changed nothing in $file"
      failed=1
      return
    fi
  fi
  local output status=0
  output=$("$check" "$source_dir" "$copy" --only "$bound" "$@" 2>&1) || status=$?
  if [[ -z $expected ]]; then
    if ((status != 0)); then
      echo "FAILED: $name: the unchanged copy does not pass"
      echo "$output"
      failed=1
    fi
  elif ((status == 0)) || ! grep -q "^$bound .*FAILED" <<<"$output" || ! grep -qF "$expected" <<<"$output"; then
    echo "FAILED: $name: not caught (exit status $status)"
    echo "$output"
    failed=1
  else
    echo "caught: $name"
    grep -A1 "^$bound " <<<"$output"
  fi
}

planted "unchanged Payne-Hanek" "Payne-Hanek reduction" "" "" ""
planted "unchanged double-double product" "double-double product" "" "" ""
planted "unchanged vector sincos" "vector sincos, in ulps" "" "" ""
planted "operation dropped" "Payne-Hanek reduction" "was recorded" payne_hanek.g \
  's/^tail rnd= head_lo + inner;/tail = head_lo + inner;/'
planted "input range widened" "double-double product" "was recorded" dd_multiply.g \
  's/|alpha| <= 0x1p-53/|alpha| <= 0x1p-52/'
planted "constant tightened" "vector sincos, in ulps" "the constant trig_error_ulps is below what is proven" "" "" \
  --constant trig_error_ulps=1
planted "copy left behind" "vector sincos, in ulps" "copies of the source's constants are stale" "" "" \
  --constant sin_evaluation_error=0x1.5p-54
((failed == 0)) && echo "4 planted errors, all caught"
exit "$failed"
