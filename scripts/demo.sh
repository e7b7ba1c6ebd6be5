#!/usr/bin/env bash
# Fresh Debian 12 machine -> the program running on the simulated Velk display.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
usage: bash scripts/demo.sh [--keep] [--xvfb] [--shots DIR] [--language NAME] [--displays 2]

Starts the tray program on a simulated Velk display with fresh settings in
automatic mode, changes the simulated room light a few times and shows what
the display receives. Ends by itself after about a minute.

  --keep       keep the program running after the light changes, until Ctrl+C
  --xvfb       use a private virtual desktop (Xvfb) even when one is there
  --shots DIR  where the screenshots go (default: build/demo-screenshots)
  --language NAME
               the interface language: English, 繁體中文, 简体中文 or 日本語
               (screenshots then end in -en, -tc, -sc or -ja)
  --displays 2 two simulated Velk displays, each in a room light of its own;
               every matrix printed names the display it reached
EOF
}

keep=0
force_xvfb=0
language=""
displays=1
shots="$PWD/build/demo-screenshots"
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --xvfb) force_xvfb=1 ;;
    --language) shift; language="${1:?--language needs a name}" ;;
    --displays) shift; displays="${1:?--displays needs 1 or 2}"
                case "$displays" in 1|2) ;; *) usage >&2; exit 2 ;; esac ;;
    --shots) shift; shots="$(mkdir -p "${1:?--shots needs a folder}" && cd "$1" && pwd)" ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done

# Only now: --help and a mistyped option install and build nothing.
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

bin="$PWD/build/bin"
helper="$PWD/build/tests/ltk_x11_helper"
work="$(mktemp -d -t ltk-demo.XXXXXX)"
program_pid=""
xvfb_pid=""
tray_pid=""
started=$(date +%s%3N)

say() {
  local ms=$(( $(date +%s%3N) - started ))
  printf '[%3d.%ds] %s\n' $(( ms / 1000 )) $(( ms % 1000 / 100 )) "$*"
}

cleanup() {
  trap - EXIT INT TERM
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -TERM "$program_pid" 2>/dev/null || true   # the program quits through its event loop
    for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo; say "interrupted"; exit 130' INT TERM

# --- the desktop: the user's, or a private Xvfb with a notification area ---
own_desktop=0
if [ "$force_xvfb" = 1 ] || [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  own_desktop=1
  exec 3> "$work/display"
  # Own sessions for the helpers and the program: Ctrl+C reaches this script
  # alone, which then ends the program before its desktop.
  setsid Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  unset XAUTHORITY WAYLAND_DISPLAY
  setsid trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
    --transparent false >"$work/trayer.log" 2>&1 &
  tray_pid=$!
  sleep 1
  say "no desktop in use: running on a private one ($DISPLAY, Xvfb with trayer as its notification area)"
else
  say "running on your desktop ($DISPLAY)"
  # The program gets a home of its own below; it still needs the key to this X server.
  if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then export XAUTHORITY="$HOME/.Xauthority"; fi
fi

# --- the simulated display and a fresh settings home in automatic mode ---
sim="$work/velk-display.sim"
cat > "$sim" <<'EOF'
[Display0]
MonitorName=Velk VX27
Manufacturer=VLK
ProductCode=1234
SerialNumber=SN0001
Sensor=1436 1249 677 254
EOF
if [ "$displays" = 2 ]; then
  cat >> "$sim" <<'EOF'
[Display1]
MonitorName=Velk VX24
Manufacturer=VLK
ProductCode=1235
SerialNumber=SN0002
Sensor=700 760 820 400
EOF
fi
home="$work/home"
settings="$home/.config/lumen-tone-keeper"
mkdir -p "$settings" "$work/run"
chmod 700 "$work/run"
printf '[CurrentUserSettings]\nColorMode=0\nAutoStartEnabled=0\n' > "$settings/UserSettings.ini"
suffix=""
if [ -n "$language" ]; then
  printf '[CurrentLanguageSettings]\nCurrentLanguage=%s\n' "$language" >> "$settings/UserSettings.ini"
  case "$language" in
    English) suffix=-en ;; 繁體中文) suffix=-tc ;; 简体中文) suffix=-sc ;; 日本語) suffix=-ja ;;
  esac
fi

program_env=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
             XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" DDCHELPER_SIMULATION="$sim")
if [ "$own_desktop" = 1 ]; then
  program_env+=(XDG_RUNTIME_DIR="$work/run" XDG_SESSION_TYPE=x11 QT_QPA_PLATFORM=xcb)
fi
ltkctl() { env "${program_env[@]}" "$bin/ltkctl" "$@"; }

# --- what the displays receive ---
state="$sim.state"
last_writes=(0 0)
names=("Velk VX27" "Velk VX24")
state_value() {  # display key: the key's value in the display's section of the state file
  awk -v section="[Display$1]" -v key="$2" '
    /^\[/ { inside = ($0 == section); next }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$state" 2>/dev/null
}
show_received() {
  local d writes matrix who
  for d in $(seq 0 $(( displays - 1 ))); do
    writes=$(state_value "$d" MatrixWrites); writes=${writes:-0}
    if [ "$writes" != "${last_writes[$d]}" ]; then
      matrix=$(state_value "$d" Matrix)
      who="display"
      [ "$displays" = 1 ] || who="display $((d + 1)) (${names[$d]})"
      # Wire order, column by column: the gains of red, green and blue per output channel.
      say "$who received color matrix #$writes: $(echo "$matrix" | awk '{printf "[%s %s %s] [%s %s %s] [%s %s %s]", $1,$2,$3,$4,$5,$6,$7,$8,$9}')"
      last_writes[$d]=$writes
    fi
  done
}
watch_for() {  # seconds
  local until_ms=$(( $(date +%s%3N) + $1 * 1000 ))
  while [ "$(date +%s%3N)" -lt "$until_ms" ]; do
    show_received
    kill -0 "$program_pid" 2>/dev/null || { say "the program has ended"; return 1; }
    sleep 0.25
  done
}
watch_for_matrix() {  # seconds at most: until every display has received one more matrix
  local before=("${last_writes[@]}") until_ms=$(( $(date +%s%3N) + $1 * 1000 )) d waiting
  while :; do
    show_received
    waiting=""
    for d in $(seq 0 $(( displays - 1 ))); do
      [ "${last_writes[$d]}" != "${before[$d]}" ] || waiting+=" $((d + 1))"
    done
    [ -n "$waiting" ] && [ "$(date +%s%3N)" -lt "$until_ms" ] || break
    kill -0 "$program_pid" 2>/dev/null || { say "the program has ended"; return 1; }
    sleep 0.25
  done
  if [ -n "$waiting" ]; then
    if [ "$displays" = 1 ]; then say "no new matrix within $1 s"; else say "no new matrix within $1 s on display$waiting"; fi
  fi
}
set_light() {  # R G B W description [display]
  local d=${6:-0} where=""
  [ "$displays" = 1 ] || where=" of display $((d + 1)) (${names[$d]})"
  say "room light$where -> R G B W = $1 $2 $3 $4  ($5)"
  ltkctl sim set-light "$1" "$2" "$3" "$4" --section "$d" --file "$sim" >/dev/null
}

# --- screenshots (of the private desktop only: nothing of yours is captured) ---
mkdir -p "$shots"
taken=()
grab() {  # name [x y w h]
  [ "$own_desktop" = 1 ] && [ -x "$helper" ] || return 0
  local file="$shots/${1%.png}$suffix.png"
  if "$helper" grab "$file" "${@:2}" 2>/dev/null; then taken+=("$file"); fi
}
window_box() {  # title -> "x y w h" of its mapped window
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}

tray_icon_position() {  # "x y" of the middle of the program's icon in the tray
  local line
  line=$(xwininfo -root -tree 2>/dev/null | grep '("LumenToneKeeperProject1"' | grep -v '695x417' | tail -n1) || return 1
  [[ "$line" =~ ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+\ +\+(-?[0-9]+)\+(-?[0-9]+) ]] || return 1
  echo "$(( BASH_REMATCH[3] + BASH_REMATCH[1] / 2 )) $(( BASH_REMATCH[4] + BASH_REMATCH[2] / 2 ))"
}

# --- run ---
say "starting LumenToneKeeperProject1 (settings in $settings, simulated display $sim)"
(cd "$bin" && exec setsid env "${program_env[@]}" ./LumenToneKeeperProject1) &
program_pid=$!
sleep 1.2
if box=$(window_box 'Lumen Tone Keeper'); then grab shell-splash.png $box; fi  # the splash, titled with the program's name
watch_for 4 || exit 1
say "splash gone; the program sits in the notification area in automatic mode"

watch_for_matrix 15 || exit 1
watch_for 2 || exit 1
set_light 1800 1300 500 120 "warm lamp light in the evening"
[ "$displays" = 1 ] || set_light 1000 1050 1100 2500 "daylight from the window beside it" 1
watch_for_matrix 20 || exit 1

if [ "$own_desktop" = 1 ] && icon_at=$(tray_icon_position); then
  read -r ix iy <<<"$icon_at"
  xdotool mousemove "$ix" "$iy" click --repeat 2 --delay 120 1
  sleep 1
  if box=$(window_box 'Velk - Lumen Tone Keeper'); then
    grab shell-main-colormode.png $box
    main=$(xdotool search --onlyvisible --name '^Velk - Lumen Tone Keeper$' | head -n1)
    xdotool mousemove --window "$main" 300 20 click 1
    sleep 0.5
    grab shell-main-system.png $box
    xdotool mousemove --window "$main" 100 20 click 1
    say "double-clicked the tray icon: the main window is shown (screenshots of both tabs taken)"
  fi
  xdotool mousemove "$ix" "$iy" click 3
  sleep 0.6
  xdotool key Down Down Right
  sleep 0.6
  grab shell-traymenu.png 930 0 350 170
  xdotool key Escape Escape
  say "opened the tray menu (screenshot taken)"
fi

set_light 1000 1050 1100 2500 "bright daylight"
[ "$displays" = 1 ] || set_light 300 280 240 8 "the blind drawn: each reading averaged over five" 1
watch_for_matrix 20 || exit 1
watch_for 2 || exit 1
set_light 300 280 240 8 "a dark room: each reading averaged over five"
[ "$displays" = 1 ] || set_light 1800 1300 500 120 "a lamp switched on" 1
watch_for_matrix 35 || exit 1
watch_for 1 || exit 1

if [ "$keep" = 1 ]; then
  say "running on; change the light yourself, e.g.:"
  echo "    DDCHELPER_SIMULATION=$sim $bin/ltkctl sim set-light 1436 1249 677 254"
  [ "$displays" = 1 ] || echo "    DDCHELPER_SIMULATION=$sim $bin/ltkctl sim set-light 700 760 820 400 --section 1"
  say "press Ctrl+C to end"
  while kill -0 "$program_pid" 2>/dev/null; do show_received; sleep 0.5; done
else
  if [ "$own_desktop" = 1 ] && [ -n "${ix:-}" ]; then
    xdotool mousemove "$ix" "$iy" click 3
    sleep 0.6
    xdotool key Up Return   # the last item: Exit
    for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program_pid" 2>/dev/null || say "chose Exit in the tray menu: the program has ended"
  fi
  if kill -0 "$program_pid" 2>/dev/null; then
    say "ending the program, as the end of a desktop session does (SIGTERM)"
    kill -TERM "$program_pid"
    for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  fi
fi
show_received
say "the display kept its last matrix; the stored mode is still ColorMode=$(sed -n 's/^ColorMode=//p' "$settings/UserSettings.ini")"
if [ ${#taken[@]} -gt 0 ]; then
  say "screenshots:"
  printf '    %s\n' "${taken[@]}"
elif [ "$own_desktop" = 0 ]; then
  say "no screenshots on your own desktop; run with --xvfb to take them on a private one"
fi
