#!/bin/sh
# The game's headless play from its command line: usage <bouncer> <content>
# <scratch folder> <case>. Each case exits non-zero with a message when the
# game does not behave.
set -u
bouncer="$1"
content="$2"
scratch="$3"
case_name="$4"
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
play() { "$bouncer" --headless --content-dir "$content" --data-dir "$scratch/data" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

case "$case_name" in
  validator)
    # Every shipped level is won by the automatic input with each of 20 seeds.
    play --levels all > "$scratch/log" 2>&1 || { cat "$scratch/log"; fail "--levels all"; }
    grep -q "Levels: all 10 levels of Meadow won with seeds 1 to 20" "$scratch/log" || fail "no summary"
    ;;
  replay)
    # A recorded run replays to the same end; a changed recording names its frame.
    play --level 3 --seed 5 --record "$scratch/run.replay" > "$scratch/record.log" 2>&1 || fail "--record"
    play --replay "$scratch/run.replay" > "$scratch/replay.log" 2>&1 ||
      { cat "$scratch/replay.log"; fail "--replay of an unchanged recording"; }
    grep -q "Replay: the same run (won" "$scratch/replay.log" || fail "no replay line"
    # The 41st frame line steers otherwise.
    awk 'BEGIN { n = 0 } /^frame / { n++; if (n == 41) { print "frame 0x1p-1 0x0p+0"; next } } { print }' \
      "$scratch/run.replay" > "$scratch/changed.replay"
    play --replay "$scratch/changed.replay" > "$scratch/changed.log" 2>&1 && fail "a changed replay passed"
    grep -q "Replay diverges at frame 40" "$scratch/changed.log" || { cat "$scratch/changed.log"; fail "no frame named"; }
    ;;
  sound)
    # Two identical runs write the same sound, sample for sample, and it is not silence.
    for n in 1 2; do
      play --level 3 --seed 5 --audio-out "$scratch/run$n.wav" > "$scratch/sound$n.log" 2>&1 ||
        { cat "$scratch/sound$n.log"; fail "--audio-out, run $n"; }
    done
    cmp -s "$scratch/run1.wav" "$scratch/run2.wav" || fail "two identical runs wrote different sound"
    # The header is 44 bytes; a silent file has only zero bytes after it.
    loud=$(tail -c +45 "$scratch/run1.wav" | tr -d '\000' | head -c 1 | wc -c)
    [ "$loud" -eq 1 ] || fail "the sound is silent"
    ;;
  usage)
    # Options that do not fit exit 2 with a message naming the option.
    for args in "--level 0" "--level 11" "--levels some" "--runs 0" "--replay $scratch/none.replay" \
                "--record $scratch/r.replay --runs 2"; do
      # shellcheck disable=SC2086
      play $args > "$scratch/usage.log" 2>&1
      code=$?
      [ "$code" -eq 2 ] || fail "$args exited $code, not 2"
      option="${args%% *}"
      grep -q -- "$option" "$scratch/usage.log" || { cat "$scratch/usage.log"; fail "$args: message names no $option"; }
    done
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
