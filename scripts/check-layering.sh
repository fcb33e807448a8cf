#!/usr/bin/env bash
# Fails when an #include crosses one of the lines that
# ARCHITECTURE.md draws between modules (the rules are scripts/layering.txt),
# or when a module's CMakeLists links another module by hand. Reads the files
# git knows (tracked, or new and not ignored); prints one line per crossing.
set -euo pipefail
cd "$(dirname "$0")/.."

# The rules: module, the modules it may include, what it does (one line each).
rules_file=scripts/layering.txt
rules="$(sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' "$rules_file" |
  awk -F'|' '{ gsub(/^[ \t]+|[ \t]+$/, "", $1); gsub(/^[ \t]+|[ \t]+$/, "", $2); print $1, $2 }')"

# The table of ARCHITECTURE.md, made from the rules.
table() {
  echo '| module | does | may include |'
  echo '|---|---|---|'
  sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' "$rules_file" | awk -F'|' '{
    for (i = 1; i <= 3; i++) gsub(/^[ \t]+|[ \t]+$/, "", $i)
    may = $2 == "-" ? "nothing" : $2 == "*" ? "everything" : $2
    gsub(/ +/, ", ", may)
    printf "| `%s` | %s | %s |\n", $1, $3, may
  }'
}
if [ "${1:-}" = "--table" ]; then
  table
  exit 0
fi

doc_failed=0
if ! diff -u <(table) <(sed -n '/^| module | does | may include |$/,/^$/p' ARCHITECTURE.md | sed '/^$/d') >&2; then
  echo "ARCHITECTURE.md's module table differs from $rules_file: paste in the output of scripts/check-layering.sh --table" >&2
  doc_failed=1
fi

# The build links each module to the ones it may include (cmake/Layering.cmake):
# a module's own CMakeLists names no other module's library.
cmake_failed=0
modules="$(awk '{ n = split($1, p, "/"); print p[n] }' <<<"$rules")"
while read -r home _; do
  own="${home##*/}"
  for other in $modules; do
    [ "$other" = "$own" ] && continue
    if grep -nE "\binkwarden_${other}\b" "$home/CMakeLists.txt" >&2; then
      echo "$home/CMakeLists.txt links inkwarden_$other by hand: the links come from $rules_file" >&2
      cmake_failed=1
    fi
  done
done <<<"$rules"

cpp_failed=0
git ls-files --cached --others --exclude-standard -- 'core/*' 'app/*' 'server/*' |
  grep -E '\.(cpp|hpp|h|cpp\.in)$' |
  xargs -d '\n' awk -v rules="$rules" '
BEGIN {
    n = split(rules, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (split(lines[i], f, " ") < 2) continue
        ruled[f[1]] = 1
        split(f[1], path, "/")
        layer_of[path[3]] = path[1] # module name -> core or app
        for (j = 2; j in f; j++) allowed[f[1], f[j]] = 1
    }
    failed = 0
}
function crossing(why) {
    printf "%s:%d: %s: %s\n", FILENAME, FNR, why, $0
    failed = 1
}
FNR == 1 {
    # The module a file belongs to: its folder below src, tests, bench or tools.
    split(FILENAME, p, "/")
    layer = p[1]                 # core, app or server
    kind = p[2]                  # src, tests, bench, tools
    module = (kind == "src" || kind == "tests") ? p[3] : p[2]
    home = layer "/src/" module
    if (layer != "server" && kind == "src" && !(home in ruled)) {
        printf "%s: %s has no layering rule in scripts/layering.txt\n", FILENAME, home
        failed = 1
    }
}
/^[ \t]*#[ \t]*include/ {
    if (!match($0, /["<][^">]+[">]/)) next
    header = substr($0, RSTART + 1, RLENGTH - 2)
    quoted = substr($0, RSTART, 1) == "\""

    # GTK, GDK, WebKit, libsoup and JavaScriptCore belong to the shell alone.
    if (header ~ /^(gtk|gdk|webkit2?|libsoup|jsc)\//) {
        if (!(layer == "app" && module == "shell")) crossing("GTK/WebKit header outside app/src/shell")
        next
    }
    # GLib, GIO and libsecret: never in core, and in the sources of the program
    # only in the modules that wrap a GLib service.
    if (header ~ /^(glib|gio|gobject|libsecret)[\/.-]/) {
        if (layer == "core") crossing("GLib header in core")
        else if (layer == "app" && kind == "src" && module !~ /^(platform|shell)$/)
            crossing("GLib header in an app module that wraps no GLib service")
        next
    }
    if (header ~ /^curl\//) {
        if (layer != "core" || (kind == "src" && module != "client")) crossing("libcurl outside the client")
        next
    }
    if (!quoted || index(header, "/") == 0) next
    split(header, h, "/")
    target = h[1]
    if (!(target in layer_of)) next

    if (layer == "server") { crossing("the demo server includes no module of the program"); next }
    if (layer == "core") {
        if (layer_of[target] == "app")
            crossing("core includes the desktop program")
        else if (kind == "src" && target != module && !((home, target) in allowed))
            crossing(home " may not include " target)
        next
    }
    # app
    if (target == "shell" && module != "shell") { crossing("only the shell includes the shell"); next }
    if (kind == "src" && target != module && !((home, "*") in allowed) && !((home, target) in allowed))
        crossing(home " may not include " target)
}
END { exit failed }
' || cpp_failed=1

# The interface's import lines are ESLint rules (ui/eslint.config.js), run by
# the lint stage of scripts/test.sh.

if [ "$cpp_failed" -ne 0 ] || [ "$doc_failed" -ne 0 ] || [ "$cmake_failed" -ne 0 ]; then
  exit 1
fi
echo "layering: ok"
