#!/bin/sh
# Builds the Debian package the Debian way and checks it: the expected files are in it and
# lintian reports no error. The package lands in build/deb/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" package
cd "$top"
# --post-clean: debhelper's obj-* build folder and its debian/ leftovers do not stay in the tree.
DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b --post-clean
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
mkdir -p build/deb
for f in ../dunmora_"$version"_"$arch".deb ../dunmora-dbgsym_"$version"_"$arch".deb \
  ../dunmora_"$version"_"$arch".buildinfo ../dunmora_"$version"_"$arch".changes; do
  [ -e "$f" ] && mv "$f" build/deb/
done
deb=build/deb/dunmora_"$version"_"$arch".deb

listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/dunmora ./usr/bin/flaviora ./usr/bin/dunhook \
  ./usr/lib/dunmora/dunmora ./usr/lib/dunmora/flaviora ./usr/lib/dunmora/dunhook \
  ./usr/lib/dunmora/installed ./usr/lib/dunmora/sites.ini ./usr/lib/dunmora/Ing.lng \
  ./usr/share/applications/io.dunmora.Dunmora.desktop \
  ./usr/share/applications/io.dunmora.Flaviora.desktop \
  ./usr/share/metainfo/io.dunmora.Dunmora.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/dunmora.png \
  ./usr/share/man/man1/dunmora.1.gz ./usr/share/doc/dunmora/copyright; do
  echo "$listing" | grep -q " $path\( ->.*\)\?\$" || { echo "missing in $deb: $path" >&2; exit 1; }
done
echo "dpkg-deb -c: every expected file is there"

report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
[ -n "$report" ] && echo "$report"
if echo "$report" | grep -q '^E:'; then
  echo "lintian reports errors" >&2
  exit 1
fi
echo "lintian: no errors; $deb"
