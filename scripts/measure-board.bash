# What scripts/measure-board-production and scripts/measure-board-against
# share, sourced by both: the processor time of processes and of
# PostgreSQL's, a day filled with posts, and medians. The functions read the
# caller's $load, $day and $postmaster as they run.

# Processor time so far, in clock ticks, of a process.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Processor time so far, in clock ticks, of the processes given, and of
# PostgreSQL: the server and every process of its.
ticks_of() {
  local t=0 p
  for p in "$@"; do t=$((t + $(ticks "$p"))); done
  echo "$t"
}
postgres_ticks() { ticks_of "$postmaster" $(pgrep -P "$postmaster"); }
per_post() { awk -v t="$1" -v n="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.3f", (n > 0 ? t / hz * 1000 / n : 0) }'; }

# Fills DAY of the board at PORT until it holds N entries (a little more:
# the runs shorten as it nears N); prints how many.
fill() {
  local port=$1 n=$2 salt=1000 total=0 for
  while [ "$total" -lt "$n" ]; do
    for=$(awk -v left=$((n - total)) 'BEGIN { s = left / 10000; printf "%.2f", (s < 0.1 ? 0.1 : (s > 2 ? 2 : s)) }')
    "$load" --port "$port" --connections 32 --seconds "$for" --salt "$salt" --day "$day" >/dev/null || true
    salt=$((salt + 1))
    total=$(curl -s "http://127.0.0.1:$port/api/days/$day" | sed -n 's/.*"total":\([0-9]*\).*/\1/p')
  done
  echo "$total"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "-" }'; }
# The median of column C of the lines of FILE.
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }
