# Sourced by the document checks.

# The targets of a Markdown file's relative links, anchors dropped.
link_targets() {
  grep -oE '\]\([^)[:space:]]+\)' "$1" | sed -E 's/^\]\(//; s/\)$//; s/#.*//' | grep -vE '^([a-z]+:|$)' || true
}
