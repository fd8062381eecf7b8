#!/usr/bin/env bash
# `relocated_install.sh <build folder>`: cmake --install into a temporary prefix, move the prefix, and run
# the installed flow from where it now lies. Needs no root.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
mv "$work/first" "$work/moved"
prefix=$work/moved
for f in bin/Tavisent bin/Corvanel bin/Drosmere \
         libexec/tavisent/scrrun.dll libexec/tavisent/mswinsck.ocx libexec/tavisent/msinet.ocx \
         libexec/tavisent/shdocvw.dll libexec/tavisent/TavisentBrowser etc/tavisent/LocalMachine.reg \
         share/applications/org.tavisent.tavisent.desktop share/metainfo/org.tavisent.tavisent.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.tavisent.tavisent.svg \
         share/icons/hicolor/48x48/apps/org.tavisent.tavisent.png \
         share/man/man1/Tavisent.1.gz share/man/man1/Corvanel.1.gz share/man/man1/Drosmere.1.gz; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
if grep -rq "$work/first" "$prefix/bin" "$prefix/libexec"; then echo "the installed programs name the first prefix"; exit 1; fi
"$here/installed_flow.sh" "$prefix/bin" "$prefix/libexec/tavisent"
