"""Running Tellora's output module for speech-dispatcher the way speech-dispatcher runs it, its
sound going through SDL's disk driver into a file of raw 16-bit samples, which the driver writes
at the pace of a sound card. Shared by the tests and by bench/speechd.
"""
import array
import os
import queue
import resource
import subprocess
import threading
import time
import wave

RATE = 22050
BYTES_PER_SECOND = RATE * 2


def rendering(text, folder, tellora, voice, options=("--voice", "smooth")):
    """The samples of text as `tellora wav` renders it with options, as raw bytes; pronounced by
    the dictionary, as the module pronounces unless told otherwise, unless options say how."""
    path = os.path.join(folder, "expected.wav")
    pronounce = () if "--pronounce" in options else ("--pronounce", "dictionary")
    subprocess.run([tellora, "wav", "--phonemes", voice, *pronounce, *options, "-o", path, text],
                   check=True)
    with wave.open(path) as wav:
        assert (wav.getframerate(), wav.getnchannels(), wav.getsampwidth()) == (RATE, 1, 2)
        return wav.readframes(wav.getnframes())


def scaled(samples, gain):
    """Samples times gain, rounded half away from zero as the module rounds."""
    values = array.array("h")
    values.frombytes(samples)
    return array.array("h", (int(abs(x * gain) + 0.5) * (1 if x >= 0 else -1) for x in values)).tobytes()


def sounding(samples, start=0):
    """Byte offsets of the first and the last sample from start on that is not near silence."""
    values = array.array("h")
    values.frombytes(samples[start - start % 2:len(samples) // 2 * 2])
    loud = [i for i, x in enumerate(values) if abs(x) > 16]
    base = start - start % 2
    return (base + 2 * loud[0], base + 2 * loud[-1]) if loud else (None, None)


def sound_environment(folder):
    """Sound into folder/sound.raw, the voice only from where it is named, and the user's words
    only from folder/words.txt."""
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "sound.raw"),
               TELLORA_CONFIG=os.path.join(folder, "tellora.ini"))
    env.pop("TELLORA_PHONEMES", None)
    env.pop("TELLORA_WORDS", None)
    return env


def read_sound(folder, settle=0.5):
    """The sound file, once the driver's buffered writes have reached it."""
    time.sleep(settle)
    with open(os.path.join(folder, "sound.raw"), "rb") as f:
        return f.read()


def sanitized(program):
    """Whether program was built with AddressSanitizer."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def log_faults(path):
    """The log of a program, and whether the sanitizers found a fault in it."""
    with open(path, errors="replace") as f:
        log = f.read()
    return log, any(fault in log for fault in ("Sanitizer", "runtime error"))


def peak_kib(pid):
    """A running program's peak resident set (VmHWM), in KiB; 0 once it has ended."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class DiskClock:
    """When each byte of the sound file was played. The driver writes in step with the clock from
    the moment it opened the file, so offset / BYTES_PER_SECOND after that moment. The moment is
    learnt from the file's growth: a size is seen no earlier than it was written, so the earliest
    moment that fits every size seen is the best estimate. Sizes are sampled every millisecond;
    only those of the last half second before a time are used, so that a driver running a little
    off the nominal rate does not add up."""

    def __init__(self, path):
        self.path = path
        self.seen = []
        self.running = True
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        while self.running:
            if os.path.exists(self.path):
                self.seen.append((time.monotonic(), os.path.getsize(self.path)))
            time.sleep(0.001)

    def opened(self, before):
        return min(t - size / BYTES_PER_SECOND for t, size in list(self.seen) if before - 0.5 < t <= before)

    def offset(self, when):
        """The byte offset played at time when (which must be past)."""
        return int((when - self.opened(when)) * BYTES_PER_SECOND)

    def time(self, offset, near):
        """When the byte at offset was played, near the past time near."""
        return self.opened(near) + offset / BYTES_PER_SECOND

    def stop(self):
        self.running = False
        self.thread.join()


class Module:
    """sd_tellora on pipes; what it writes is gathered line by line with the time it came."""

    def __init__(self, sd_tellora, folder, voice, env=None, data_limit=None, settings=()):
        self.log_path = os.path.join(folder, "module.log")
        config = os.path.join(folder, "tellora.conf")
        with open(config, "w") as f:
            f.write(f'# the voice of the build\nTelloraPhonemes "{voice}"\n')
            f.write("".join(line + "\n" for line in settings))
        self.log = open(self.log_path, "w")
        limit = (lambda: resource.setrlimit(resource.RLIMIT_DATA, (data_limit, data_limit))) if data_limit else None
        self.process = subprocess.Popen([sd_tellora, config], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, env=env or sound_environment(folder), preexec_fn=limit)
        self.lines = queue.Queue()
        threading.Thread(target=self._gather, daemon=True).start()

    def _gather(self):
        for line in self.process.stdout:
            self.lines.put((time.monotonic(), line.decode().rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, *lines):
        self.process.stdin.write("".join(line + "\n" for line in lines).encode())
        self.process.stdin.flush()

    def read(self, count, timeout=20):
        """The next count lines, each with the time it came."""
        return [self.lines.get(timeout=timeout) for _ in range(count)]

    def expect(self, *lines, timeout=20):
        got = [line for _, line in self.read(len(lines), timeout)]
        assert got == list(lines), f"expected {list(lines)}, got {got}"

    def quiet(self, seconds=0.3):
        """True when nothing more comes within seconds."""
        try:
            self.lines.get(timeout=seconds)
            return False
        except queue.Empty:
            return True

    def init(self):
        self.send("INIT")
        line = self.read(1)[0][1]
        assert line.startswith("299-Tellora "), line
        self.expect("299 OK LOADED SUCCESSFULLY")

    def speak(self, ssml, command="SPEAK"):
        """Sends a message; the time its last line went out."""
        self.send(command)
        self.expect("202 OK RECEIVING MESSAGE")
        self.send(*ssml.split("\n"), ".")
        return time.monotonic()

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=10)
        self.log.close()


class Dispatcher:
    """speech-dispatcher with a configuration of its own, in folder, that loads sd_tellora alone."""

    def __init__(self, sd_tellora, folder, voice):
        self.folder = folder
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "modules"))
        os.makedirs(os.path.join(folder, "logs"))
        with open(os.path.join(config, "modules", "tellora.conf"), "w") as f:
            f.write(f'TelloraPhonemes "{voice}"\n')
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(f'LogLevel 3\nLogDir "{folder}/logs"\nDefaultVolume 100\n'
                    f'AddModule "tellora" "{sd_tellora}" "tellora.conf"\nDefaultModule tellora\n')
        self.socket = os.path.join(folder, "speechd.sock")
        env = dict(sound_environment(folder), XDG_RUNTIME_DIR=folder)
        self.process = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "120", "--config-dir", config,
             "--socket-path", self.socket, "--log-dir", os.path.join(folder, "logs"),
             "--pid-file", os.path.join(folder, "speechd.pid")],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.socket):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("speech-dispatcher did not start; its log: " + self.server_log())
            time.sleep(0.05)
        self.module_log = os.path.join(folder, "logs", "tellora.log")

    def server_log(self):
        path = os.path.join(self.folder, "logs", "speech-dispatcher.log")
        return open(path, errors="replace").read() if os.path.exists(path) else "(none)"

    def say(self, *args, wait=True):
        """spd-say with the module; returns when the speech has been heard when wait."""
        env = dict(os.environ, SPEECHD_ADDRESS="unix_socket:" + self.socket)
        subprocess.run(["spd-say", "-o", "tellora"] + (["-w"] if wait else []) + list(args),
                       env=env, check=True, timeout=60)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
