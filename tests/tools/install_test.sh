#!/usr/bin/env bash
# install_test.sh SOURCE_DIR BUILD_DIR: with HOME a private folder that
# already holds some of the user's own files, install then uninstall leaves
# it exactly as it was, and between the two the tools run from ~/.local/bin.
set -euo pipefail
source_dir=$1
build_dir=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home

# What the user had before: other plug-ins, a tool of their own, a man page.
mkdir -p "$HOME/.vst/Other" "$HOME/.local/bin" "$HOME/.local/share/man/man1" "$HOME/.lv2"
echo other >"$HOME/.vst/Other/Other.so"
printf '#!/bin/sh\necho mine\n' >"$HOME/.local/bin/my-tool"
chmod 755 "$HOME/.local/bin/my-tool"
echo page >"$HOME/.local/share/man/man1/my-tool.1"

# Every path with its type, mode and contents' checksum.
listing() {
    (cd "$HOME" && find . -printf '%p %y %m\n' | sort
     find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}
before=$(listing)

fail() { echo "FAIL: $*"; exit 1; }

"$source_dir/tools/install/install.sh" install "$build_dir" >/dev/null
for file in .vst/Aurivelle/Aurivelle.so .vst/Aurivelle/LICENSE .lv2/Aurivelle.lv2/manifest.ttl \
    .clap/Aurivelle/Aurivelle.clap .local/share/man/man1/aurivelle-render.1 .local/share/man/man1/aurivelle-bank.1; do
    [ -f "$HOME/$file" ] || fail "install did not put $file"
done
for tool in aurivelle-render aurivelle-bank; do
    [ -x "$HOME/.local/bin/$tool" ] || fail "install did not put $tool in ~/.local/bin"
    "$HOME/.local/bin/$tool" --version | grep -q "^$tool [0-9]" || fail "$tool --version"
done

# A skin the user added inside the installed bundle survives a reinstall and the uninstall.
mkdir -p "$HOME/.vst/Aurivelle/my-skin"
echo '<skin/>' >"$HOME/.vst/Aurivelle/my-skin/skin.xml"
"$source_dir/tools/install/install.sh" install "$build_dir" >/dev/null
"$source_dir/tools/install/install.sh" uninstall >/dev/null
[ -f "$HOME/.vst/Aurivelle/my-skin/skin.xml" ] || fail "uninstall removed the user's own skin"
rm -r "$HOME/.vst/Aurivelle"

after=$(listing)
if [ "$before" != "$after" ]; then
    diff <(echo "$before") <(echo "$after") || true
    fail "install then uninstall changed the home folder"
fi

# A manifest that names paths outside the home folder removes nothing there.
outside=$(mktemp -d)
echo keep >"$outside/keep"
mkdir -p "$HOME/.local/share/aurivelle"
printf 'file %s\nfile %s/../%s/keep\nfolder %s\n' "$outside/keep" "$HOME" "${outside#/}" "$outside" \
    >"$HOME/.local/share/aurivelle/installed-files"
"$source_dir/tools/install/install.sh" uninstall >/dev/null
[ -f "$outside/keep" ] || { rm -rf "$outside"; fail "uninstall removed a file outside the home folder"; }
rm -rf "$outside"
echo "install and uninstall: the home folder is as it was"
