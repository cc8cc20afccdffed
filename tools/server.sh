#!/usr/bin/env bash
# The services on this machine: a PostgreSQL primary and a hot standby in a folder of the
# project's own, and arcflip-server on 127.0.0.1.
#   tools/server.sh start DIR BUILD [SERVERS]   initdb (once), both clusters, SERVERS servers (1)
#   tools/server.sh stop DIR [--remove]         (--remove: also a cluster folder kept under /tmp)
#   tools/server.sh restart DIR N                server N started again on its port
#   tools/server.sh pg-kill DIR | pg-start DIR   the primary killed with SIGKILL / started again
# PostgreSQL refuses to run as root: then its clusters belong to the user "postgres" (or
# "nobody") and run as it. Passwords and the token secret are made here, readable only by
# their owners; DIR/env says where everything is.
set -eu
cmd=$1
dir=$(realpath -m "$2")
pgbin=/usr/lib/postgresql/15/bin

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$pguser" -- "$@"; else "$@"; fi
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
pguser=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  pguser=nobody
  id postgres >/dev/null 2>&1 && pguser=postgres
fi

# The clusters live in DIR/pg. When the clusters' user cannot reach DIR (a checkout under a
# home folder of mode 700), they live in a folder of that user's under /tmp, named in DIR/pg.
pg=$dir/pg
if [ -L "$dir/pg" ]; then
  pg=$(readlink "$dir/pg")
fi

start_cluster() {  # NAME PORT
  as_pg "$pgbin/pg_ctl" -D "$pg/$1" -l "$pg/pglog/$1.log" -w -t 60 -o "-p $2" start >/dev/null
}

case $cmd in
start)
  build=$(realpath "$3")
  servers=${4:-1}
  mkdir -p "$dir"
  chmod 755 "$dir"
  if [ ! -e "$dir/pg" ]; then
    mkdir -p "$dir/pg" && chmod 755 "$dir/pg"
    if ! as_pg test -x "$dir/pg"; then
      rmdir "$dir/pg"
      pg=$(mktemp -d /tmp/arcflip-pg.XXXXXX)
      ln -s "$pg" "$dir/pg"
    fi
  fi
  chmod 755 "$pg"
  mkdir -p "$pg/pglog"
  chown "$pguser" "$pg" "$pg/pglog"
  if [ ! -d "$pg/primary" ]; then
    pw=$(openssl rand -hex 24)
    umask 077
    printf '%s\n' "$pw" >"$pg/pw"
    openssl rand -hex 32 >"$dir/secret"
    umask 022
    chown "$pguser" "$pg/pw"
    mkdir -p "$pg/primary" && chown "$pguser" "$pg/primary" && chmod 700 "$pg/primary"
    as_pg "$pgbin/initdb" -D "$pg/primary" -U arcflip --auth=scram-sha-256 --pwfile="$pg/pw" -E UTF8 \
      --no-locale >/dev/null
    cat >>"$pg/primary/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
wal_level = replica
max_wal_senders = 4
hot_standby = on
fsync = on
synchronous_commit = on
CONF
    echo "host replication arcflip 127.0.0.1/32 scram-sha-256" >>"$pg/primary/pg_hba.conf"
    rm -f "$pg/pw"
    primary_port=$(free_port)
    standby_port=$(free_port)
    printf '127.0.0.1:*:*:arcflip:%s\n' "$pw" >"$dir/pgpass"
    chmod 600 "$dir/pgpass"
    # The standby's copy is taken as the clusters' own user, with a password file of its own.
    cp "$dir/pgpass" "$pg/pgpass.pg" && chown "$pguser" "$pg/pgpass.pg" && chmod 600 "$pg/pgpass.pg"
    start_cluster primary "$primary_port"
    PGPASSWORD="$pw" PGPASSFILE=/dev/null "$pgbin/psql" -q -h 127.0.0.1 -p "$primary_port" -U arcflip -d postgres \
      -c "CREATE DATABASE arcflip" >/dev/null
    mkdir -p "$pg/standby" && chown "$pguser" "$pg/standby" && chmod 700 "$pg/standby"
    as_pg env PGPASSFILE="$pg/pgpass.pg" "$pgbin/pg_basebackup" -h 127.0.0.1 -p "$primary_port" -U arcflip \
      -D "$pg/standby" -R -X stream -c fast >/dev/null
    start_cluster standby "$standby_port"
    printf 'primary_port=%s\nstandby_port=%s\n' "$primary_port" "$standby_port" >"$dir/ports"
  else
    . "$dir/ports"
    as_pg "$pgbin/pg_ctl" -D "$pg/primary" status >/dev/null 2>&1 || start_cluster primary "$primary_port"
    as_pg "$pgbin/pg_ctl" -D "$pg/standby" status >/dev/null 2>&1 || start_cluster standby "$standby_port"
  fi
  . "$dir/ports"
  primary="host=127.0.0.1 port=$primary_port dbname=arcflip user=arcflip connect_timeout=3"
  standby="host=127.0.0.1 port=$standby_port dbname=arcflip user=arcflip connect_timeout=3"
  : >"$dir/env"
  printf 'PRIMARY="%s"\nSTANDBY="%s"\nPGPASSFILE=%s\n' "$primary" "$standby" "$dir/pgpass" >>"$dir/env"
  for n in $(seq 1 "$servers"); do
    rm -f "$dir/server$n.port"
    # The command is kept, so that a server killed in the fault tests comes back as it was.
    printf '%q ' env PGPASSFILE="$dir/pgpass" ARCFLIP_REAL_GAME="${ARCFLIP_REAL_GAME:-}" \
      "$build/server/arcflip-server" --db "$primary" --read-db "$standby" \
      --secret-file "$dir/secret" --game "${ARCFLIP_SERVER_GAME:-$build/arcflip}" --work-dir "$dir/work" \
      ${ARCFLIP_SERVER_ARGS:-} >"$dir/server$n.cmd"
    eval exec "$(cat "$dir/server$n.cmd")" --port-file "$dir/server$n.port" >"$dir/server$n.log" 2>&1 &
    echo $! >"$dir/server$n.pid"
  done
  for n in $(seq 1 "$servers"); do
    for _ in $(seq 300); do [ -s "$dir/server$n.port" ] && break; sleep 0.1; done
    [ -s "$dir/server$n.port" ] || { cat "$dir/server$n.log" >&2; exit 1; }
    echo "SERVER$n=http://127.0.0.1:$(cat "$dir/server$n.port")" >>"$dir/env"
  done
  grep '^SERVER' "$dir/env" | sed 's/^SERVER[0-9]*=/arcflip-server: /'
  ;;
stop)
  for f in "$dir"/server*.pid; do
    [ -e "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
  for c in standby primary; do
    [ -d "$pg/$c" ] && as_pg "$pgbin/pg_ctl" -D "$pg/$c" -m fast -w stop >/dev/null 2>&1 || true
  done
  # A cluster kept under /tmp goes with the folder that names it.
  if [ "${3:-}" = --remove ] && [ -L "$dir/pg" ]; then rm -rf "$pg"; fi
  ;;
restart)  # DIR N: server N again, on the port it had
  n=$3
  eval exec "$(cat "$dir/server$n.cmd")" --port "$(cat "$dir/server$n.port")" >>"$dir/server$n.log" 2>&1 &
  echo $! >"$dir/server$n.pid"
  ;;
pg-kill)
  kill -9 "$(head -1 "$pg/primary/postmaster.pid")"
  ;;
pg-start)
  . "$dir/ports"
  # A killed postmaster leaves its children to notice; the start waits until they have.
  for _ in $(seq 100); do
    as_pg "$pgbin/pg_ctl" -D "$pg/primary" -l "$pg/pglog/primary.log" -w -t 60 -o "-p $primary_port" start \
      >/dev/null 2>&1 && exit 0
    sleep 0.2
  done
  exit 1
  ;;
*)
  echo "usage: $0 start DIR BUILD [SERVERS] | stop DIR | restart DIR N | pg-kill DIR | pg-start DIR" >&2
  exit 2
  ;;
esac
