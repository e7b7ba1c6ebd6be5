"""A day of room light through the whole program: bench/whole-program --day.

The recorded day (bench/day-desk-by-window.trace: clock times and sensor
counts, each held until the next line) is played into the simulated display
once per fade time (TransitionMs in the settings file; 0 is no fade), each
time by a fresh start of the program. The program runs with LTK_TIME_SCALE
(every protocol and keeper wait that many times shorter) and the day is
played that many times faster. Each light step is held for its own share of
the day, but never shorter than the program needs to take it in: the
debounce's turns after the change, then until no matrix went out for a
while (a fade's last step). The turn the program really runs at is measured
from the library's log, so a program that does not know the variable yet is
played unscaled holds where the scaled ones would be too short (--day-hours
then shortens the day).

Reported: the matrix writes each display received over the day (its state
file's MatrixWrites), and whether every light step ended, on every display,
on the matrix it ends on without a fade (the state file's last Matrix at the
end of the step's hold).
"""
import os
import statistics
import threading
import time
from dataclasses import dataclass

import whole_program_harness as h

DEFAULT_TRACE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "day-desk-by-window.trace")
UNSCALED_TURN_S = 0.98  # 500 ms wait + four transfers of 120 ms
# The change is seen in one turn and taken after three steady ones; one more
# covers a change that lands in the middle of a reading.
TURNS_TO_TAKE_A_CHANGE = 5


@dataclass
class Step:
    start_minute: float
    minutes: float
    light: tuple


def read_trace(path):
    """The trace's steps; the line `HH:MM end` closes the last one."""
    marks = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            hours, _, minutes = line[0].partition(":")
            at = int(hours) * 60 + int(minutes)
            if line[1:] == ["end"]:
                marks.append((at, None))
                break
            if len(line) != 5:
                raise ValueError(f"{path}:{number}: expected HH:MM R G B W or HH:MM end")
            marks.append((at, tuple(int(v) for v in line[1:])))
    if len(marks) < 2 or marks[-1][1] is not None:
        raise ValueError(f"{path}: the day needs at least one step and an end line")
    day_start = marks[0][0]
    return [Step(a - day_start, b - a, light) for (a, light), (b, _) in zip(marks, marks[1:])]


def within_hours(steps, hours):
    """The steps that begin within the day's first `hours`, the last one cut at that end."""
    end = hours * 60
    kept = [s for s in steps if s.start_minute < end]
    return [Step(s.start_minute, min(s.minutes, end - s.start_minute), s.light) for s in kept]


def add_arguments(parser):
    parser.add_argument("--day", action="store_true", help="run a recorded day of room light instead (see below)")
    parser.add_argument("--day-trace", default=DEFAULT_TRACE)
    parser.add_argument("--day-fades", default="0,1000,3000,10000", help="fade times (ms) the day runs with")
    parser.add_argument("--time-scale", type=float, default=20,
                        help="LTK_TIME_SCALE for the program; the day is played this many times faster")
    parser.add_argument("--day-hours", type=float, default=None, help="only the day's first hours")
    parser.add_argument("--day-displays", type=int, default=2,
                        help="simulated displays side by side, all in the day's light")


def measured_turn(run, timeout=30):
    """Seconds between the red queries that open the first display's turns,
    over the first few turns the log shows."""
    def reds():
        handle = h.display_handles(run.log).get(0)
        return [e.time for e in h.parse_log(run.log, handle) if e.is_sensor_query(0)] if handle else []
    h.wait_until(lambda: len(reds()) >= 6, timeout, step=0.05)
    starts = reds()[-6:]
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    return statistics.median(gaps) if gaps else UNSCALED_TURN_S


class DayRun:
    def __init__(self, args, fade_ms, steps):
        self.args, self.fade_ms, self.steps = args, fade_ms, steps
        self.writes = []          # per display, over the day
        self.final = []           # per step: the matrix of each display at the end of its hold
        self.holds = []           # per step: seconds held
        self.turn = None
        self.alive = False

    def writes_now(self, run):
        return [run.matrix_writes(d) for d in range(self.args.day_displays)]

    def hold(self, run, seconds, quiet):
        """Waits `seconds`, then on until no display received a matrix for `quiet` seconds."""
        start = time.monotonic()
        last, last_change = self.writes_now(run), start
        while True:
            time.sleep(0.02)
            now = time.monotonic()
            current = self.writes_now(run)
            if current != last:
                last, last_change = current, now
            if now - start >= seconds and now - last_change >= quiet:
                return now - start

    def play(self):
        args, n = self.args, self.args.day_displays
        first = self.steps[0].light
        run = h.ProgramRun(args.build, keep=args.keep, tray=not args.no_tray, displays=n,
                           settings="TransitionMs=%d\n" % self.fade_ms)
        try:
            run.write_simulation(first, others=first)
            run.start(stall_meter=False, extra_env={"LTK_TIME_SCALE": "%g" % args.time_scale})
            if not h.wait_until(lambda: all(w >= 1 for w in self.writes_now(run)), 60):
                raise RuntimeError("the program wrote no first matrix to every display; see " + run.root)
            self.turn = measured_turn(run)
            # A change is taken within this many seconds after it; a fade's
            # steps follow each other closer than `quiet`.
            take = TURNS_TO_TAKE_A_CHANGE * self.turn + 0.2
            quiet = max(3 * self.turn, 0.75)
            self.hold(run, 0, quiet)
            start_writes = self.writes_now(run)
            for index, step in enumerate(self.steps):
                if index > 0:
                    run.write_simulation(step.light, others=step.light)
                self.holds.append(self.hold(run, max(step.minutes * 60 / args.time_scale, take), quiet))
                self.final.append([run.matrix(d) for d in range(n)])
            self.writes = [b - a for a, b in zip(start_writes, self.writes_now(run))]
            self.alive = run.proc.poll() is None
        finally:
            run.stop()


def run(args):
    steps = read_trace(args.day_trace)
    if args.day_hours is not None:
        steps = within_hours(steps, args.day_hours)
    fades = [int(x) for x in args.day_fades.split(",") if x.strip()]
    if 0 not in fades:
        fades = [0] + fades  # the matrices every fade is held against
    # The days are independent programs on displays of their own, and each
    # step is held until the program took it, so they run side by side.
    runs = {fade_ms: DayRun(args, fade_ms, steps) for fade_ms in fades}
    failures = []

    def play(day):
        try:
            day.play()
        except Exception as error:  # noqa: BLE001 - reported below, with the others
            failures.append(f"fade {day.fade_ms} ms: {error}")
    threads = [threading.Thread(target=play, args=(day,)) for day in runs.values()]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise SystemExit("whole-program --day: " + "; ".join(failures))
    base = runs[0]
    n = args.day_displays
    figures = []
    for fade_ms, day in runs.items():
        name = f"day_fade{fade_ms}"
        for d in range(n):
            figures.append((f"{name}_matrix_writes_display{d}", day.writes[d]))
        if fade_ms != 0:
            for d in range(n):
                figures.append((f"{name}_writes_to_no_fade_display{d}",
                                day.writes[d] / base.writes[d] if base.writes[d] else float("nan")))
            same = sum(1 for a, b in zip(day.final, base.final) for x, y in zip(a, b) if x == y and x is not None)
            figures.append((f"{name}_steps_on_the_no_fade_matrix", same / (len(steps) * n)))
    for name, value in figures:
        print(f"{name}: {value:.3f}")

    minutes = sum(s.minutes for s in steps)
    print(f"""
# A day of room light ({os.path.basename(args.day_trace)}): {len(steps)} light steps over {minutes / 60:.2f} hours of the
#   day, on {n} simulated Velk displays in the same light, played with LTK_TIME_SCALE={args.time_scale:g}
#   and each step held for its share of the day divided by that, at least {TURNS_TO_TAKE_A_CHANGE} of the program's
#   turns and then until no matrix went out for 3 turns (0.75 s at least). One fresh start per fade
#   time, all side by side (each on its own X server and simulated displays).
# Turn as measured from the library's log (unscaled {UNSCALED_TURN_S * 1000:.0f} ms): """
          + ", ".join(f"fade {f} ms {d.turn * 1000:.0f} ms" for f, d in runs.items())
          + (" (the program runs unscaled: LTK_TIME_SCALE is not in effect)"
             if base.turn and base.turn > 0.5 * UNSCALED_TURN_S and args.time_scale > 1 else "") + f""".
# Wall time per day: """ + ", ".join(f"fade {f} ms {sum(d.holds):.0f} s" for f, d in runs.items()) + f""";
#   the program was """ + ", ".join(f"{'running' if d.alive else 'NOT running'}" for d in runs.values())
          + """ at the end of each day.
# day_fadeF_matrix_writes_displayD: matrix writes display D received from the first step on (its state
#   file's MatrixWrites; the start-up matrix before the day is not counted); _writes_to_no_fade: that
#   against the day without a fade (TransitionMs=0); _steps_on_the_no_fade_matrix: the share of
#   light steps (over every display) whose last matrix, at the end of the step's hold, is the one the
#   day without a fade ended that step on (1.000: every change ended on the same matrix).""")
    mismatches = [(f, i, d) for f, day in runs.items() if f != 0
                  for i, (a, b) in enumerate(zip(day.final, base.final)) for d, (x, y) in enumerate(zip(a, b)) if x != y]
    if mismatches:
        print("# Steps that ended elsewhere (fade ms, step from 0, display): "
              + ", ".join(f"{f}/{i}/{d}" for f, i, d in mismatches[:20]))
