"""Runs the real tray program on the simulated display under a private Xvfb,
with fresh HOME/XDG folders, and reads what it and the display did.

Used by bench/whole-program; it needs only the Python standard library.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from datetime import datetime

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = "LumenToneKeeperProject1"
SHIPPED = [PROGRAM, "ltkctl", "libDDCHelper.so", "Language.ini", "Help"]
BUILD_TARGETS = [PROGRAM, "ltkctl", "DDCHelper", "ltk_language_file", "ltk_help_documents",
                 "whole_program_wait_cost", "whole_program_floor"]
CLK_TCK = os.sysconf("SC_CLK_TCK")


def build(build_dir, jobs=8):
    """Configures the build folder when needed and builds what the run uses."""
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", build_dir, "-G", "Ninja"], check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(jobs), "--target"] + BUILD_TARGETS,
                   check=True, stdout=subprocess.DEVNULL)


# --- /proc --------------------------------------------------------------

def cpu_seconds(pid):
    """User + system time of the process, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is the state (field 3): utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def main_thread_cpu_seconds(pid):
    """Run time of the main thread alone, to the nanosecond (/proc/PID/schedstat)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def task_counters(pid):
    """{thread id: (run time in ns, voluntary switches, involuntary switches)}
    of every thread the process has now (/proc/PID/task/*): the scheduler's own
    nanoseconds, not the 10 ms ticks of /proc/PID/stat, and the switches of
    every thread, not only the main one's (/proc/PID/status)."""
    tasks = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except (FileNotFoundError, ProcessLookupError):
        return tasks
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            voluntary = involuntary = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary = int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary = int(line.split()[1])
            tasks[tid] = (ns, voluntary, involuntary)
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended meanwhile
    return tasks


def status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            values[key] = value.strip()
    return values


def kib(text):
    return int(text.split()[0])


@dataclass
class Sample:
    wall: float
    cpu: float  # /proc/PID/stat, in ticks: kept for comparison with older runs
    main_cpu: float
    voluntary: int  # of the main thread (/proc/PID/status is the main thread's)
    rss_kib: int
    hwm_kib: int
    tasks: dict = field(default_factory=dict)  # task_counters

    @property
    def threads_cpu(self):
        return sum(t[0] for t in self.tasks.values()) / 1e9


@dataclass
class Usage:
    """What a process spent between two samples, over the threads seen in the
    later one (a thread started meanwhile counts from zero; one that ended
    meanwhile is lost, which a steady program does not do)."""
    wall: float
    cpu: float        # seconds, every thread, to the nanosecond
    wakeups: int      # voluntary switches of every thread: each a sleep that ended
    switches: int     # voluntary and involuntary (these include preemptions by other load)
    threads: int


def usage(a, b):
    cpu = wakeups = switches = 0
    for tid, (ns, voluntary, involuntary) in b.tasks.items():
        ns0, voluntary0, involuntary0 = a.tasks.get(tid, (0, 0, 0))
        cpu += ns - ns0
        wakeups += voluntary - voluntary0
        switches += (voluntary - voluntary0) + (involuntary - involuntary0)
    return Usage(b.wall - a.wall, cpu / 1e9, wakeups, switches, len(b.tasks))


def sample(pid):
    st = status(pid)
    return Sample(time.monotonic(), cpu_seconds(pid), main_thread_cpu_seconds(pid), int(st["voluntary_ctxt_switches"]),
                  kib(st["VmRSS"]), kib(st["VmHWM"]), task_counters(pid))


# --- the library's log ------------------------------------------------------

LOG_LINE = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (\w+) handle=(\S+)(?: \[([^\]]*)\])? -> (\S+)")


@dataclass
class LogEntry:
    time: float  # seconds since the epoch, local time as the library writes it
    op: str
    data: list = field(default_factory=list)
    ok: bool = True
    handle: str = "-"
    detail: str = ""  # the bracketed part as written (an enumeration names the display there)

    def is_sensor_query(self, channel=None):
        d = self.data
        return (self.op == "DDCCIWrite" and len(d) == 6 and d[:5] == [0x01, 0xFE, 0x0C, 0x00, 0x02]
                and (channel is None or d[5] == channel))

    def is_matrix_write(self):
        return self.op == "DDCCIWrite" and len(self.data) == 23 and self.data[:5] == [0x03, 0xFE, 0x08, 0x00, 0x05]


def parse_log(path, handle=None):
    """The log's entries; with `handle`, only that handle's."""
    entries = []
    if not os.path.exists(path):
        return entries
    with open(path, errors="replace") as f:
        for line in f:
            m = LOG_LINE.match(line)
            if not m or (handle is not None and m.group(3) != handle):
                continue
            stamp = datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
            data = []
            if m.group(4):
                try:
                    data = [int(b, 16) for b in m.group(4).split() if b != "..."]
                except ValueError:
                    data = []
            entries.append(LogEntry(stamp, m.group(2), data, m.group(5) == "0", m.group(3), m.group(4) or ""))
    return entries


def display_handles(path):
    """{display index: handle} as the library's enumerations gave them out
    (the simulated display's name is its section, Display<N>); the last
    enumeration of a display wins."""
    handles = {}
    for e in parse_log(path):
        m = re.match(r"Display(\d+)", e.detail)
        if e.op in ("EnumGetFirst", "EnumGetNext") and e.ok and m:
            handles[int(m.group(1))] = e.handle
    return handles


def read_ini(path):
    """{section: {key: value}} of a small INI file (the display's state file)."""
    sections, current = {}, None
    try:
        with open(path, errors="replace") as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    current = sections.setdefault(line[1:-1], {})
                elif "=" in line and current is not None:
                    k, _, v = line.partition("=")
                    current[k.strip()] = v.strip()
    except FileNotFoundError:
        pass
    return sections


# --- processes --------------------------------------------------------------

class Xvfb:
    """A private X server; -displayfd gives the first free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.endswith(b"\n"):
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        stop_process(self.proc)


def stop_process(proc, grace=5.0):
    if proc.poll() is not None:
        return proc.returncode
    proc.terminate()
    try:
        return proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        return proc.wait()


class ProgramRun:
    """The shipped files copied into a private program folder, fresh HOME/XDG
    folders (so the library's log IIC_Log.txt is this run's own) and a
    simulation file; UserSettings.ini selects the automatic mode (or
    `color_mode`) and holds the further `settings` lines."""

    SENSOR = (1436, 1249, 677, 254)

    # The second display's room light differs from the first's in every channel.
    SENSORS = [SENSOR, (1000, 1000, 1000, 800)]

    def __init__(self, build_dir, keep=False, tray=True, color_mode=0, displays=1, settings=""):
        self.root = tempfile.mkdtemp(prefix="ltk-whole-program-")
        self.keep = keep
        self.bin_dir = os.path.join(build_dir, "bin")
        self.program_dir = os.path.join(self.root, "program")
        os.makedirs(self.program_dir)
        for name in SHIPPED:
            source = os.path.join(self.bin_dir, name)
            target = os.path.join(self.program_dir, name)
            (shutil.copytree if os.path.isdir(source) else shutil.copy2)(source, target)
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.settings_dir = os.path.join(self.home, ".config", "lumen-tone-keeper")
        os.makedirs(self.settings_dir)
        with open(os.path.join(self.settings_dir, "UserSettings.ini"), "w") as f:
            f.write("[CurrentUserSettings]\nColorMode=%d\nAutoStartEnabled=0\n%s" % (color_mode, settings))
        # The simulated display rewrites its state file after every message;
        # in memory (tmpfs) that costs it no waits for the disk. Its share is
        # reported apart either way.
        self.memory_root = (tempfile.mkdtemp(prefix="ltk-whole-program-", dir="/dev/shm")
                            if os.access("/dev/shm", os.W_OK) else None)
        self.simulation = os.path.join(self.memory_root or self.root, "display.sim")
        self.displays = displays
        self.write_simulation(self.SENSOR)
        self.stall_log = os.path.join(self.root, "stall.txt")
        self.log = os.path.join(self.home, ".local", "state", "lumen-tone-keeper", "IIC_Log.txt")
        self.xvfb = Xvfb()
        self.proc = None
        self.peer = None
        self.floors = []
        self.floor_simulation = None
        self.tray = self.start_notification_area() if tray else None

    def start_notification_area(self):
        """trayer as the desktop's notification area, so the program hides into
        it as on a desktop (without one its main window stays shown)."""
        if not shutil.which("trayer"):
            return None
        env = self.environment(self.home)
        tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                 "120", "--height", "32", "--transparent", "false"], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: subprocess.run(["xdotool", "search", "--class", "trayer"], env=env, capture_output=True,
                                          text=True).stdout.strip() != "", 10, step=0.1)
        return tray

    def environment(self, home):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "QT_", "DDCHELPER_", "LTK_"))}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_STATE_HOME=os.path.join(home, ".local", "state"), XDG_RUNTIME_DIR=self.runtime,
                   DISPLAY=self.xvfb.display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def write_simulation(self, sensor, faults="", others=None):
        """The simulation file: display 0 in `sensor` (with `faults`), each further
        one in `others` (the same light for all) or in a light of its own."""
        text = ("[Display0]\nMonitorName=Velk VX27\nManufacturer=VLK\nProductCode=2701\nSerialNumber=SN0001\n"
                "Sensor=%d %d %d %d\n" % tuple(sensor)) + faults
        for n in range(1, self.displays):
            light = others if others is not None else self.SENSORS[n % len(self.SENSORS)]
            text += ("[Display%d]\nMonitorName=Velk VX24\nManufacturer=VLK\nProductCode=2401\nSerialNumber=SN%04d\n"
                     "Sensor=%d %d %d %d\n" % ((n, n + 1) + tuple(light)))
        temp = self.simulation + ".new"
        with open(temp, "w") as f:
            f.write(text)
        os.replace(temp, self.simulation)

    def set_light(self, sensor, display=0):
        """The light changes the way a user changes it: ltkctl sim set-light."""
        subprocess.run([os.path.join(self.program_dir, "ltkctl"), "sim", "set-light"] + [str(v) for v in sensor]
                       + ["--section", str(display), "--file", self.simulation], check=True, stdout=subprocess.DEVNULL)

    def start(self, stall_meter=True, extra_env=None):
        env = self.environment(self.home)
        env.update(DDCHELPER_SIMULATION=self.simulation)
        env.update(extra_env or {})
        if stall_meter:
            env.update(LTK_EVENT_STALL_LOG=self.stall_log)
        self.proc = subprocess.Popen([os.path.join(self.program_dir, PROGRAM)], cwd=self.root, env=env,
                                     stdin=subprocess.DEVNULL, stdout=open(os.path.join(self.root, "program.out"), "w"),
                                     stderr=subprocess.STDOUT)
        return self.proc.pid

    def start_peer(self, command):
        """The peer idles under the same X server, with a home of its own."""
        home = os.path.join(self.root, "peer-home")
        os.makedirs(home, exist_ok=True)
        self.peer = subprocess.Popen(command, cwd=self.root, env=self.environment(home), stdin=subprocess.DEVNULL,
                                     stdout=open(os.path.join(self.root, "peer.out"), "w"), stderr=subprocess.STDOUT)
        return self.peer.pid

    def start_floor(self, build_dir, displays=None, kind="transfers"):
        """A floor (bench/whole_program_floor) beside the program, under the
        same X server: `transfers` on a copy of the same simulation file, so
        its state file counts its own simulation cost; `sleep` waits alone.
        Returns its pid once it runs its turns."""
        home = os.path.join(self.root, "floor-home")
        os.makedirs(home, exist_ok=True)
        env = self.environment(home)
        if kind == "transfers":
            self.floor_simulation = os.path.join(os.path.dirname(self.simulation), "floor.sim")
            shutil.copy(self.simulation, self.floor_simulation)
            env.update(DDCHELPER_SIMULATION=self.floor_simulation)
        errors = os.path.join(self.root, f"floor-{kind}.err")
        floor = subprocess.Popen([os.path.join(build_dir, "bench", "whole_program_floor"),
                                  str(displays or self.displays), kind], cwd=self.root, env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=open(errors, "w"), text=True)
        self.floors.append(floor)
        if floor.stdout.readline().strip() != "ready":
            raise RuntimeError("the floor program did not start; see " + errors)
        return floor.pid

    def stop_floors(self):
        for floor in self.floors:
            stop_process(floor)

    def state(self, display=0):
        return read_ini(self.simulation + ".state").get("Display%d" % display, {})

    def simulation_cost(self, floor=False):
        """(processor seconds, waits) the simulated display spent in the
        program's bus calls so far (the state file's BusCpuMicroseconds and
        BusWaits); with `floor`, in the floor program's."""
        path = self.floor_simulation if floor else self.simulation
        if path is None:
            return 0.0, 0
        section = read_ini(path + ".state").get("Simulation", {})
        return int(section.get("BusCpuMicroseconds", "0") or 0) / 1e6, int(section.get("BusWaits", "0") or 0)

    def matrix_writes(self, display=0):
        return int(self.state(display).get("MatrixWrites", "0") or 0)

    def matrix(self, display=0):
        """The last matrix the display received (wire order), or None."""
        return self.state(display).get("Matrix")

    def stall_lines(self):
        try:
            with open(self.stall_log) as f:
                return [[int(x) for x in line.split()] for line in f if len(line.split()) == 3]
        except FileNotFoundError:
            return []

    def stop(self):
        for proc in [self.proc, self.peer, self.tray] + self.floors:
            if proc is not None:
                stop_process(proc)
        self.xvfb.stop()
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)
            if self.memory_root:
                shutil.rmtree(self.memory_root, ignore_errors=True)


def wait_until(predicate, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()
