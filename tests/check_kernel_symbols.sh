#!/usr/bin/env bash
# Each instruction set's kernel object may export its entry points, in the
# namespace named after the set, and nothing else: above all no weak or COMDAT
# symbol (an inline function or template instance), which the linker could
# pick in place of the baseline code's copy and so run wider instructions on a
# processor that lacks them.
#   check_kernel_symbols.sh OBJECT...   (objects named .../wavrot_rotation_NAME.dir/...)
set -euo pipefail
entry_points="rotate_phases rotate_run rotate_fixed"
pattern="(${entry_points// /|})"
count=$(wc -w <<<"$entry_points")
status=0
for object in "$@"; do
  isa=$(sed -E 's|.*wavrot_rotation_([a-z0-9]+)\.dir/.*|\1|' <<<"$object")
  # Defined symbols that other objects can see: upper-case types, plus the
  # weak ones (V, W, u and i) whatever their case.
  # DW.ref.__gxx_personality_v0 is data, a pointer to the one personality
  # routine, the same in every object that unwinds.
  exported=$("${NM:-nm}" -C --defined-only "$object" | awk '$2 ~ /^[A-Zuvw]$/ && $3 != "DW.ref.__gxx_personality_v0"' || true)
  unexpected=$(grep -vE "^[0-9a-f]+ T wavrot::${isa}::${pattern}\(" <<<"$exported" || true)
  found=$(grep -cE " T wavrot::${isa}::${pattern}\(" <<<"$exported" || true)
  if [[ -n $unexpected ]]; then
    echo "$object ($isa) exports more than its entry points:"
    echo "$unexpected"
    status=1
  fi
  if [[ $found -ne $count ]]; then
    echo "$object ($isa) exports $found of its $count entry points"
    status=1
  fi
done
((status == 0)) && echo "$# kernel objects export their entry points and nothing else"
exit $status
