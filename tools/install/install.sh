#!/usr/bin/env bash
# install.sh install BUILD_DIR | uninstall
# Puts the built plug-ins in the user's plug-in folders (~/.vst, ~/.lv2,
# ~/.clap, ~/.vst3), the tools in ~/.local/bin and their man pages in
# ~/.local/share/man/man1, and lists every file and folder it made in a
# manifest. Uninstalling removes exactly those: folders only when empty, so
# anything the user put beside them stays. A new install first removes the
# previous one, so files a newer build no longer has do not linger.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
manifest="$HOME/.local/share/aurivelle/installed-files"
new_manifest=

# Only what lies under the home folder is ever removed, whatever the manifest says.
inside_home() {
    case $1 in
        "$HOME"/*) case $1 in */../*|*/./*|*/..|*/.) return 1 ;; esac; return 0 ;;
        *) return 1 ;;
    esac
}

# make_folder DIR: DIR and its missing parents, each one made recorded.
make_folder() {
    local dir=$1 missing=() d
    while [ ! -d "$dir" ]; do
        missing=("$dir" ${missing[@]+"${missing[@]}"})
        dir=$(dirname "$dir")
    done
    for d in ${missing[@]+"${missing[@]}"}; do
        mkdir "$d"
        printf 'folder %s\n' "$d" >>"$new_manifest"
    done
}

# put_file SOURCE DEST [MODE]
put_file() {
    make_folder "$(dirname "$2")"
    # A link at the destination is replaced, never written through.
    if [ -L "$2" ]; then rm -f "$2"; fi
    cp "$1" "$2"
    if [ $# -ge 3 ]; then chmod "$3" "$2"; fi
    printf 'file %s\n' "$2" >>"$new_manifest"
}

# put_tree SOURCE_DIR DEST_DIR: every file of the folder, folder by folder.
put_tree() {
    local from=$1 to=$2 entry
    [ -d "$from" ] || { echo "install: $from is missing; build first" >&2; exit 1; }
    make_folder "$to"
    while IFS= read -r -d '' entry; do
        entry=${entry#./}
        if [ -d "$from/$entry" ]; then
            make_folder "$to/$entry"
        else
            put_file "$from/$entry" "$to/$entry"
        fi
    done < <(cd "$from" && find . -mindepth 1 -print0 | sort -z)
}

uninstall() {
    [ -f "$manifest" ] || return 0
    local kind path folders=()
    while IFS= read -r line; do
        kind=${line%% *}
        path=${line#* }
        inside_home "$path" || continue
        case $kind in
            file) if [ -f "$path" ] && [ ! -L "$path" ]; then rm -f "$path"; fi ;;
            folder) folders=("$path" ${folders[@]+"${folders[@]}"}) ;;
        esac
    done <"$manifest"
    rm -f "$manifest"
    # The folders the install made, deepest first; one the user filled stays.
    for path in ${folders[@]+"${folders[@]}"}; do
        if [ -d "$path" ] && [ ! -L "$path" ]; then rmdir "$path" 2>/dev/null || true; fi
    done
}

install() {
    local build=$1
    uninstall
    new_manifest=$(mktemp)
    trap 'rm -f "$new_manifest"' EXIT
    put_tree "$build/bundle/Aurivelle" "$HOME/.vst/Aurivelle"
    echo "Installed the VST2 plug-in to $HOME/.vst/Aurivelle"
    put_tree "$build/bundle/Aurivelle.lv2" "$HOME/.lv2/Aurivelle.lv2"
    echo "Installed the LV2 plug-in to $HOME/.lv2/Aurivelle.lv2"
    put_tree "$build/bundle/Aurivelle-clap" "$HOME/.clap/Aurivelle"
    echo "Installed the CLAP plug-in to $HOME/.clap/Aurivelle"
    # The VST3 bundle and its presets, once the build makes them.
    if [ -d "$build/bundle/Aurivelle.vst3" ]; then
        put_tree "$build/bundle/Aurivelle.vst3" "$HOME/.vst3/Aurivelle.vst3"
        echo "Installed the VST3 plug-in to $HOME/.vst3/Aurivelle.vst3"
    fi
    if [ -d "$build/bundle/vst3-presets" ]; then
        put_tree "$build/bundle/vst3-presets" "$HOME/.vst3/presets"
        echo "Installed its presets to $HOME/.vst3/presets/Pellorant/Aurivelle"
    fi
    put_file "$build/tools/render/aurivelle-render" "$HOME/.local/bin/aurivelle-render" 755
    put_file "$build/tools/bank/aurivelle-bank" "$HOME/.local/bin/aurivelle-bank" 755
    echo "Installed aurivelle-render and aurivelle-bank to $HOME/.local/bin"
    for page in "$source_dir"/docs/man/*.1; do
        put_file "$page" "$HOME/.local/share/man/man1/$(basename "$page")" 644
    done
    echo "Installed their man pages to $HOME/.local/share/man/man1"
    make_folder "$(dirname "$manifest")"
    printf 'file %s\n' "$manifest" >>"$new_manifest"
    cp "$new_manifest" "$manifest"
    case ":$PATH:" in
        *":$HOME/.local/bin:"*) ;;
        *) echo "Note: $HOME/.local/bin is not on your PATH; add it to run the tools by name." ;;
    esac
}

case ${1:-} in
    install) [ $# -eq 2 ] || { echo "usage: install.sh install BUILD_DIR" >&2; exit 2; }; install "$2" ;;
    uninstall) uninstall; echo "Removed what the last install put in $HOME" ;;
    *) echo "usage: install.sh install BUILD_DIR | uninstall" >&2; exit 2 ;;
esac
