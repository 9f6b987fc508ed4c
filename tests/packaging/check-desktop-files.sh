#!/bin/sh
# Checks the menu entry and the .ccf file type as a desktop sees them: the entry is valid, and a
# file manager's MIME database built from the type's file gives a .ccf file that type.
# Usage: check-desktop-files.sh PACKAGING_DIR SAMPLE_CCF. Exit code 77: the tools are missing.
set -eu
packaging=$1
sample=$2
type=application/x-lumivar-ctrlconfig

for tool in desktop-file-validate update-mime-database; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

desktop-file-validate "$packaging/lumivar-configurator.desktop"
grep -q "^MimeType=.*$type;" "$packaging/lumivar-configurator.desktop"
grep -q '^Exec=lumivar-configurator %f$' "$packaging/lumivar-configurator.desktop"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/mime/packages"
cp "$packaging/lumivar-configurator.xml" "$scratch/mime/packages/"
# Also refuses a type file that is not valid against the shared MIME info format.
XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime" 2>&1 | tee "$scratch/update.log"
if grep -qi 'error\|invalid' "$scratch/update.log"; then exit 1; fi

grep -q "^50:$type:\*\.ccf$" "$scratch/mime/globs2"
grep -q "^ lumivarctrlconfig $type$" "$scratch/mime/XMLnamespaces"
grep -q "^$type:lumivar-configurator$" "$scratch/mime/generic-icons"
grep -q 'xml:lang="sk">Lumivar konfigurácia riadiacich jednotiek<' "$scratch/mime/application/x-lumivar-ctrlconfig.xml"

# The type a desktop resolves for a site file, with only the scratch database to go by.
if command -v gio >/dev/null; then
  cp "$sample" "$scratch/site.ccf"
  resolved=$(XDG_DATA_HOME="$scratch" XDG_DATA_DIRS="$scratch" \
    gio info -a standard::content-type "$scratch/site.ccf" | sed -n 's/^ *standard::content-type: //p')
  echo "resolved: $resolved"
  [ "$resolved" = "$type" ]
fi
echo "desktop files valid"
