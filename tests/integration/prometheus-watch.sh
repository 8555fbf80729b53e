#!/usr/bin/env bash
# marlox-cli watch as Prometheus and Alertmanager see it, all of them started
# here on free loopback ports with their data in a temporary folder, and all
# ended with the script:
#   korvex-sim writes a few accounts, one of them over its limits today;
#   the watch serves their metrics, a Prometheus scrapes them every second;
#   marlox_actions_today, asked of Prometheus's HTTP API, equals the
#   simulator's truth for today for every account;
#   the shipped rules pass promtool, and MarloxOverLimit fires for the account
#   over its limits and reaches an Alertmanager, whose webhook receiver is a
#   small server of this script;
#   a scrape passes `promtool check metrics`;
#   marlox_actions_total does not fall when a log is truncated;
#   SIGTERM ends the watch with exit code 0.
# usage: prometheus-watch.sh [BUILD_DIR]   (default: $MARLOX_BUILD_DIR or build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-${MARLOX_BUILD_DIR:-$root/build}}"
say() { echo "prometheus-watch: $*"; }

if [ "$(uname -s)" != "Linux" ]; then
  say "skipped: Debian's prometheus and prometheus-alertmanager run on Linux only"
  exit 0
fi
cli="$build/src/cli/marlox-cli"
sim="$build/tools/korvex-sim/korvex-sim"
for program in "$cli" "$sim" prometheus prometheus-alertmanager promtool curl python3; do
  command -v "$program" >/dev/null || { say "missing $program (scripts/deps installs it)" >&2; exit 1; }
done

tmp="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  say "FAILED: $*" >&2
  for log in "$tmp"/*.log "$tmp/watch.out"; do
    [ -s "$log" ] && { echo "---- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Polls `check` every half second for up to `seconds`.
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.5
  done
}

query() {  # PromQL -> the API's JSON answer
  curl -sf --get "http://127.0.0.1:$prometheus_port/api/v1/query" --data-urlencode "query=$1"
}
query_value() {  # PromQL of one series -> its value, empty when none
  query "$1" | python3 -c 'import json, sys; r = json.load(sys.stdin)["data"]["result"]; print(r[0]["value"][1] if r else "")'
}

# ---------------------------------------------------------------- rules

promtool check rules "$root/packaging/prometheus/marlox-rules.yml" >/dev/null ||
  fail "promtool check rules refuses packaging/prometheus/marlox-rules.yml"

# ---------------------------------------------------------------- accounts

appdata="$tmp/appdata"
format=(--date-format dd.MM.yyyy --time-separator :)
"$sim" --appdata "$appdata" --accounts 3 --history-days 2 --rate 40 --duration 2 --seed 13 \
  --over-limit over_limit:1500:20:20 --truth "$tmp/truth.txt" "${format[@]}" >"$tmp/sim.log" 2>&1 ||
  fail "korvex-sim did not write the accounts"
today="$(date +%F)"
accounts="$(ls "$appdata/Korvex/Accounts" | wc -l)"

# ---------------------------------------------------------------- processes

hook_port="$(free_port)"
python3 "$here/webhook-receiver.py" "$hook_port" "$tmp/alerts.jsonl" >"$tmp/webhook.log" 2>&1 &
pids+=($!)

alertmanager_port="$(free_port)"
cat >"$tmp/alertmanager.yml" <<YAML
route:
  receiver: test
  group_by: [alertname, account]
  group_wait: 1s
  group_interval: 1s
  repeat_interval: 1h
receivers:
  - name: test
    webhook_configs:
      - url: http://127.0.0.1:$hook_port/
YAML
# An empty cluster address keeps it from listening for peers on every interface.
prometheus-alertmanager --config.file="$tmp/alertmanager.yml" --storage.path="$tmp/alertmanager" \
  --web.listen-address="127.0.0.1:$alertmanager_port" --cluster.listen-address= >"$tmp/alertmanager.log" 2>&1 &
pids+=($!)

metrics_port="$(free_port)"
"$cli" watch --appdata "$appdata" --metrics "127.0.0.1:$metrics_port" --interval 1 --limits 1000,1000,1000 \
  "${format[@]}" >"$tmp/watch.out" 2>"$tmp/watch.log" &
watch_pid=$!
pids+=($watch_pid)

prometheus_port="$(free_port)"
cat >"$tmp/prometheus.yml" <<YAML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files:
  - $root/packaging/prometheus/marlox-rules.yml
alerting:
  alertmanagers:
    - static_configs:
        - targets: ["127.0.0.1:$alertmanager_port"]
scrape_configs:
  - job_name: marlox
    static_configs:
      - targets: ["127.0.0.1:$metrics_port"]
YAML
prometheus --config.file="$tmp/prometheus.yml" --storage.tsdb.path="$tmp/prometheus" \
  --web.listen-address="127.0.0.1:$prometheus_port" >"$tmp/prometheus.log" 2>&1 &
pids+=($!)

# ---------------------------------------------------------------- checks

curl -sf "http://127.0.0.1:$metrics_port/metrics" >"$tmp/scrape.txt" 2>/dev/null ||
  wait_for 10 curl -sf -o "$tmp/scrape.txt" "http://127.0.0.1:$metrics_port/metrics" ||
  fail "the watch does not serve /metrics"
promtool check metrics <"$tmp/scrape.txt" || fail "promtool check metrics refuses a scrape of the watch"

accounts_scraped() { [ "$(query_value marlox_accounts 2>/dev/null)" = "$accounts" ]; }
wait_for 30 accounts_scraped || fail "Prometheus did not scrape $accounts accounts"
query marlox_actions_today >"$tmp/today.json" || fail "the query of marlox_actions_today failed"
python3 "$here/compare-today.py" "$tmp/today.json" "$tmp/truth.txt" "$today" ||
  fail "today's counts in Prometheus are not the truth's"

alert_firing() {
  [ "$(query_value 'ALERTS{alertname="MarloxOverLimit",alertstate="firing",account="over_limit"}')" = "1" ]
}
wait_for 20 alert_firing || fail "MarloxOverLimit did not fire for over_limit"
alert_delivered() { grep -q '"alertname":"MarloxOverLimit"' "$tmp/alerts.jsonl" 2>/dev/null; }
wait_for 20 alert_delivered || fail "MarloxOverLimit did not reach the Alertmanager's webhook"
grep '"alertname":"MarloxOverLimit"' "$tmp/alerts.jsonl" | grep -q '"account":"over_limit"' ||
  fail "the delivered MarloxOverLimit names no over_limit"
say "MarloxOverLimit fired for over_limit and reached the webhook"
# Its live actions come on top of the 1500 follows it was given.
grep -Eq " limit over_limit follows=1[5-9][0-9]{2} unfollows=[0-9]+ likes=[0-9]+$" "$tmp/watch.out" ||
  fail "the watch printed no alert line for over_limit"

# A log cut short and written anew: today's count follows it, the total
# does not fall. The 10-second rule lets the watch read it again after 10 s.
truncated="$(ls "$appdata/Korvex/Accounts" | grep -v '^over_limit$' | head -n 1)"
total_query="sum(marlox_actions_total{account=\"$truncated\"})"
total_before="$(query_value "$total_query")"
printf -- '------- Запуск от 00:00 %s\n[00:00:01] Подписались на @someone\n' "$(date +%d.%m.%Y)" \
  >"$appdata/Korvex/Accounts/$truncated/Log.txt"
follows_one() {
  [ "$(query_value "sum(marlox_actions_today{account=\"$truncated\"})")" = "1" ]
}
wait_for 25 follows_one || fail "the truncated log of $truncated was not read again"
total_after="$(query_value "$total_query")"
resets="$(query_value "sum(resets(marlox_actions_total{account=\"$truncated\"}[5m]))")"
python3 -c "import sys; sys.exit(0 if float('$total_after') >= float('$total_before') + 1 else 1)" ||
  fail "marlox_actions_total of $truncated went from $total_before to $total_after over a truncation"
[ "$resets" = "0" ] || fail "marlox_actions_total of $truncated was reset $resets times"
say "marlox_actions_total of $truncated went from $total_before to $total_after over a truncation"

kill -TERM "$watch_pid"
status=0
wait "$watch_pid" || status=$?
[ "$status" -eq 0 ] || fail "the watch exited with $status on SIGTERM"
say "passed in $SECONDS s"
