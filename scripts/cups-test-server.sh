#!/usr/bin/env bash
# A private CUPS server for the printing test: its own configuration, spool
# and log folders under DIR, a local socket instead of the system's, and one
# raw queue whose small backend writes every job's document unchanged to a
# file. No systemd and no system configuration are touched.
#
#   cups-test-server.sh start DIR   starts cupsd in the background, adds the
#                                   queue; prints "socket queue output-file"
#   cups-test-server.sh stop DIR    stops that cupsd
set -euo pipefail

command=${1:-}
dir=${2:-}
queue=VarnoqTest
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

stop_server() {
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$dir/cupsd.pid"
  fi
}

if [ "$command" = stop ]; then
  stop_server
  exit 0
fi
[ "$command" = start ] || { echo "unknown command: $command" >&2; exit 2; }

for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || {
    echo "$tool is not installed (Debian packages cups, cups-client)" >&2
    exit 1
  }
done
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)

mkdir -p "$dir"/{etc/ppd,etc/ssl,state,cache,spool/tmp,log,out,lib/backend}
dir=$(cd "$dir" && pwd)
socket="$dir/cups.sock"
output="$dir/out/job.pdf"
# The scheduler runs jobs as an unprivileged user when it runs as root: it
# must be able to write the output.
chmod 0777 "$dir/out"
chmod 0755 "$dir" "$dir/lib" "$dir/lib/backend"

# The scheduler's programs are the system's, with one backend more: a raw
# queue with a file: device prints nothing in this CUPS version, so the
# queue's device is "varnoqfile:PATH", and the backend copies the document there.
system_bin=/usr/lib/cups
for sub in filter daemon cgi-bin notifier monitor driver; do
  [ -e "$system_bin/$sub" ] && ln -sfn "$system_bin/$sub" "$dir/lib/$sub"
done
for backend in "$system_bin"/backend/*; do
  ln -sfn "$backend" "$dir/lib/backend/$(basename "$backend")"
done
cat >"$dir/lib/backend/varnoqfile" <<'BACKEND'
#!/bin/sh
# CUPS backend: varnoqfile:PATH writes the job's document to PATH.
if [ $# -eq 0 ]; then
  echo 'file varnoqfile "Unknown" "Varnoq test file"'
  exit 0
fi
target=${DEVICE_URI#varnoqfile:}
if [ $# -ge 6 ]; then
  cat "$6" >"$target.part" || exit 1
else
  cat >"$target.part" || exit 1
fi
chmod 0644 "$target.part" && mv "$target.part" "$target"
BACKEND
chmod 0755 "$dir/lib/backend/varnoqfile"

cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel ${VARNOQ_CUPS_LOGLEVEL:-warn}
MaxLogSize 0
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF

group=$(id -gn)
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin $dir/lib
SystemGroup $group
CONF

stop_server
"$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
  >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

export CUPS_SERVER=$socket
for _ in $(seq 100); do
  [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
  if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
    echo "cupsd ended at start:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null >&2 || true
    exit 1
  fi
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "cupsd does not answer on $socket" >&2
  cat "$dir/log/error_log" 2>/dev/null >&2 || true
  stop_server
  exit 1
fi

# A raw queue: the job's document (the PDF Qt sends) is written unchanged.
if ! "$lpadmin" -p "$queue" -E -v "varnoqfile:$output" -m raw >"$dir/log/lpadmin.out" 2>&1; then
  cat "$dir/log/lpadmin.out" "$dir/log/error_log" 2>/dev/null >&2 || true
  stop_server
  exit 1
fi
echo "$socket $queue $output"
