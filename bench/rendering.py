"""Running a synthesizer from a command template, for the measuring tools (intel, natural).

A template is split like a shell line (shlex); {wav} (the file to write), {text} and {textfile}
(a file that holds the text) are put into the arguments, and no shell runs it, so the text reaches
the program as one literal argument. A template without {text} or {textfile} gets the text on
standard input."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import time


def render_command(template, text, wav, textfile=None):
    """argv for one text; a placeholder may sit inside a larger argument, and what is put in is
    never read for placeholders again."""
    values = {"wav": wav, "text": text, "textfile": textfile}

    def fill(match):
        value = values[match.group(1)]
        return match.group(0) if value is None else value
    return [re.sub(r"\{(wav|text|textfile)\}", fill, arg) for arg in shlex.split(template)]


def check_template(template):
    try:
        argv = shlex.split(template)
    except ValueError as e:
        raise SystemExit("render template: %s" % e)
    if not argv:
        raise SystemExit("render template is empty")
    if not any("{wav}" in a for a in argv):
        raise SystemExit("render template has no {wav} placeholder")
    if shutil.which(argv[0]) is None and not os.path.exists(argv[0]):
        raise SystemExit("render command not found: %s" % argv[0])


def render(record, template, out_dir, timeout_s):
    """Runs the synthesizer for one record (its "id" and "text") into out_dir/ID.wav. Fills
    render_ok, render_error and render_seconds; never raises."""
    wav = os.path.join(out_dir, record["id"] + ".wav")
    if os.path.exists(wav):
        os.remove(wav)
    stdin_text = textfile = None
    if "{textfile}" in template:
        textfile = os.path.join(out_dir, record["id"] + ".txt")
        with open(textfile, "w", encoding="utf-8") as f:
            f.write(record["text"] + "\n")
    elif "{text}" not in template:
        stdin_text = record["text"] + "\n"
    argv = render_command(template, record["text"], wav, textfile)
    start = time.monotonic()
    error = None
    try:
        # A session of its own, so that a timeout ends the synthesizer and anything it started,
        # not just the first process.
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL if stdin_text is None else subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                start_new_session=True)
        try:
            _, stderr = proc.communicate(stdin_text, timeout=timeout_s)
            if proc.returncode != 0:
                error = "exit status %d: %s" % (proc.returncode, stderr.strip()[-300:])
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            error = "timed out after %g s" % timeout_s
    except OSError as e:
        error = "could not run: %s" % e
    record["render_seconds"] = round(time.monotonic() - start, 4)
    if textfile and os.path.exists(textfile):
        os.remove(textfile)
    if error is None and (not os.path.exists(wav) or os.path.getsize(wav) <= 44):
        error = "no audio written"
    record["render_ok"] = error is None
    if error:
        record["render_error"] = error
    return record
