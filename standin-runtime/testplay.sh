#!/usr/bin/env bash
# quillory.dll's reports in test play, in the stand-in runtime under wine:
# a scene of seeded mistakes started with TestPlay on the command line gives
# exactly the expected message boxes (caption "Quillory") and report file,
# and started without it none and no file; a comment a parallel process runs
# every frame reports once; the message limit holds and its last message
# says how many more and where; DynRPG.ini's Reports= does what each value
# says and stays as it was; a game folder that cannot be written still gives
# the messages, and the run ends well.
#
#   testplay.sh RPG_RT.exe standin-runtime.dll quillory.dll WORK_DIR
set -euo pipefail
exe=$1 runtime_dll=$2 plugin=$3 work=$4
export WINEDEBUG=-all
game=$work/game
chattr -i "$game" 2>/dev/null || true
rm -rf "$work"
mkdir -p "$game/DynPlugins" "$work/out"
cp "$exe" "$runtime_dll" "$game/"
cp "$plugin" "$game/DynPlugins/quillory.dll"
# The game folder as quillory.dll names it (the exe's folder).
folder=$(cd "$game" && winepath -w "$PWD" 2>/dev/null | tr -d '\r')
report=$game/quillory-report.txt

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# play NAME SCENE_TEXT [WORDS...]: the scene in the game folder, played with
# the words on the command line; its Quillory messages (trace lines) in
# $work/NAME.messages, one per line, as the designer reads them.
play() {
  local name=$1 text=$2
  shift 2
  printf '%s' "$text" >"$game/$name.scene"
  play_written "$name" "$@"
}

# play_written NAME [WORDS...]: the same with the scene NAME.scene already in the game folder.
play_written() {
  local name=$1
  shift
  if ! wine "$game/RPG_RT.exe" "$game/$name.scene" "$@" --out "$work/out/$name" --trace "$work/$name.trace" \
    >"$work/$name.log" 2>&1; then
    fail "$name: the stand-in runtime failed"
    cat "$work/$name.log"
  fi
  # The trace escapes a backslash as two; the message itself has one.
  { grep '^message caption=Quillory text=' "$work/$name.trace" || true; } |
    sed -e 's/^message caption=Quillory text=//' -e 's/\\\\/\\/g' >"$work/$name.messages"
}

# same NAME WHAT GOT_FILE EXPECTED_FILE
same() {
  if ! cmp -s "$3" "$4"; then
    fail "$1: $2 differ"
    diff "$4" "$3" | head -20 || true
  fi
}

seeded='map_size 20 15
event 3 5 5
script 3 1
@set_horizen 50, 25
@set_horizon 50 25
@init_mode7 on
@set_horizon 50
@zoom_in 5
@set_z_value 0
@set_boundary_texture 0, 0
@add_sprite tree, "Mine/Tree.png", 32, 64, 8, 1, 3
@set_z_value 90
@rotate_to 90
script -2 0 4
@rotate_rigth_by 5
draw
'
cat >"$work/seeded.expected" <<EXPECTED
Quillory: map 1, event 3, page 1, line 1: @set_horizen 50, 25: unknown word; did you mean set_horizon?
Quillory: map 1, event 3, page 1, line 2: @set_horizon 50 25: parameter 1 (ROW) "50 25" reads as one number, 5025: the loader drops spaces; separate parameters with commas: @set_horizon 50, 25
Quillory: map 1, event 3, page 1, line 3: @init_mode7 on: parameter 1 (ON) "on" is a text and reads false: a text is true only when it starts with T, t, Y or y; write true or 1
Quillory: map 1, event 3, page 1, line 4: @set_horizon 50: missing OFFSET: a parameter left out reads what the previous comment left in its slot; write @set_horizon ROW, OFFSET
Quillory: map 1, event 3, page 1, line 6: @set_z_value 0: parameter 1 (HEIGHT) 0 leaves the view unusable: the floor needs a value above 0
Quillory: map 1, event 3, page 1, line 7: @set_boundary_texture 0, 0: warning: set_boundary_texture before load_map_to_texture on this map does nothing; run it after
Quillory: map 1, event 3, page 1, line 8: @add_sprite tree, "Mine/Tree.png", 32, 64, 8, 1, 3: "Mine/Tree.png" is not in the game folder $folder and the RTP (as written, or with .png, .bmp or .xyz)
Quillory: map 1, common event 2, line 4: @rotate_rigth_by 5: unknown word; did you mean rotate_right_by?
EXPECTED
sed 's/$/\r/' "$work/seeded.expected" >"$work/seeded.file"

# Test play: the messages, and the same lines in the report file (CR LF).
play seeded "$seeded" TestPlay ShowTitle Window
same seeded "the messages" "$work/seeded.messages" "$work/seeded.expected"
if [ -f "$report" ]; then
  same seeded "the report file's lines" "$report" "$work/seeded.file"
else
  fail "seeded: no $report"
fi
[ ! -e "$report.part" ] || fail "seeded: the report's part file stayed"

# The next start without TestPlay: nothing shown, the file left as it was.
play normal "$seeded" NormalPlay ShowTitle Window
[ ! -s "$work/normal.messages" ] || { fail "normal start: messages shown"; cat "$work/normal.messages"; }
same normal "the report file" "$report" "$work/seeded.file"
rm -f "$report"
play normal_none "$seeded"
[ ! -s "$work/normal_none.messages" ] || fail "no arguments: messages shown"
[ ! -e "$report" ] || fail "no arguments: a report file was written"

# The letters of the word in any case; a parallel process's first line, every frame: once.
play repeated 'map_size 20 15
repeat 60
script 4 2
@set_horizon 50 25
@rotate_right_by 5
draw
end
' testplay
[ "$(wc -l <"$work/repeated.messages")" -eq 1 ] || { fail "repeated: not one message"; cat "$work/repeated.messages"; }
grep -qF 'map 1, event 4, page 2, line 1: @set_horizon 50 25' "$work/repeated.messages" || fail "repeated: the wrong site"

# The limit: 25 mistakes, the tenth message the last of them shown, then one
# saying how many more and where; the file holds all 25.
limit_scene=$'map_size 20 15\nevent 3 5 5\nscript 5 1\n'
for i in $(seq 1 24); do limit_scene+="@rotate_to ninety"$'\n'; done
limit_scene+=$'@add_sprite a, "Mine/A.png", 0, 64, 8, 2, 3\ndraw\n'
play limit "$limit_scene" TestPlay
[ "$(wc -l <"$work/limit.messages")" -eq 11 ] || { fail "limit: not 10 + 1 messages"; cat "$work/limit.messages"; }
last=$(tail -n 1 "$work/limit.messages")
[ "$last" = "Quillory: 1 more mistake found; no more messages in this test play. Every mistake found, these and any found later, is written to quillory-report.txt in the game folder $folder." ] ||
  fail "limit: the last message reads: $last"
[ "$(wc -l <"$report")" -eq 27 ] || fail "limit: the report file has $(wc -l <"$report") lines, not 27"

# DynRPG.ini's Reports=: each value, and the file read only.
n=0
for setting in messages file off MESSAGES; do
  n=$((n + 1))  # the runs' names differ in more than letter case: wine's file names ignore it
  rm -f "$report"
  printf '[quillory]\r\nReports=%s\r\n' "$setting" >"$game/DynRPG.ini"
  cp "$game/DynRPG.ini" "$work/DynRPG.ini.before"
  play "ini_$n" "$seeded" TestPlay
  lower=${setting,,}
  messages=$(wc -l <"$work/ini_$n.messages")
  case $lower in
    messages) [ "$messages" -eq 8 ] && [ -f "$report" ] || fail "Reports=$setting: $messages messages, file: $([ -f "$report" ] && echo yes || echo no)" ;;
    file) [ "$messages" -eq 0 ] && [ -f "$report" ] || fail "Reports=$setting: $messages messages, file: $([ -f "$report" ] && echo yes || echo no)" ;;
    off) [ "$messages" -eq 0 ] && [ ! -e "$report" ] || fail "Reports=$setting: $messages messages, file: $([ -f "$report" ] && echo yes || echo no)" ;;
  esac
  [ "$lower" = off ] || same "Reports=$setting" "the report file" "$report" "$work/seeded.file"
  same "Reports=$setting" "DynRPG.ini" "$game/DynRPG.ini" "$work/DynRPG.ini.before"
done
rm -f "$game/DynRPG.ini" "$report"

# A game folder nothing can be written in (immutable, for root too): the
# messages all the same, no file, and the run ends well.
printf '%s' "$seeded" >"$game/readonly.scene"
if chattr +i "$game" 2>/dev/null; then
  trap 'chattr -i "$game" 2>/dev/null || true' EXIT
  play_written readonly TestPlay
  chattr -i "$game"
  same readonly "the messages" "$work/readonly.messages" "$work/seeded.expected"
  [ ! -e "$report" ] && [ ! -e "$report.part" ] || fail "read-only folder: a file was written"
else
  echo "chattr +i does not work here: the read-only game folder is not tried"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "test play: every case as expected"
