#!/usr/bin/env bash
# Draws the reference page of gaugectl::GaugeWidget, as a browser shows it, into
# docs/api/gauge-widget-reference.png: the built HTML (build/ or $BUILD_DIR) rendered by wkhtmltoimage
# (Debian: wkhtmltopdf) in a virtual X server, the top of the page kept.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
page=$build/doc/api/html/classgaugectl_1_1GaugeWidget.html
[ -f "$page" ] || { echo "screenshot: no $page; build the api_docs target first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
xvfb-run -a wkhtmltoimage --quiet --enable-local-file-access --width 1100 "$page" "$tmp/page.png"
convert "$tmp/page.png" -crop 1100x1300+0+0 +repage -strip "$here/docs/api/gauge-widget-reference.png"
echo "screenshot: $here/docs/api/gauge-widget-reference.png"
