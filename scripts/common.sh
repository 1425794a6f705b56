# Sourced by scripts/run and scripts/test.
set -euo pipefail
QM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

qm_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages of scripts/packages.txt that are missing.
qm_install_packages() {
  local missing=()
  local pkg
  while read -r pkg; do
    [ -z "$pkg" ] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done < "$QM_ROOT/scripts/packages.txt"
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    qm_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive qm_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# A comma-decimal locale for the locale tests.
qm_ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null; then
      qm_sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
      grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | qm_sudo tee -a /etc/locale.gen >/dev/null
      qm_sudo locale-gen >/dev/null || echo "warning: locale-gen failed; the locale tests will be skipped" >&2
    else
      qm_sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: no de_DE.UTF-8; the locale tests will be skipped" >&2
    fi
  fi
}

# ccache in the user's cache, shared by every checkout and worktree of the project: paths under the
# source folder are hashed relative to it, and the build folder's name is left out of the hash.
qm_setup_ccache() {
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QM_ROOT}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  QM_CCACHE_BEFORE="$(qm_ccache_counts)"
}

# "hits misses" from ccache's counters (empty without ccache).
qm_ccache_counts() {
  if command -v ccache >/dev/null; then
    ccache --print-stats 2>/dev/null | awk -F'\t' '
      $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 }
      $1 == "cache_miss" { m += $2 }
      END { print h + 0, m + 0 }' || true
  fi
}

# One line on how much of this build came from the cache.
qm_report_ccache() {
  local now
  now="$(qm_ccache_counts)"
  [ -n "$now" ] && [ -n "${QM_CCACHE_BEFORE:-}" ] || return 0
  set -- $QM_CCACHE_BEFORE $now
  echo "ccache: $(($3 - $1)) hits, $(($4 - $2)) misses in this build"
}

qm_jobs() {
  nproc 2>/dev/null || echo 2
}
