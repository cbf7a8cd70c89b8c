#!/usr/bin/env bash
# Each instruction set's kernel object may export its two entry points, in the
# namespace named after the set, and nothing else: above all no weak or COMDAT
# symbol (an inline function or template instance), which the linker could
# pick in place of the baseline code's copy and so run wider instructions on a
# processor that lacks them.
#   check_kernel_symbols.sh OBJECT...   (objects named .../wavrot_kernel_NAME.dir/...)
set -euo pipefail
status=0
for object in "$@"; do
  isa=$(sed -E 's|.*wavrot_kernel_([a-z0-9]+)\.dir/.*|\1|' <<<"$object")
  # Defined symbols that other objects can see: upper-case types, plus the
  # weak ones (V, W, u and i) whatever their case.
  # DW.ref.__gxx_personality_v0 is data, a pointer to the one personality
  # routine, the same in every object that unwinds.
  exported=$(nm -C --defined-only "$object" | awk '$2 ~ /^[A-Zuvw]$/ && $3 != "DW.ref.__gxx_personality_v0"' || true)
  unexpected=$(grep -vE "^[0-9a-f]+ T wavrot::${isa}::rotate_(frames|run)\(" <<<"$exported" || true)
  entry_points=$(grep -cE " T wavrot::${isa}::rotate_(frames|run)\(" <<<"$exported" || true)
  if [[ -n $unexpected ]]; then
    echo "$object ($isa) exports more than its entry points:"
    echo "$unexpected"
    status=1
  fi
  if [[ $entry_points -ne 2 ]]; then
    echo "$object ($isa) exports $entry_points of its 2 entry points"
    status=1
  fi
done
((status == 0)) && echo "$# kernel objects export their entry points and nothing else"
exit $status
