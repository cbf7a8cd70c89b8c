#!/usr/bin/env bash
# Each instruction set's kernel object may export its entry points, in the
# namespace named after the set, and nothing else: above all no weak or COMDAT
# symbol (an inline function or template instance), which the linker could
# pick in place of the baseline code's copy and so run wider instructions on a
# processor that lacks them. Nor may it keep a COMDAT group: GNU ld keeps one
# group of a name and drops the others, even when the group's symbol is local.
#   check_kernel_symbols.sh OBJECT...   (objects named .../wavrot_rotation_NAME.o
#                                        or .../wavrot_rotation_NAME.dir/...)
# NM and READELF name the tools for the objects' processor (default nm, readelf).
set -euo pipefail
entry_points="rotate_phases rotate_run rotate_fixed run_turns rotate_by_turns"
pattern="(${entry_points// /|})"
count=$(wc -w <<<"$entry_points")
status=0
for object in "$@"; do
  isa=$(sed -E 's|.*wavrot_rotation_([a-z0-9]+)[./].*|\1|' <<<"$object")
  # Defined symbols that other objects can see: upper-case types, plus the
  # weak ones (V, W, u and i) whatever their case.
  exported=$("${NM:-nm}" -C --defined-only "$object" | awk '$2 ~ /^[A-Zuvw]$/' || true)
  unexpected=$(grep -vE "^[0-9a-f]+ T wavrot::${isa}::${pattern}\(" <<<"$exported" || true)
  found=$(grep -cE " T wavrot::${isa}::${pattern}\(" <<<"$exported" || true)
  groups=$("${READELF:-readelf}" -g "$object" | grep -i 'COMDAT group' || true)
  if [[ -n $unexpected ]]; then
    echo "$object ($isa) exports more than its entry points:"
    echo "$unexpected"
    status=1
  fi
  if [[ $found -ne $count ]]; then
    echo "$object ($isa) exports $found of its $count entry points"
    status=1
  fi
  if [[ -n $groups ]]; then
    echo "$object ($isa) keeps COMDAT groups, which the linker may merge with another object's:"
    echo "$groups"
    status=1
  fi
done
((status == 0)) && echo "$# kernel objects export their entry points and nothing else"
exit $status
