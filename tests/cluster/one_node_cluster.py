"""A one-node Slurm cluster on this machine for the length of a test.

munged, slurmctld and slurmd are started directly (no systemd), in the
foreground, as the current user (root or not: SlurmUser and SlurmdUser are
that user), with a configuration, key, state, spool folder and sockets of
their own in a temporary folder. Nothing of the system's configuration is read
or changed, the ports are free ones chosen at start, and every command is run
with SLURM_CONF pointing at the private configuration and without the
caller's Slurm variables, so the cluster can run beside a real one.

Whatever happens the daemons are stopped: on leaving the `with` block, and
by the kernel (their parent-death signal) if the test process itself is
killed. The test process becomes the reaper of the processes the daemons leave
behind (a job's slurmstepd and its tasks), and ends those too.
"""
import ctypes
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
NODE = "localhost"
START_TIMEOUT = 30  # seconds for munge's socket and then for an idle node
STOP_TIMEOUT = 10  # seconds for a daemon to end after SIGTERM
LOG_LINES = 80  # of each daemon's log in a failure's message

# Variables that Slurm's commands take as options or as a configuration.
FOREIGN_PREFIXES = ("SLURM_", "SBATCH_", "SALLOC_", "SRUN_", "SQUEUE_", "SINFO_",
                    "SCANCEL_", "SCONTROL_", "SACCT_", "MUNGE_")
TERMINAL_STATES = {"COMPLETED", "FAILED", "CANCELLED", "TIMEOUT", "NODE_FAIL",
                   "OUT_OF_MEMORY", "PREEMPTED", "BOOT_FAIL", "DEADLINE"}

_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    """In a daemon before exec: SIGTERM when the test process ends, however
    it ends."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def _free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _configuration(root, user, ports, cpus):
    return f"""\
ClusterName=pidcompare-test
SlurmctldHost={NODE}(127.0.0.1)
SlurmctldPort={ports[0]}
SlurmdPort={ports[1]}
SlurmUser={user}
SlurmdUser={user}
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={root}/socket/munge.socket
StateSaveLocation={root}/state
SlurmdSpoolDir={root}/spool
SlurmctldPidFile={root}/slurmctld.pid
SlurmdPidFile={root}/slurmd.pid
SlurmctldLogFile={root}/log/slurmctld.log
SlurmdLogFile={root}/log/slurmd.log
PlugStackConfig={root}/plugstack.conf
# Nothing that needs root or control groups.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
# Tasks share the node by processors.
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
# The node has the processors configured here, whatever the machine has, so
# the test schedules alike on 2 cores and on 64.
SlurmdParameters=config_overrides
# A finished task makes room for the next one at once, not 3 s later.
SchedulerParameters=batch_sched_delay=0
# Finished jobs stay known to `scontrol show job` (no accounting storage).
MinJobAge=300
ReturnToService=2
# Listening on the loopback address only.
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
NodeName={NODE} NodeAddr=127.0.0.1 CPUs={cpus} State=UNKNOWN
PartitionName=test Nodes={NODE} Default=YES MaxTime=INFINITE State=UP
"""


class ClusterError(AssertionError):
    pass


class OneNodeCluster:
    """Thread-safety: one thread uses a cluster."""

    def __init__(self, cpus=4):
        self.cpus = cpus
        self.root = None
        self.env = None
        self._daemons = []  # (name, Popen), in starting order

    def __enter__(self):
        for tool in ("munged", "slurmctld", "slurmd", "sbatch", "scontrol", "sinfo"):
            # The test command installs them; a missing one is a failure, not a skip.
            if shutil.which(tool, path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin") is None:
                raise ClusterError(f"{tool} is not installed (bash scripts/deps.sh test installs it)")
        _libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.root = tempfile.mkdtemp(prefix="pidcompare-slurm-")
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
        return False

    def run(self, *argv, cwd=None, timeout=30, check=True):
        """A Slurm command (or any) run against this cluster."""
        done = subprocess.run(argv, cwd=cwd, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise ClusterError(f"{' '.join(argv)} exited {done.returncode}: {done.stderr}"
                               + self.logs())
        return done

    def logs(self):
        """The daemons' output (their logs, and any error before a log was
        open), the last lines of each."""
        text = ""
        for name, _ in self._daemons:
            path = os.path.join(self.root, "log", name + ".out")
            try:
                with open(path, errors="replace") as f:
                    lines = f.read().splitlines()[-LOG_LINES:]
            except OSError as e:
                lines = [f"(no output: {e.strerror})"]
            text += f"\n--- {name} ---\n" + "\n".join(lines)
        return text

    def wait_for_array(self, job, tasks, timeout):
        """Waits until each of tasks (the array's task ids) of job has ended;
        returns {task: (JobState, ExitCode)}."""
        deadline = time.monotonic() + timeout
        while True:
            records = self.run("scontrol", "-o", "show", "job", job).stdout.splitlines()
            ended = {}
            for record in records:
                task = re.search(r"\bArrayTaskId=(\S+)", record)
                state = re.search(r"\bJobState=(\S+)", record)
                code = re.search(r"\bExitCode=(\S+)", record)
                if task and state and code and state[1] in TERMINAL_STATES and task[1].isdigit():
                    ended[int(task[1])] = (state[1], code[1])
            if set(ended) >= set(tasks):
                return ended
            self._check_alive()
            if time.monotonic() > deadline:
                raise ClusterError(f"job {job} had not ended within {timeout} s:\n"
                                   + "\n".join(records) + self.logs())
            time.sleep(0.2)

    def _start(self):
        root = self.root
        # munged wants every folder above its socket open to all for search.
        os.chmod(root, 0o711)
        for folder, mode in (("munge", 0o700), ("socket", 0o755), ("state", 0o700),
                             ("spool", 0o700), ("log", 0o700)):
            os.mkdir(os.path.join(root, folder), mode)
            os.chmod(os.path.join(root, folder), mode)  # whatever the umask
        key = os.path.join(root, "munge", "munge.key")
        with open(os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as f:
            f.write(os.urandom(1024))
        open(os.path.join(root, "plugstack.conf"), "w").close()
        conf = os.path.join(root, "slurm.conf")
        user = pwd.getpwuid(os.getuid()).pw_name
        with open(conf, "w") as f:
            f.write(_configuration(root, user, (_free_port(), _free_port()), self.cpus))

        self.env = {k: v for k, v in os.environ.items() if not k.startswith(FOREIGN_PREFIXES)}
        self.env["SLURM_CONF"] = conf
        self.env["PATH"] = self.env.get("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin"

        munge_socket = os.path.join(root, "socket", "munge.socket")
        self._daemon("munged", "munged", "--foreground", "--socket", munge_socket,
                     "--key-file", key, "--seed-file", os.path.join(root, "munge", "seed"),
                     "--pid-file", os.path.join(root, "munge", "munged.pid"),
                     "--log-file", os.path.join(root, "log", "munged.log"))
        self._wait("munge's socket", lambda: os.path.exists(munge_socket))
        self._daemon("slurmctld", "slurmctld", "-D")
        self._daemon("slurmd", "slurmd", "-D", "-N", NODE)

        def idle():
            shown = self.run("sinfo", "-h", "-n", NODE, "-o", "%T", check=False)
            return shown.returncode == 0 and shown.stdout.strip() == "idle"
        self._wait(f"the node {NODE} to be idle", idle)

    def _daemon(self, name, *argv):
        with open(os.path.join(self.root, "log", name + ".out"), "wb") as out:
            process = subprocess.Popen(argv, cwd=self.root, env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=subprocess.STDOUT,
                                       preexec_fn=_die_with_parent)
        self._daemons.append((name, process))

    def _check_alive(self):
        for name, process in self._daemons:
            if process.poll() is not None:
                raise ClusterError(f"{name} ended with status {process.returncode}" + self.logs())

    def _wait(self, what, ready):
        deadline = time.monotonic() + START_TIMEOUT
        while not ready():
            self._check_alive()
            if time.monotonic() > deadline:
                raise ClusterError(f"timed out after {START_TIMEOUT} s waiting for {what}"
                                   + self.logs())
            time.sleep(0.2)

    def _stop(self):
        for _, process in reversed(self._daemons):
            if process.poll() is None:
                process.terminate()
        for _, process in reversed(self._daemons):
            try:
                process.wait(STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self._end_orphans()

    @staticmethod
    def _end_orphans():
        """Kills what the daemons left behind, now children of this process
        (its reaper), with their descendants, and reaps them."""
        parents = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        # The command's name, in parentheses, may hold spaces.
                        fields = f.read().rsplit(")", 1)[1].split()
                    parents[int(entry)] = int(fields[1])
                except (OSError, IndexError, ValueError):
                    pass  # ended meanwhile
        doomed = [pid for pid, parent in parents.items() if parent == os.getpid()]
        for pid in doomed:  # grows as it goes: their descendants too
            doomed.extend(p for p, parent in parents.items() if parent == pid)
        for pid in doomed:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        # Killed ones, and the descendants that each one's end hands over to
        # this process, are reaped until no child is left.
        deadline = time.monotonic() + STOP_TIMEOUT
        while time.monotonic() < deadline:
            try:
                if os.waitpid(-1, os.WNOHANG) == (0, 0):
                    time.sleep(0.05)
            except ChildProcessError:
                break
