#!/usr/bin/env bash
# Checks the Debian package that `make package` built, without installing it or changing the
# machine: unpacks it into a temporary folder, looks for every file it must hold, runs each
# program's --version from there, renders the manual pages with man -l, and runs lintian (no
# error), desktop-file-validate (nothing to say) and hardening-check (PIE, stack protection,
# Fortify, read-only relocations, immediate binding) on what it holds.
set -euo pipefail

build_dir=${1:-build/release}
started=$SECONDS
fail() {
  echo "package-check: $*" >&2
  exit 1
}

shopt -s nullglob
debs=("$build_dir"/cpe-configurator_*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one cpe-configurator_*.deb in $build_dir, found ${#debs[@]}"
deb=${debs[0]}
echo "package-check: $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package names no dependencies (dpkg-shlibdeps did not run)"
echo "package-check: version $version, depends on $depends"

programs=(cpe-configure cpe-configurator zyxel-emulator)
files=(
  usr/share/applications/cpe-configurator.desktop
  usr/share/icons/hicolor/scalable/apps/cpe-configurator.svg
  usr/share/icons/hicolor/48x48/apps/cpe-configurator.png
  usr/share/bash-completion/completions/cpe-configure
  usr/share/doc/cpe-configurator/copyright
  usr/share/doc/cpe-configurator/changelog.gz
)
for program in "${programs[@]}"; do
  files+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz")
done
for file in "${files[@]}"; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done

for program in "${programs[@]}"; do
  # The window answers --version without a display.
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version 2>/dev/null)
  [ "$said" = "$program $version" ] || fail "$program --version says \"$said\", not \"$program $version\""
  echo "package-check: $said"
done

for program in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $program.1.gz: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q '^SYNOPSIS' ||
    fail "man -l $program.1.gz shows no SYNOPSIS"
done
echo "package-check: manual pages render without a warning"

said=$(desktop-file-validate "$root/usr/share/applications/cpe-configurator.desktop" 2>&1) ||
  fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
echo "package-check: desktop-file-validate has nothing to say"

for program in "${programs[@]}"; do
  # Control-flow integrity is reported but not required: hardening-check reads it as "no" for
  # Debian's own programs too. Stack-clash protection reads "unknown" where the program has no
  # large stack frame, which does not fail.
  hardening-check --nocfprotection "$root/usr/bin/$program" ||
    fail "hardening-check $program"
done

# lintian unpacks the package itself; a home of its own keeps its caches out of the user's.
HOME=$work lintian --fail-on error "$deb" ||
  fail "lintian reports an error"
echo "package-check: lintian reports no error"

echo "package-check: all checks passed in $((SECONDS - started)) s"
