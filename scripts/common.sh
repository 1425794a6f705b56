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
      qm_sudo locale-gen >/dev/null
    else
      qm_sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
    fi
  fi
}

qm_jobs() {
  nproc 2>/dev/null || echo 2
}
