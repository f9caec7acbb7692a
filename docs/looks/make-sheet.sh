#!/bin/sh
# Makes the gauge contact sheets in this directory: the panel's 24 gauges at device pixel ratio 1
# and 2, as this build draws them, beside the same gauges as drawn before (kept in before-x1.png
# and before-x2.png) and beside peer dials at the same size, and below them the library's
# instrument samples (instruments-x1.png, instruments-x2.png).
#
#   docs/looks/make-sheet.sh [BUILD_DIR] [--before OLD_BUILD_DIR]
#
# BUILD_DIR (default: build) holds gaugectl/tool/gauge-stream, res/looks/panel-dlginit, which
# writes the panel's control data, and the instruments example. --before redraws the "before"
# grids with an older build's gauge-stream. The peers come from bench/peers, built here where
# Qt 5 and Qwt (libqwt-qt5-dev) are installed; without them the sheets show our gauges alone.
# Needs ImageMagick's montage.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
before=""
if [ "${2:-}" = "--before" ]; then
    before=${3:?--before needs a build directory}
fi
value=63
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/res/looks/panel-dlginit" "$work/panel.dlginit" >/dev/null

draw() { # gauge-stream OUTDIR
    mkdir -p "$2"
    for n in $(seq 0 23); do
        for s in 1 2; do
            "$1" render "$work/panel.dlginit" --record "$n" --value "$value" --scale "$s" \
                --out "$2/g$((1000 + n))-x$s.png" 2>/dev/null
        done
    done
}

grid() { # DIR SCALE OUT TITLE
    montage "$1"/g10??-x"$2".png -tile 6x4 -geometry +3+3 -background '#efefef' \
        -title "$4" -pointsize $((12 * $2)) "$3"
    # The quarter dials as the panel sets them: 1009 and 1016 above 1014 and 1017.
    montage "$1/g1009-x$2.png" "$1/g1016-x$2.png" "$1/g1014-x$2.png" "$1/g1017-x$2.png" -tile 2x2 \
        -geometry +3+3 -background '#efefef' "$(dirname "$3")/$(basename "$3" .png | sed 's/-x/-quarters-x/').png"
}

draw "$build/gaugectl/tool/gauge-stream" "$work/after"
for s in 1 2; do
    grid "$work/after" "$s" "$here/after-x$s.png" "after, device pixel ratio $s"
done
if [ -n "$before" ]; then
    draw "$before/gaugectl/tool/gauge-stream" "$work/before"
    for s in 1 2; do
        grid "$work/before" "$s" "$here/before-x$s.png" "before, device pixel ratio $s"
    done
fi

# The library's instrument samples, each at its own size, as the instruments example draws them:
# a tachometer at 5230 rpm and a sound-level meter at 80 dB, each peak marker held where its
# needle was a moment before (6400 rpm, 100 dB), and a fuel gauge at 38 %.
instruments() { # SCALE OUT
    QT_SCALE_FACTOR=$1 "$build/instruments" --looks "$root/gaugectl/looks" --stills "$work" 2>/dev/null
    montage -label 'tachometer' "$work/tachometer-x$1.png" -label 'sound-level' "$work/sound-level-x$1.png" \
        -label 'fuel' "$work/fuel-x$1.png" -tile 3x1 -geometry +6+3 -background '#efefef' -pointsize $((10 * $1)) \
        -title "instrument samples, device pixel ratio $1" "$2"
}
for s in 1 2; do
    instruments "$s" "$here/instruments-x$s.png"
done

# Peers at the same size: a QwtDial and a plain hand-drawn dial, beside three of ours.
peers=""
if cmake -S "$root/bench/peers" -B "$work/peers-build" >/dev/null 2>&1 \
    && cmake --build "$work/peers-build" >/dev/null 2>&1 && [ -x "$work/peers-build/gauge_peers" ]; then
    mkdir -p "$work/peers"
    "$work/peers-build/gauge_peers" "$work/peers" "$value" 2>/dev/null
    peers=yes
fi
for s in 1 2; do
    if [ -n "$peers" ]; then
        montage -label 'QwtDial' "$work/peers/qwtdial-x$s.png" -label 'plain dial' "$work/peers/plain-x$s.png" \
            -label 'ours 1000' "$work/after/g1000-x$s.png" -label 'ours 1004' "$work/after/g1004-x$s.png" \
            -label 'ours 1011' "$work/after/g1011-x$s.png" -label 'ours 1021' "$work/after/g1021-x$s.png" \
            -tile 6x1 -geometry +3+3 -background '#efefef' -pointsize $((10 * s)) \
            -title "peers at the same size, device pixel ratio $s" "$work/peers-x$s.png"
        montage "$here/before-x$s.png" "$here/after-x$s.png" -tile 2x1 -geometry +6+6 -background '#efefef' "$work/pair.png"
        montage -label 'quarters before' "$here/before-quarters-x$s.png" -label 'quarters after' "$here/after-quarters-x$s.png" \
            -tile 2x1 -geometry +6+3 -background '#efefef' -pointsize $((10 * s)) "$work/quarters.png"
        montage "$work/peers-x$s.png" "$work/quarters.png" -tile 2x1 -geometry +6+0 -background '#efefef' "$work/bottom.png"
        montage "$work/pair.png" "$work/bottom.png" "$here/instruments-x$s.png" -tile 1x3 -geometry +0+6 \
            -background '#efefef' "$here/sheet-x$s.png"
    else
        montage "$here/before-x$s.png" "$here/after-x$s.png" -tile 2x1 -geometry +6+6 -background '#efefef' "$work/pair.png"
        montage "$work/pair.png" "$here/instruments-x$s.png" -tile 1x2 -geometry +0+6 -background '#efefef' \
            "$here/sheet-x$s.png"
    fi
done
echo "wrote $here/sheet-x1.png and $here/sheet-x2.png"
