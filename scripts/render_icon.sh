#!/usr/bin/env bash
# Renders the window's icon, data/icons/cpe-configurator.svg, to the 48 px PNG the desktop's
# menus use. Run it after changing the SVG and commit both.
set -euo pipefail
cd "$(dirname "$0")/.."
rsvg-convert --width 48 --height 48 --output data/icons/cpe-configurator.png \
  data/icons/cpe-configurator.svg
echo "wrote data/icons/cpe-configurator.png"
