#!/usr/bin/env bash
# Debian's own package checker on the built .deb: any error or warning fails the build.
# Usage: check-package.sh PACKAGE.deb
set -uo pipefail
deb=$1
out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1)
status=$?
# Lintian warns when it runs as root, as CI does; that line is not about the package.
grep -v '^running with root privileges' <<<"$out" || true
if [ "$status" -ne 0 ]; then
  echo "lintian: $deb has errors or warnings (status $status)" >&2
  exit 1
fi
echo "lintian: $deb has no errors and no warnings"
