#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them as the test command runs its tests: scratch files in memory
# where there is room, the reference files of ../shared/fixtures, each under a time limit. Prints each
# benchmark's own figures, then one table of every target; exits non-zero when a target was missed or a
# benchmark failed.
#   bash scripts/bench.sh [NAME...]     NAME: a folder of bench/ (db, tiss, recalculo...); none: all of them
#   ORV_BENCH_TEMPO_LIMITE: seconds each benchmark may take (default 1800)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

nomes=("$@")
if [ ${#nomes[@]} -eq 0 ]; then
  for d in bench/*/CMakeLists.txt; do nomes+=("$(basename "$(dirname "$d")")"); done
fi
alvos=()
for n in "${nomes[@]}"; do
  if [ ! -f "bench/$n/CMakeLists.txt" ]; then
    echo "bench.sh: não há benchmark \"$n\" em bench/." >&2
    exit 2
  fi
  alvos+=("bench_$n")
done

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target "${alvos[@]}"

source "$root/scripts/ambiente.sh"
ambiente_execucao orvalune-bench
mkdir "$run/saidas"
limite=${ORV_BENCH_TEMPO_LIMITE:-1800}

tabela="$run/tabela"
: >"$tabela"
falhou=()
for n in "${nomes[@]}"; do
  echo
  echo "== bench/$n"
  saida="$run/saidas/$n"
  mkdir "$run/tmp-$n"
  chmod 1777 "$run/tmp-$n"
  codigo=0
  TMPDIR="$run/tmp-$n" timeout "$limite" "build-bench/bench/$n/bench_$n" 2>&1 | tee "$saida" || codigo=$?
  rm -rf "$run/tmp-$n"
  # Each target line: "  target <what> <value> <= or >= <bound>  met|MISSED"
  if grep -q '^  target ' "$saida"; then
    sed -nE 's/^  target (.*[^ ]) +(-?[0-9.]+) (<=|>=) (-?[0-9.]+)  (met|MISSED)$/\1\t\2\t\3 \4\t\5/p' "$saida" |
      while IFS=$'\t' read -r o v b e; do printf '%s\t%s\t%s\t%s\t%s\n' "$n" "$o" "$v" "$b" "$e"; done >>"$tabela"
  fi
  if [ "$codigo" -eq 77 ]; then
    printf '%s\t%s\t-\t-\t%s\n' "$n" "(nothing measured)" "skipped: no reference files (ORVALUNE_FIXTURES)" >>"$tabela"
  elif [ "$codigo" -eq 124 ]; then
    printf '%s\t%s\t-\t-\t%s\n' "$n" "(stopped)" "FAILED: over ${limite} s" >>"$tabela"
    falhou+=("$n")
  elif ! grep -qE '^targets (met|missed)' "$saida"; then
    if [ "$codigo" -eq 0 ]; then
      printf '%s\t%s\t-\t-\t%s\n' "$n" "(figures only)" "no target" >>"$tabela"
    else
      printf '%s\t%s\t-\t-\t%s\n' "$n" "(no verdict)" "FAILED: exit $codigo" >>"$tabela"
      falhou+=("$n")
    fi
  elif [ "$codigo" -ne 0 ]; then
    falhou+=("$n")
  fi
done

echo
printf '%-20s %-52s %10s %12s  %s\n' bench target value bound verdict
awk -F'\t' '{ printf "%-20s %-52s %10s %12s  %s\n", ($1 == anterior ? "" : $1), $2, $3, $4, $5; anterior = $1 }' "$tabela"
echo
if [ ${#falhou[@]} -eq 0 ]; then
  echo "targets met"
else
  echo "targets missed: ${falhou[*]}"
  exit 1
fi
