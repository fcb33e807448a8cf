#!/usr/bin/env bash
# Fails when an #include or an import crosses one of the lines that
# ARCHITECTURE.md draws between modules. Reads the files git knows (tracked,
# or new and not ignored); prints one line per crossing.
set -euo pipefail
cd "$(dirname "$0")/.."

# Which project modules each module's sources may include, besides itself.
# A module folder missing from this table is an error: add it here and in
# ARCHITECTURE.md.
rules='
core/src/text     -
core/src/wipe     -
core/src/url      text
core/src/json     text
core/src/client   text wipe url json
core/src/session  text wipe
app/src/glib      -
app/src/assets    -
app/src/settings  text json
app/src/keyring   glib
app/src/desktop   glib
app/src/state     text wipe url json client session
app/src/enrolment text wipe url json client session glib settings
app/src/commands  text wipe url json client session glib settings state enrolment
app/src/stores    glib keyring settings enrolment commands
app/src/shell     *
'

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
        printf "%s: %s has no layering rule in scripts/check-layering.sh\n", FILENAME, home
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
        else if (layer == "app" && kind == "src" && module !~ /^(glib|keyring|desktop|shell)$/)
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

# The interface: no imports from outside ui/, no Node or native modules in
# what ships (only Preact); tests may also use their tools. Only the bridge's
# transport talks to the core.
ui_failed=0
while IFS= read -r file; do
  case "$file" in
    *.test.ts|*.test.tsx|ui/src/test/*) extra='vitest|@testing-library/[a-z-]+' ;;
    *) extra='' ;;
  esac
  awk -v extra="$extra" -v depth="$(($(tr -cd / <<<"$file" | wc -c) - 1))" '
  match($0, /(from|import)[ \t]+["\x27][^"\x27]+["\x27]/) || match($0, /import\([ \t]*["\x27][^"\x27]+["\x27]/) {
      imported = substr($0, RSTART, RLENGTH)
      sub(/^[^"\x27]*["\x27]/, "", imported); sub(/["\x27]$/, "", imported)
      if (imported ~ /^\.\.?\//) {
          ups = gsub(/\.\.\//, "&", imported)
          if (ups >= depth) { printf "%s:%d: import leaves ui/src: %s\n", FILENAME, FNR, imported; bad = 1 }
      } else if (imported !~ /^preact(\/[a-z-]+)?$/ && (extra == "" || imported !~ ("^(" extra ")(/|$)"))) {
          printf "%s:%d: the interface imports only Preact: %s\n", FILENAME, FNR, imported; bad = 1
      }
  }
  END { exit bad }' "$file" || ui_failed=1
done < <(git ls-files --cached --others --exclude-standard -- 'ui/src/*.ts' 'ui/src/*.tsx')

if grep -rlE 'messageHandlers|ipc://' ui/src --include='*.ts' --include='*.tsx' |
   grep -vE '^ui/src/bridge/transport\.ts$|\.test\.tsx?$|^ui/src/test/' ; then
  echo "only ui/src/bridge/transport.ts talks to the core (files above)"
  ui_failed=1
fi

if [ "$cpp_failed" -ne 0 ] || [ "$ui_failed" -ne 0 ]; then
  exit 1
fi
echo "layering: ok"
