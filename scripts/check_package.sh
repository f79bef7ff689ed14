#!/usr/bin/env bash
# Checks the Debian packages that `make package` built, without installing them or changing the
# machine: unpacks each into a temporary folder, looks for every file it must hold, runs each
# program's --version from there, renders the manual pages with man -l, and runs lintian (no
# error), desktop-file-validate (nothing to say) and hardening-check (PIE, stack protection,
# Fortify, read-only relocations, immediate binding) on what they hold. The command line's
# package must not depend on Qt.
set -euo pipefail

build_dir=${1:-build/release}
started=$SECONDS
fail() {
  echo "package-check: $*" >&2
  exit 1
}

# package -> its program
declare -A program_of=(
  [cpe-configure]=cpe-configure
  [cpe-configurator]=cpe-configurator
  [cpe-configurator-emulator]=zyxel-emulator
)
packages=(cpe-configure cpe-configurator cpe-configurator-emulator)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A deb_of
for package in "${packages[@]}"; do
  shopt -s nullglob
  debs=("$build_dir/${package}"_*.deb)
  shopt -u nullglob
  [ ${#debs[@]} -eq 1 ] || fail "expected one ${package}_*.deb in $build_dir, found ${#debs[@]}"
  deb_of[$package]=${debs[0]}
done

for package in "${packages[@]}"; do
  deb=${deb_of[$package]}
  program=${program_of[$package]}
  root=$work/$package
  echo "package-check: $deb"
  dpkg-deb -x "$deb" "$root"

  version=$(dpkg-deb -f "$deb" Version)
  depends=$(dpkg-deb -f "$deb" Depends)
  [ -n "$depends" ] || fail "$package names no dependencies (dpkg-shlibdeps did not run)"
  echo "package-check: $package $version, depends on $depends"

  files=(
    "usr/bin/$program"
    "usr/share/man/man1/$program.1.gz"
    "usr/share/doc/$package/copyright"
    "usr/share/doc/$package/changelog.gz"
    "usr/share/doc/$package/README.md.gz"
  )
  case $package in
    cpe-configure)
      files+=(usr/share/bash-completion/completions/cpe-configure)
      if grep -qi 'qt' <<<"$depends"; then fail "cpe-configure depends on Qt: $depends"; fi
      ;;
    cpe-configurator)
      files+=(
        usr/share/applications/cpe-configurator.desktop
        usr/share/icons/hicolor/scalable/apps/cpe-configurator.svg
        usr/share/icons/hicolor/48x48/apps/cpe-configurator.png
      )
      grep -q "cpe-configure (= $version)" <<<"$depends" ||
        fail "cpe-configurator does not depend on cpe-configure (= $version)"
      ;;
  esac
  for file in "${files[@]}"; do
    [ -f "$root/$file" ] || fail "$package lacks /$file"
  done

  # The window answers --version without a display.
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version 2>/dev/null)
  [ "$said" = "$program $version" ] || fail "$program --version says \"$said\", not \"$program $version\""
  echo "package-check: $said"

  page=$root/usr/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $program.1.gz: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q '^SYNOPSIS' ||
    fail "man -l $program.1.gz shows no SYNOPSIS"

  # Control-flow integrity is reported but not required: hardening-check reads it as "no" for
  # Debian's own programs too. Stack-clash protection reads "unknown" where the program has no
  # large stack frame, which does not fail.
  hardening-check --nocfprotection "$root/usr/bin/$program" || fail "hardening-check $program"

  # lintian unpacks the package itself; a home of its own keeps its caches out of the user's.
  HOME=$work lintian --fail-on error "$deb" || fail "lintian reports an error for $package"
  echo "package-check: lintian reports no error for $package"
done
echo "package-check: manual pages render without a warning"

said=$(desktop-file-validate "$work/cpe-configurator/usr/share/applications/cpe-configurator.desktop" 2>&1) ||
  fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
echo "package-check: desktop-file-validate has nothing to say"

echo "package-check: all checks passed in $((SECONDS - started)) s"
