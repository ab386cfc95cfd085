# Sourced first by every script: given --help or -h, a script prints its
# usage and the words at its top, and ends there, having done nothing else.
# Only the shell's own commands run here.
if [[ "${1-}" == --help || "${1-}" == -h ]]; then
  kelvano_script="${0##*/}"
  kelvano_usage=""
  kelvano_words=""
  while IFS= read -r kelvano_line; do
    [[ "$kelvano_line" == '#!'* ]] && continue
    [[ "$kelvano_line" == '#'* ]] || break
    kelvano_line="${kelvano_line#\#}"
    kelvano_line="${kelvano_line# }"
    if [[ -z "$kelvano_usage" && "$kelvano_line" == "  scripts/$kelvano_script"* ]]; then
      kelvano_usage="${kelvano_line#  }"
    fi
    kelvano_words+="$kelvano_line"$'\n'
  done < "$0"
  printf 'usage: %s\n\n%s' "${kelvano_usage:-scripts/$kelvano_script}" "$kelvano_words"
  exit 0
fi
