#!/bin/sh
# Stands in for an editor: writes each argument on a line of $VL_EDITOR_ARGS, then stays
# running for $VL_EDITOR_STAY seconds (0 when unset).
for a in "$@"; do printf '%s\n' "$a"; done > "$VL_EDITOR_ARGS.tmp"
mv "$VL_EDITOR_ARGS.tmp" "$VL_EDITOR_ARGS"
exec sleep "${VL_EDITOR_STAY:-0}"
