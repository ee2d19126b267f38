#!/usr/bin/env bash
# Speaks the words of the audio notice with espeak-ng and writes one WAV per clip number
# into src/resources/sounds/ (mono, 22 050 Hz, 16-bit PCM, silence trimmed, 40 ms of
# silence after the word so that the digits of an address stay apart). The build embeds
# the committed files; only a change of voice or words needs this script (and espeak-ng,
# sox) again.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/src/resources/sounds"
for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "make-sound-clips: $tool is missing" >&2; exit 1; }
done

# number, file word, what is spoken
clips=(
  "209 attention attention"
  "193 warning warning"
  "194 resource resource"
  "185 cpu C P U"
  "188 memory memory"
  "186 disk disk"
  "189 network network"
  "192 triggered triggered"
  "191 on on"
  "210 ip I P"
  "187 dot dot"
  "195 0 zero"
  "200 1 one"
  "204 2 two"
  "203 3 three"
  "198 4 four"
  "197 5 five"
  "202 6 six"
  "201 7 seven"
  "196 8 eight"
  "199 9 nine"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.wav
for line in "${clips[@]}"; do
  read -r id name words <<<"$line"
  espeak-ng -v en-us -s 160 -w "$work/raw.wav" "$words"
  sox "$work/raw.wav" "$out/$id-$name.wav" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse pad 0 0.04
  printf '%s %-10s %s s\n' "$id" "$name" "$(soxi -D "$out/$id-$name.wav")"
done
du -cb "$out"/*.wav | tail -1
