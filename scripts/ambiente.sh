# Sourced by the test and benchmark commands: starts the Firebird server, points the programs at it and at
# the reference files of ../shared/fixtures, and makes the run's own folder in memory where the machine
# has 4 GiB free (the suites write gigabytes of database pages), else under /tmp. The folder ($run) goes
# with the run; the embedded engine's lock files live in it.
#   ambiente_execucao NOME   NOME: the start of the run folder's name (orvalune-testes, orvalune-bench)
ambiente_execucao() {
  bash "$root/scripts/fbserver.sh"
  export ORVALUNE_FB_SERVER="localhost/3050"
  export ORVALUNE_FB_SERVER_USER="SYSDBA"
  export ORVALUNE_FB_SERVER_PASSWORD_FILE="/etc/firebird/3.0/SYSDBA.password"
  export ORVALUNE_FIXTURES="${ORVALUNE_FIXTURES:-$root/../shared/fixtures}"
  local scratch=/tmp
  if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 {print $4}')" -gt 4194304 ]; then
    scratch=/dev/shm
  fi
  run=$(mktemp -d "$scratch/$1.XXXXXX")
  trap 'rm -rf "$run"' EXIT
  chmod 0755 "$run"  # the Firebird server writes the server-mode tests' databases below it
  mkdir "$run/firebird"
  export FIREBIRD_LOCK="$run/firebird"
}
