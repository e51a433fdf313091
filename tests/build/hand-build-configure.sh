#!/bin/sh
# Configures a fresh build folder the way the README's build by hand does, with none of the
# tests' packages to be had: GoogleTest is made unavailable, and pkg-config knows no libpng.
set -eu
source_dir=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

cat >"$folder/pkg-config" <<'SCRIPT'
#!/bin/sh
for argument; do
  case $argument in libpng*) exit 1 ;; esac
done
exec pkg-config "$@"
SCRIPT
chmod +x "$folder/pkg-config"

if ! cmake -S "$source_dir" -B "$folder/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
     -DPKG_CONFIG_EXECUTABLE="$folder/pkg-config" >"$folder/configure.log" 2>&1; then
  echo "the build by hand does not configure:" >&2
  cat "$folder/configure.log" >&2
  exit 1
fi
