#!/usr/bin/env bash
# Installs what building, running and testing Ombrelune needs. Quick and
# silent when everything is present: Debian packages are checked with dpkg and
# only the missing ones are installed (apt-get update only then), and `npm ci`
# runs only when node_modules is missing or older than package-lock.json.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libkeybinder-3.0-dev libayatana-appindicator3-dev libnotify-dev
  libasio-dev nlohmann-json3-dev libsimdjson-dev libsodium-dev libcurl4-openssl-dev libjpeg-dev
  libgtest-dev googletest
  xvfb xauth dbus dbus-x11 openbox xcompmgr webkit2gtk-driver xdotool x11-utils x11-xkb-utils imagemagick
  curl openssl libglib2.0-bin adwaita-icon-theme fonts-noto-color-emoji xclip
  wine64 wine g++-mingw-w64-x86-64-posix
  clang libclang-rt-14-dev
  libdbusmenu-glib-dev
  minisign
  trayer
  libx11-dev
  libxfixes-dev
  libxdamage-dev
  xserver-xorg-core
  xserver-xorg-video-dummy
  x11-xserver-utils
  x11-apps
  xterm
  libxcb1-dev
  libxcb-randr0-dev
  libxcb-res0-dev
  wmctrl
  gvfs
  stress-ng
  python3-recurring-ical-events
  xfwm4 xfce4-panel xfconf xfdesktop4
  caja
)
# Installed without their recommendations: nemo's pull in most of Cinnamon,
# and the tests need only its desktop process.
BARE_PACKAGES=(
  nemo
)

declare -A installed=()
while read -r name status; do
  [[ "$status" == ii* ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" "${BARE_PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [[ -n "${installed[$p]-}" ]] || missing+=("$p")
done
bare_missing=()
for p in "${BARE_PACKAGES[@]}"; do
  [[ -n "${installed[$p]-}" ]] || bare_missing+=("$p")
done
# Node.js comes with the machine (Node 20 with its own npm). Debian's nodejs
# and npm are only a last resort: installing Debian's npm next to another
# Node.js would replace it.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]} + ${#bare_missing[@]})); then
  echo "deps: installation de ${missing[*]} ${bare_missing[*]}"
  SUDO=()
  ((EUID == 0)) || SUDO=(sudo)
  "${SUDO[@]}" apt-get update -qq
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if ((${#bare_missing[@]})); then
    DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${bare_missing[@]}" >/dev/null
  fi
fi

if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "deps: Node.js $(node --version) est trop ancien (il faut 20.19 ou plus récent)" >&2
  exit 1
fi

cd "$ROOT"
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  echo "deps: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
fi
