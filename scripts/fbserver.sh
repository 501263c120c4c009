#!/usr/bin/env bash
# Starts the Firebird 3 server on 127.0.0.1:3050 when it is not running yet (there is no init system here).
# Prints nothing on success; the SYSDBA password stays in the package's own file.
set -euo pipefail
listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if listening; then exit 0; fi
if [ "$(id -u)" -eq 0 ]; then
  su -s /bin/sh firebird -c '/usr/sbin/fbguard -daemon -forever' </dev/null
else
  sudo -u firebird /usr/sbin/fbguard -daemon -forever </dev/null
fi
for _ in $(seq 1 50); do
  listening && exit 0
  sleep 0.2
done
echo "O servidor Firebird não respondeu em 127.0.0.1:3050." >&2
exit 1
