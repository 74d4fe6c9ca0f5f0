#!/usr/bin/env bash
# Compiler launcher of the test precompiled header under clang.
#
#   PrecompiledHeaderSum.sh <source root> <compile command...>
#
# Runs the compile; when it writes a precompiled header (-o *.pch), it also writes <header>.sum:
# a checksum of everything the header was built from: the command with the source root taken
# out, and the content of every file the header read, from its dependency file. The compiler
# cache hashes that file in place of the header itself (CCACHE_PCH_EXTSUM, set by the
# Makefile): clang records absolute paths inside the header, so a clone in another folder would
# otherwise miss the cache for every source that uses it.
set -euo pipefail
root=$1
shift

out=
depfile=
previous=
for arg in "$@"; do
  case "$previous" in
    -o) out=$arg ;;
    -MF) depfile=$arg ;;
  esac
  previous=$arg
done
case "$out" in
  *.pch) rm -f "$out.sum" ;;
  *) exec "$@" ;;
esac
"$@"
# Without the list of inputs the checksum could miss a changed header: the cache then hashes
# the header itself.
[ -n "$depfile" ] && [ -f "$depfile" ] || exit 0

# Best effort: should an input not be read (a path the dependency file escapes), there is no
# checksum, and the cache hashes the header itself.
pattern=$(printf '%s' "$root" | sed 's/[][\.*^$|]/\\&/g')
if ! {
  printf '%s\n' "$@" | sed "s|$pattern||g"
  # The dependency file: "target: input input \" lines; each input by name and content.
  sed -e 's/^[^:]*://' -e 's/\\$//' "$depfile" | tr ' ' '\n' | grep -v '^$' | sort -u |
    while read -r input; do
      [ -r "$input" ] || exit 1
      printf '%s ' "${input#"$root"}"
      sha256sum < "$input"
    done
} | sha256sum | cut -d' ' -f1 > "$out.sum.tmp"; then
  rm -f "$out.sum.tmp"
  exit 0
fi
mv "$out.sum.tmp" "$out.sum"
