#!/usr/bin/env bash
# The documents name only files that exist: every repository path written in
# backticks in README.md and docs/*.md (a word starting src/, tests/, bench/,
# scripts/, cmake/, man/, fuzz/, demo/, docs/, gnuradio/ or python/, in a
# code span or a fenced block; * and {a,b} as the shell reads them) and every
# relative link. A file moved or renamed without its documents fails here.
#
#   check_doc_paths.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

folders='src|tests|bench|scripts|cmake|man|fuzz|demo|docs|gnuradio|python'

# The repository paths in a Markdown file's code, each once. Split at the
# backticks, the code is every second piece, fenced blocks included (three
# backticks leave the same parity as one).
code_paths() {
  local text pieces i code=""
  text=$(<"$1")
  IFS='`' read -r -d '' -a pieces <<<"$text" || true
  for ((i = 1; i < ${#pieces[@]}; i += 2)); do code+=${pieces[i]}$'\n'; done
  # A path starts a word: build/demo/x or /data/x are not the repository's.
  grep -oE "(^|[^[:alnum:]_./~-])($folders)/([[:alnum:]_.*+/-]|\{[[:alnum:]_.,*-]*\})*" <<<"$code" |
    sed -E 's/^[^a-z]//; s/\.+$//' | awk '!seen[$0]++' || true
}

source "$(dirname "$0")/doc_links.sh"

# Whether a path relative to directory $1 exists; * and {a,b} allowed, every
# alternative of a brace must exist.
path_exists() {
  local dir=$1 path=$2
  if [[ $path =~ ^([^{]*)\{([^}]*)\}(.*)$ ]]; then
    local head=${BASH_REMATCH[1]} tail=${BASH_REMATCH[3]} alternatives alternative
    IFS=, read -r -a alternatives <<<"${BASH_REMATCH[2]}"
    for alternative in "${alternatives[@]}"; do path_exists "$dir" "$head$alternative$tail" || return 1; done
    return 0
  fi
  compgen -G "$dir/$path" >/dev/null
}

# Prints "checked N" and then "FILE: PATH" for every path of the documents
# under the tree $1 that does not exist.
check_tree() {
  local root=$1 document path checked=0 missing=()
  for document in "$root"/README.md "$root"/docs/*.md; do
    [[ -f $document ]] || continue
    while IFS= read -r path; do
      checked=$((checked + 1))
      path_exists "$root" "$path" || missing+=("${document#"$root"/}: $path")
    done < <(code_paths "$document")
    while IFS= read -r path; do
      checked=$((checked + 1))
      path_exists "$(dirname "$document")" "$path" || missing+=("${document#"$root"/}: $path")
    done < <(link_targets "$document")
  done
  echo "checked $checked"
  ((${#missing[@]} == 0)) || printf '%s\n' "${missing[@]}"
}

# First the check itself, on a small tree whose documents name present and
# missing files in every form, so that it cannot pass by finding nothing.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-doc-paths.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src/sub" "$scratch/tests" "$scratch/docs"
touch "$scratch/src/a.cpp" "$scratch/src/a.hpp" "$scratch/src/sub/b.hpp" "$scratch/tests/t.cpp"
cat >"$scratch/README.md" <<'EOF'
Present: `src/a.*`, `src/a.{cpp,hpp}`, `tests/`, `bash tests/t.cpp [ARGS]`, `src/sub/b.hpp`.
`build/src/gone.cpp` and `/data/src/gone.cpp` are not the repository's.
A span across lines: `cmake --toolchain
src/a.cpp`, and [the design](docs/x.md#layers), [a site](https://example.org/src/gone.cpp).

```sh
ctest --test-dir build src/sub/b.hpp
cat src/gone_in_block.cpp
```

Missing: `src/gone.cpp`, `tests/t.{cpp,hpp}`, [a link](docs/y.md).
EOF
cat >"$scratch/docs/x.md" <<'EOF'
[up](../src/a.cpp), [beside](w.md), `docs/x.md`.
EOF
expected=$'checked 14\nREADME.md: src/gone_in_block.cpp\nREADME.md: src/gone.cpp\nREADME.md: tests/t.{cpp,hpp}\nREADME.md: docs/y.md\ndocs/x.md: w.md'
found=$(check_tree "$scratch")
[[ $found == "$expected" ]] || fail "the check itself is broken: on its own sample it gave"$'\n'"$found"$'\n'"instead of"$'\n'"$expected"

report=$(check_tree "$source_dir")
checked=${report%%$'\n'*}
((${checked#checked } > 0)) || fail "no paths found in $source_dir/README.md and docs/*.md"
[[ $report == "$checked" ]] || fail "paths named in the documents that do not exist:"$'\n'"${report#*$'\n'}"
echo "every path the documents name exists ($checked)"
