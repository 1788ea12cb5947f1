# Installs the Debian packages a command needs when they are missing.
# Usage: source scripts/lib/deps.sh; cf_need_packages pkg...

cf_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null 2>&1; then sudo "$@"; else
    echo "need root (or sudo) to install: $*" >&2; return 1; fi
}

cf_need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  if [ -z "${CF_APT_UPDATED:-}" ]; then
    cf_sudo apt-get update -qq
    export CF_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive cf_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What every build needs.
CF_BUILD_PACKAGES=(cmake g++ make pkg-config nlohmann-json3-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev fonts-dejavu-core)
# The native window and sound.
CF_NATIVE_PACKAGES=(libglfw3-dev libopenal-dev libgles-dev libstb-dev fonts-dejavu-core)
# The browser build: the compiler, the header-only libraries it copies, the
# font and the font subsetter that keeps the download small.
CF_WEB_PACKAGES=(emscripten node-acorn nlohmann-json3-dev libstb-dev fonts-dejavu-core fonttools python3)
# The browser test (npm comes with Debian's npm package or with a nodejs that bundles it).
CF_BROWSER_TEST_PACKAGES=(chromium nodejs)
# The native window test under a virtual X server (Mesa draws in software).
# libxtst6 lets tests/e2e/native/x_click.py click in the window as a mouse would.
CF_XVFB_PACKAGES=(xvfb xauth libgl1-mesa-dri libx11-6 libxtst6)

# The reliability suite (scripts/soak): Python's sqlite3 module drives it,
# setpriv runs the read-only cases as an ordinary user when we are root.
CF_SOAK_PACKAGES=(python3 util-linux)
# The fuzz preset: clang with libFuzzer and its sanitizer runtimes.
CF_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

cf_jobs() { echo "${CF_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }
