#!/usr/bin/env bash
# The batch recipe works as written, as the README gives it ("Many
# recordings") and as the manual page does (EXAMPLES, rendered by man): each
# taken from its document with /data/iq pointing at a folder of recordings
# made here, runs in bash and in sh over good recordings and bad ones. Each
# bad one is reported on a line that names its directory and leaves no output
# behind; each good one comes back under its own name with the bytes a direct
# wavrot run gives.
#
#   check_batch_recipe.sh SOURCE_DIR WAVROT MAKE_TONE
set -euo pipefail
source_dir=$1 wavrot=$(realpath "$2") make_tone=$(realpath "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }

# The README's first sh block after the heading, fences left out.
readme_recipe=$(awk '/^## Many recordings/ { section = 1; next }
                     section && /^```sh$/ { inside = 1; next }
                     inside && /^```$/ { exit }
                     inside { print }' "$source_dir/README.md")
# The manual page's example from its first line to the blank line after it.
man_recipe=$(LC_ALL=C MANWIDTH=200 man -l "$source_dir/man/wavrot.1" 2>/dev/null |
  awk '/^EXAMPLES/ { examples = 1 } examples && /for f in \/data\/iq/ { inside = 1 }
       inside && /^$/ { exit } inside { print }')
declare -A recipes=([README.md]=$readme_recipe [wavrot.1]=$man_recipe)
for document in "${!recipes[@]}"; do
  [[ ${recipes[$document]} == *"/data/iq/"* ]] ||
    fail "no batch recipe over /data/iq found in $document:"$'\n'"${recipes[$document]}"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-batch-recipe.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/iq" "$scratch/bin" "$scratch/direct"
ln -s "$wavrot" "$scratch/bin/wavrot"

# name|tone in Hz|sample rate; a few bytes after the frames in one of them
good=("a|1000|48000" "my take|-3000|8000" "c|440|16000")
names=()
for recording in "${good[@]}"; do
  IFS='|' read -r name tone rate <<<"$recording"
  names+=("$name")
  "$make_tone" "$scratch/iq/$name.wav" "$tone" "$rate" 0.05 0.5
done
printf 'xyz' >>"$scratch/iq/c.wav"
# A dangling link, a directory; and an unreadable file where permissions bind.
bad=(gone folder)
ln -s "$scratch/nowhere.wav" "$scratch/iq/gone.wav"
mkdir "$scratch/iq/folder.wav"
if [[ $(id -u) -ne 0 ]]; then
  "$make_tone" "$scratch/iq/locked.wav" 1000 48000 0.05 0.5
  chmod 000 "$scratch/iq/locked.wav"
  bad+=(locked)
fi

for name in "${names[@]}"; do
  mkdir "$scratch/direct/$name"
  cp "$scratch/iq/$name.wav" "$scratch/direct/$name/"
  (cd "$scratch/direct/$name" && echo 2.5 >df.txt && "$wavrot" "$name.wav") || fail "the direct run on $name.wav failed"
done

for run in {README.md,wavrot.1}\ {bash,sh}; do
  read -r document shell <<<"$run"
  recipe=${recipes[$document]}
  work=$scratch/$document-$shell
  mkdir "$work"
  status=0
  (cd "$work" && PATH=$scratch/bin:$PATH "$shell" -c "${recipe//\/data\/iq\//$scratch/iq/}") \
    >"$work.out" 2>"$work.err" || status=$?
  errors=$(<"$work.err")
  for name in "${bad[@]}"; do
    grep -qx "batch/$name: wavrot: cannot open input 'rec.wav': .*" "$work.err" ||
      fail "$document in $shell: no line names the failed recording $name; the recipe printed"$'\n'"$errors"
    [[ ! -e $work/batch/$name/rec_rot.wav && ! -e $work/rotated/${name}_rot.wav ]] ||
      fail "$document in $shell: the failed recording $name left an output:"$'\n'"$(cd "$work" && ls -l batch/"$name" rotated)"
  done
  (($(wc -l <"$work.err") == ${#bad[@]})) || fail "$document in $shell: the recipe printed more than one line per failure:"$'\n'"$errors"
  outputs=()
  for name in "${names[@]}"; do
    outputs+=("${name}_rot.wav")
    cmp "$scratch/direct/$name/${name}_rot.wav" "$work/rotated/${name}_rot.wav" ||
      fail "$document in $shell: rotated/${name}_rot.wav is not what wavrot $name.wav writes (status $status, messages: $errors)"
  done
  found=$(cd "$work/rotated" && ls)
  [[ $found == "$(printf '%s\n' "${outputs[@]}" | sort)" ]] || fail "$document in $shell: rotated/ holds"$'\n'"$found"
done
echo "the batch recipes of README.md and wavrot.1 name their ${#bad[@]} failures and give ${#good[@]} outputs right, in bash and sh"
