#!/usr/bin/env bash
# Reads a ctest log written with --output-on-failure --repeat until-pass:N and prints every test that failed
# and then passed, each with the output of its first failure, under "Passaram só na segunda execução:".
# Prints nothing when there is none.
set -euo pipefail
awk '
  # A result line: "[k/n ]Test #i: NAME ....   Passed" or "***Failed", "***Timeout", "***Exception: ..."
  function resultado(linha) {
    if (match(linha, /Test +#[0-9]+: [^ ]+ /)) {
      nome = substr(linha, RSTART, RLENGTH); sub(/^Test +#[0-9]+: /, "", nome); sub(/ $/, "", nome)
      return nome
    }
    return ""
  }
  {
    nome = resultado($0)
    if (nome != "" && $0 ~ /\*\*\*/) {
      if (!(nome in falha)) { falha[nome] = $0 "\n"; ordem[++n] = nome; colhendo = nome } else colhendo = ""
      next
    }
    if (nome != "" && $0 ~ / Passed /) {
      if (nome in falha) passou[nome] = 1
      colhendo = ""
      next
    }
    if ($0 ~ /^ +Start +[0-9]+: / || $0 ~ /^[0-9]+% tests passed/) { colhendo = ""; next }
    if (colhendo != "") falha[colhendo] = falha[colhendo] $0 "\n"
  }
  END {
    primeira = 1
    for (i = 1; i <= n; i++) {
      nome = ordem[i]
      if (!(nome in passou)) continue
      if (primeira) { print ""; print "Passaram só na segunda execução:"; primeira = 0 }
      print ""
      print "== " nome
      printf "%s", falha[nome]
    }
  }
' "$1"
