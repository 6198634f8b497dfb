#!/usr/bin/python3
"""The program in a real desktop session, as a user meets it: under the sway
compositor (Wayland) or under Xvfb (X11), with the stand-in notification
service on a private session bus.

    desktop_session.py wayland|x11 BUILD_DIR SOURCE_DIR [typing|signals]

A timer is set to one second with "Text Ausgeben" ticked. Enter starts it;
then the focus goes to another program window, as the user goes on working
elsewhere. At expiry the notification must reach the service with
the texts the user expects, and the window must ask for attention. The next
start withdraws the notification, and so does the end of the program.

With "typing" (Wayland, and X11 under openbox): the user types into another window for several
seconds across the expiry. Every character must reach that window, no
message box may open meanwhile, and when the user comes back to the timer
window the message must be shown there.

Then the notification's actions, clicked through the stand-in service as the
user clicks them: with a long sound playing, "Ton aus" makes the test sink go
quiet; a click on the notification itself brings the window back from the
other program: under sway with an activation token from the compositor (a
token the compositor never gave does nothing), under Xvfb by activating it.

With "signals" (X11): the program, counting towards a restart, is sent
SIGTERM, SIGINT and SIGHUP in turn, and must end as when the user closes it.

With LUMBO_SAVE_SCREENSHOT=path (Wayland) the window's picture is kept there.
"""
import array
import math
import select
import wave
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from session_support import SKIP, TITLE, Failure, wait_for

SUMMARY = "Der Timer ist abgelaufen!"
MESSAGE = "Tee & <Kekse>"


class Session:
    """What differs between the two window systems."""

    def __init__(self, platform, work, window_manager=False):
        self.platform = platform
        self.work = work
        self.window_manager = window_manager
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        if platform == "wayland":
            env["QT_QPA_PLATFORM"] = "wayland"
            env["WAYLAND_DISPLAY"] = os.environ["LUMBO_TEST_WAYLAND_DISPLAY"]
            self.sway = dict(env, SWAYSOCK=os.environ["LUMBO_TEST_SWAYSOCK"])
        else:
            env["QT_QPA_PLATFORM"] = "xcb"
            env["DISPLAY"] = os.environ["LUMBO_TEST_OPENBOX_DISPLAY" if window_manager else "LUMBO_TEST_X11_DISPLAY"]
        self.env = env

    # --- Wayland (sway) ---
    def sway_views(self):
        out = subprocess.run(["swaymsg", "-r", "-t", "get_tree"], env=self.sway,
                             capture_output=True, text=True, check=True).stdout
        views = []

        def walk(node):
            if node.get("pid"):
                views.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(out))
        return views

    def sway_view(self, pid):
        for view in self.sway_views():
            if view["pid"] == pid and view.get("name") == TITLE:
                return view
        return None

    # --- X11 ---
    def x11_window(self, pid):
        out = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", "^" + re.escape(TITLE) + "$"],
                             env=self.env, capture_output=True, text=True).stdout.split()
        for window in out:
            state = subprocess.run(["xwininfo", "-id", window], env=self.env,
                                   capture_output=True, text=True).stdout
            if "IsViewable" in state:
                return window
        return None

    # --- common ---
    def main_window(self, pid):
        """The main window once it is on screen."""
        if self.platform == "wayland":
            return wait_for("the main window under sway", lambda: self.sway_view(pid))
        return wait_for("the main window under Xvfb", lambda: self.x11_window(pid))

    def key(self, *keys):
        if self.platform == "wayland":
            # The virtual keyboard must exist a moment before its first key.
            command = ["wtype", "-s", "1500"]
            for k in keys:
                command += ["-k", k]
            subprocess.run(command, env=self.env, check=True, timeout=30)
        else:
            subprocess.run(["xdotool", "key", "--delay", "100"] + list(keys), env=self.env, check=True, timeout=30)

    def focus(self, pid, window):
        if self.platform == "wayland":
            # By the window's own id: a message box of the program may still
            # be closing, and it must not take the focus instead.
            def focused():
                view = self.sway_view(pid) or {}
                if view.get("focused"):
                    return True
                if view:
                    subprocess.run(["swaymsg", "[con_id=%d] focus" % view["id"]], env=self.sway,
                                   capture_output=True)
                return False
            wait_for("the focus", focused)
        elif self.window_manager:
            # As a click on the window's frame: through the window manager.
            subprocess.run(["xdotool", "windowactivate", "--sync", window], env=self.env, check=True)
        else:
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, check=True)

    def message_box_views(self, pid):
        """The message boxes "Informationen" of the program on screen."""
        if self.platform == "wayland":
            return [v for v in self.sway_views() if v["pid"] == pid and v.get("name") == "Informationen"]
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", "^Informationen$"],
                               env=self.env, capture_output=True, text=True).stdout.split()
        return [w for w in found if "IsViewable" in subprocess.run(["xwininfo", "-id", w], env=self.env,
                                                                   capture_output=True, text=True).stdout]

    def type_text(self, text):
        """Tab to the next input, then types the text, one key every 125 ms or so."""
        if self.platform == "wayland":
            return subprocess.Popen(["wtype", "-s", "1500", "-k", "Tab", "-s", "300", "-d", "110", text], env=self.env)
        self.key("Tab")
        return subprocess.Popen(["xdotool", "type", "--delay", "250", text], env=self.env)

    def asks_for_attention(self, pid, window):
        if self.platform == "wayland":
            return (self.sway_view(pid) or {}).get("urgent")
        state = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], env=self.env, capture_output=True,
                               text=True).stdout
        return "_NET_WM_STATE_DEMANDS_ATTENTION" in state

    def focus_message(self, pid, window):
        """Comes back to the timer, as the user does after the notification,
        and puts the focus on its message box "Informationen"."""
        if self.platform == "wayland":
            # The box waits for the user: it opens when the window is
            # activated, then sway gives it the focus.
            if not self.message_box_views(pid):
                self.focus(pid, window)
            wait_for("the message box under sway", lambda: subprocess.run(
                ["swaymsg", '[pid=%d title="^Informationen$"] focus' % pid], env=self.sway,
                capture_output=True).returncode == 0)
        else:
            # The window did not take the keyboard from the user's window;
            # the box waits for them to come.
            if not self.message_box_views(pid):
                self.focus(pid, window)
            box = wait_for("the message box", lambda: self.message_box_views(pid))
            self.focus(pid, box[-1])
        # The user reads it: the box takes no keys in its first second.
        time.sleep(1.2)

    def is_focused(self, pid, window):
        if self.platform == "wayland":
            return bool((self.sway_view(pid) or {}).get("focused"))
        out = subprocess.run(["xdotool", "getwindowfocus"], env=self.env, capture_output=True, text=True).stdout
        return out.strip() == window

    def close(self, pid):
        # As the user: the menu "Programm", then "Beenden...".
        if self.platform == "wayland":
            subprocess.run(["wtype", "-s", "1500", "-M", "alt", "-k", "p", "-m", "alt", "-s", "500", "-k", "b"],
                           env=self.env, check=True, timeout=30)
        else:
            self.key("alt+p", "b")


def design_client_size(source):
    """The main window's client area as designed, from the header the C++ tests read."""
    with open(os.path.join(source, "tests", "support", "MainWindowDesign.h")) as header:
        match = re.search(r"clientSize\((\d+), (\d+)\)", header.read())
    if not match:
        raise Failure("harness: no clientSize in tests/support/MainWindowDesign.h")
    return int(match.group(1)), int(match.group(2))


def make_program_folder(work, name, build, options):
    """The program as installed: the executable, its sound module and gong
    beside each other, and options.ini there."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    for item in ("lumbo-timer", "lumbo-sound.so", "gong.wav"):
        shutil.copy2(os.path.join(build, item), folder)
    with open(os.path.join(folder, "options.ini"), "wb") as f:
        f.write(options.encode("cp1252"))
    return folder


def sound_file_in(folder):
    """What the options file in the folder holds as the sound file."""
    with open(os.path.join(folder, "options.ini"), "rb") as f:
        for line in f.read().decode("cp1252").splitlines():
            if line.startswith("SoundFile="):
                return line[len("SoundFile="):]
    return None


def options(seconds, message_ticked, sound_file=None):
    return ("[Options]\r\nName=qd7 - Timer\r\nStunden=0\r\nMinuten=0\r\nSekunden=%d\r\nisSound=%d\r\n"
            "SoundFile=%s\r\nisNeustarten=0\r\nisHerunterfahren=0\r\nisProgStarten=0\r\n"
            "ProgName=\r\nProgParameter=\r\nisTextAusgeben=%d\r\nText=%s\r\n"
            % (seconds, 1 if sound_file else 0, sound_file or "gong.wav", 1 if message_ticked else 0, MESSAGE))


def write_tone(path, seconds):
    """A long, loud 440 Hz tone, so that only "Ton aus" can make it quiet."""
    rate = 44100
    samples = array.array("h", (int(12000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        for _ in range(seconds):
            w.writeframes(samples.tobytes())


class Sink:
    """The test PulseAudio's pipe sink (signed 16-bit frames), read as it plays."""

    def __init__(self, fifo):
        self.fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)

    def close(self):
        os.close(self.fd)

    def _block(self):
        """The loudest sample of what came during the next 0.1 s."""
        loudest = 0
        end = time.monotonic() + 0.1
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                continue
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                continue
            data = data[:len(data) // 2 * 2]
            if data:
                loudest = max(loudest, max(abs(v) for v in array.array("h", data)))
        return loudest

    def wait_loud(self, what):
        wait_for(what, lambda: self._block() > 2000, interval=0)

    def wait_quiet(self, what, blocks=5):
        """Quiet for `blocks` tenths of a second in a row."""
        quiet = [0]

        def check():
            quiet[0] = quiet[0] + 1 if self._block() < 200 else 0
            return quiet[0] >= blocks
        wait_for(what, check, interval=0)


class PrivateBus:
    def __init__(self, source, folder, services=("--notifications",)):
        self.folder = folder
        self.process = subprocess.Popen([os.path.join(source, "scripts", "private-bus"), folder] + list(services),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if not line.startswith("address="):
            raise Failure("harness: the private bus did not start")
        self.address = line[len("address="):]

    def calls(self):
        try:
            with open(os.path.join(self.folder, "notification-calls"), encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)


def calls_of(bus, method):
    return [c for c in bus.calls() if c["method"] == method]


def run(platform, build, source, work):
    session = Session(platform, work)
    bus_folder = os.path.join(work, "bus")
    os.makedirs(bus_folder)
    bus = PrivateBus(source, bus_folder)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=bus.address, XDG_RUNTIME_DIR=runtime,
               HOME=os.path.join(work, "home"))
    os.makedirs(env["HOME"])
    timer_folder = make_program_folder(work, "timer", build, options(1, True))
    other_folder = make_program_folder(work, "other", build, options(0, False))
    processes = []
    try:
        timer = subprocess.Popen([os.path.join(timer_folder, "lumbo-timer")], env=env, cwd=work)
        processes.append(timer)
        window = session.main_window(timer.pid)
        # sway gives a new window the focus; without a window manager the user
        # has to put it there.
        if platform == "x11":
            session.focus(timer.pid, window)
        wait_for("the keyboard focus in the timer", lambda: session.is_focused(timer.pid, window))

        if platform == "wayland":
            view = session.sway_view(timer.pid)
            shot = os.environ.get("LUMBO_SAVE_SCREENSHOT") or os.path.join(work, "window.png")
            r = view["rect"]
            deco = view.get("deco_rect", {"height": 0})
            geometry = "%d,%d %dx%d" % (r["x"], r["y"] - deco["height"], r["width"], r["height"] + deco["height"])
            subprocess.run(["grim", "-g", geometry, shot], env=session.env, check=True)
            # The fixed-size window floats at its own size instead of being tiled or maximised.
            content = view["window_rect"]
            if view["type"] != "floating_con" or content["width"] != design_client_size(source)[0]:
                raise Failure("the window is not a fixed-size floating window: %s %s" % (view["type"], content))

        if platform == "x11":
            # Without a window manager nobody takes up the window's requests to
            # one; the watcher sees them as they go to the root window.
            watcher_log = os.path.join(work, "root-events")
            processes.append(subprocess.Popen(["xev", "-root", "-event", "structure"], env=session.env,
                                              stdout=open(watcher_log, "w"), stderr=subprocess.DEVNULL))

        # Another window the user will work in.
        other = subprocess.Popen([os.path.join(other_folder, "lumbo-timer")], env=env, cwd=work)
        processes.append(other)
        other_window = session.main_window(other.pid)

        # Enter starts the one-second countdown; then the user works elsewhere.
        # (The key leaves no earlier than this; wtype waits 1.5 s before it.)
        session.focus(timer.pid, window)
        started = time.monotonic() + (1.5 if platform == "wayland" else 0.0)
        session.key("Return")
        session.focus(other.pid, other_window)
        if session.is_focused(timer.pid, window):
            raise Failure("the timer still has the focus")
        if calls_of(bus, "Notify"):
            raise Failure("the second ended before the focus had moved away (a very slow machine?)")

        # The expiry.
        notify = wait_for("the notification", lambda: calls_of(bus, "Notify"))[0]
        if time.monotonic() - started < 1.0:
            raise Failure("the timer ended early")
        expected = {"app_name": "Lumbo Timer", "summary": SUMMARY,
                    "body": "Tee &amp; &lt;Kekse&gt;", "app_icon": "org.example.LumboTimer"}
        for key, value in expected.items():
            if notify[key] != value:
                raise Failure("notification %s: %r, expected %r" % (key, notify[key], value))
        if not notify["hints"].get("image-data"):
            raise Failure("the notification has no icon")
        if any("sound" in key for key in notify["hints"]):
            raise Failure("the notification asks for a sound")

        # The attention request: sway marks the window urgent; on X11 it goes
        # to the window manager.
        if platform == "wayland":
            wait_for("the urgency mark of the timer's window",
                     lambda: (session.sway_view(timer.pid) or {}).get("urgent"))
        else:
            wait_for("the attention request", lambda: attention_requested(watcher_log, window))

        # Back in the timer: Enter closes the message, the next Enter starts again.
        session.focus_message(timer.pid, window)
        session.key("Return")
        session.focus(timer.pid, window)
        session.key("Return")
        # ...and the user goes back to work elsewhere. (Under sway without a
        # keyboard the timer's window would count as inactive anyway once the
        # key's virtual keyboard is gone.)
        session.focus(other.pid, other_window)
        close = wait_for("the withdrawal at the next start", lambda: calls_of(bus, "CloseNotification"))[0]
        if close["id"] != notify["id"]:
            raise Failure("withdrew %r instead of %r" % (close["id"], notify["id"]))

        # The second expiry, then the end of the program.
        wait_for("the second notification", lambda: len(calls_of(bus, "Notify")) == 2)
        second = calls_of(bus, "Notify")[1]
        session.focus_message(timer.pid, window)
        session.key("Return")  # closes the message
        session.focus(timer.pid, window)
        session.close(timer.pid)
        if timer.wait(timeout=20) != 0:
            raise Failure("the program ended with %r" % timer.returncode)
        closes = calls_of(bus, "CloseNotification")
        if len(closes) != 2 or closes[1]["id"] != second["id"]:
            raise Failure("not withdrawn at the end: %r" % closes)
    finally:
        for p in processes:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        bus.stop()


TYPED = "eins zwei drei vier fuenf sechs sieben acht neun zehn elf zwoelf"


def run_typing(platform, build, source, work):
    """The user types into another window across the expiry: under sway, and
    under Xvfb with the openbox window manager. The timer comes up without
    taking the keyboard and asks for attention; every key reaches the other
    window, no box opens and no countdown starts again until the user comes
    back, and then the message is there."""
    session = Session(platform, work, window_manager=platform == "x11")
    bus_folder = os.path.join(work, "bus")
    os.makedirs(bus_folder)
    bus = PrivateBus(source, bus_folder)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=bus.address, XDG_RUNTIME_DIR=runtime,
               HOME=os.path.join(work, "home"))
    os.makedirs(env["HOME"])
    timer_folder = make_program_folder(work, "timer", build, options(5, True))
    other_folder = make_program_folder(work, "other", build, options(0, False))
    processes = []
    try:
        timer = subprocess.Popen([os.path.join(timer_folder, "lumbo-timer")], env=env, cwd=work)
        processes.append(timer)
        window = session.main_window(timer.pid)
        # The window the user types in: the sound file's edit of another
        # instance, which saves every keystroke to its own options file.
        other = subprocess.Popen([os.path.join(other_folder, "lumbo-timer")], env=env, cwd=work)
        processes.append(other)
        other_window = session.main_window(other.pid)

        # Enter starts five seconds; the user goes to the other window, Tab
        # to its edit, and types for about seven seconds.
        session.focus(timer.pid, window)
        session.key("Return")
        session.focus(other.pid, other_window)
        if calls_of(bus, "Notify"):
            raise Failure("the countdown ended before the typing (a very slow machine?)")
        typing = session.type_text(TYPED)
        processes.append(typing)
        launched = time.monotonic()
        notified_at = None
        box_while_typing = False
        focus_taken = False
        while typing.poll() is None:
            if notified_at is None and calls_of(bus, "Notify"):
                notified_at = time.monotonic() - launched
            if session.message_box_views(timer.pid):
                box_while_typing = True
            if session.is_focused(timer.pid, window):
                focus_taken = True
            time.sleep(0.05)
        if typing.returncode != 0:
            raise Failure("typing ended with %r" % typing.returncode)
        if notified_at is None or notified_at < 1.0:
            raise Failure("the expiry did not fall into the typing (notified after %r s)" % notified_at)
        if focus_taken:
            raise Failure("the timer took the keyboard while the user typed elsewhere")
        if box_while_typing:
            raise Failure("the message box opened while the user typed elsewhere")

        # Every character reached the other window.
        received = wait_for("the typed text in the other window",
                            lambda: sound_file_in(other_folder) if sound_file_in(other_folder) == TYPED else None,
                            timeout=5)
        print("the other window received all %d typed characters: %r" % (len(TYPED), received))
        if not session.is_focused(other.pid, other_window):
            raise Failure("the other window lost the focus")
        # No key started a new countdown: that would have withdrawn the notification.
        if calls_of(bus, "CloseNotification") or len(calls_of(bus, "Notify")) != 1:
            raise Failure("the countdown was started again: %r" % bus.calls())
        notify = calls_of(bus, "Notify")[0]
        if notify["body"] != MESSAGE.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"):
            raise Failure("the notification does not carry the message: %r" % notify["body"])
        wait_for("the timer's window to ask for attention", lambda: session.asks_for_attention(timer.pid, window))
        if session.message_box_views(timer.pid):
            raise Failure("the message box opened before the user came back")

        # Back in the timer window: the message is shown now, and Enter closes it.
        session.focus_message(timer.pid, window)
        session.key("Return")
        wait_for("the message box to close", lambda: not session.message_box_views(timer.pid))
        session.focus(timer.pid, window)
        session.close(timer.pid)
        if timer.wait(timeout=20) != 0:
            raise Failure("the program ended with %r" % timer.returncode)
    finally:
        for p in processes:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        bus.stop()

def run_actions(platform, build, source, work):
    """The expiry notification's actions, clicked as the user clicks them."""
    session = Session(platform, work)
    bus_folder = os.path.join(work, "actions-bus")
    os.makedirs(bus_folder)
    bus = PrivateBus(source, bus_folder)
    runtime = os.path.join(work, "actions-runtime")
    os.makedirs(runtime, mode=0o700)
    home = os.path.join(work, "actions-home")
    os.makedirs(home)
    env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=bus.address, XDG_RUNTIME_DIR=runtime, HOME=home)
    # 30 s of tone: long past the clicks, unless "Ton aus" ends it.
    timer_folder = make_program_folder(work, "actions-timer", build, options(1, False, "tone.wav"))
    write_tone(os.path.join(timer_folder, "tone.wav"), 30)
    with open(os.path.join(timer_folder, "options.ini"), "rb") as f:
        ini = f.read().replace(b"SoundFile=tone.wav", ("SoundFile=" + os.path.join(timer_folder, "tone.wav"))
                               .encode("cp1252"))
    with open(os.path.join(timer_folder, "options.ini"), "wb") as f:
        f.write(ini)
    other_folder = make_program_folder(work, "actions-other", build, options(0, False))
    fifo = os.environ.get("LUMBO_TEST_SINK_FIFO")
    sink = Sink(fifo) if fifo else None
    processes = []

    def invoke(notify, key, token=""):
        subprocess.run(["dbus-send", "--bus=" + bus.address, "--print-reply", "--dest=org.freedesktop.Notifications",
                        "/org/freedesktop/Notifications", "org.example.LumboTest.Notifications.Invoke",
                        "uint32:%d" % notify["id"], "string:" + key, "string:" + token],
                       check=True, stdout=subprocess.DEVNULL, timeout=30)

    try:
        timer = subprocess.Popen([os.path.join(timer_folder, "lumbo-timer")], env=env, cwd=work)
        processes.append(timer)
        window = session.main_window(timer.pid)
        other = subprocess.Popen([os.path.join(other_folder, "lumbo-timer")], env=env, cwd=work)
        processes.append(other)
        other_window = session.main_window(other.pid)

        session.focus(timer.pid, window)
        session.key("Return")
        session.focus(other.pid, other_window)
        notify = wait_for("the notification", lambda: calls_of(bus, "Notify"))[0]
        expected = ["default", "Timer anzeigen", "stop-sound", "Ton aus"]
        if notify["actions"] != expected:
            raise Failure("notification actions %r, expected %r" % (notify["actions"], expected))

        # "Ton aus" while the tone plays: the sink goes quiet.
        if sink:
            sink.wait_loud("the tone in the sink")
        invoke(notify, "stop-sound")
        if sink:
            sink.wait_quiet("the sink to go quiet after \"Ton aus\"")
        # The same notification, told anew: "Ton aus" is no longer offered.
        told = wait_for("the notification without \"Ton aus\"", lambda: calls_of(bus, "Notify")[1:])[0]
        if told["replaces_id"] != notify["id"] or told["actions"] != ["default", "Timer anzeigen"]:
            raise Failure("after \"Ton aus\": %r" % told)
        if calls_of(bus, "CloseNotification"):
            raise Failure("the notification was withdrawn instead of told anew")

        # The user works in the other window; a click on the notification brings the timer.
        session.focus(other.pid, other_window)
        if platform == "wayland":
            # sway only marks a window that asks to be activated unless told to focus it.
            subprocess.run(["swaymsg", "focus_on_window_activation focus"], env=session.sway, check=True,
                           stdout=subprocess.DEVNULL)
            try:
                invoke(notify, "default", "not-a-token-of-this-compositor")
                time.sleep(1.0)  # a request with it would have been refused by now
                if session.is_focused(timer.pid, window):
                    raise Failure("the window came forward without the compositor's token")
                token = subprocess.run([os.path.join(build, "lumbo-activation-token")], env=session.env,
                                       capture_output=True, text=True, check=True, timeout=30).stdout.strip()
                invoke(notify, "default", token)
                wait_for("the focus in the timer after the click",
                         lambda: session.is_focused(timer.pid, window))
            finally:
                subprocess.run(["swaymsg", "focus_on_window_activation urgent"], env=session.sway,
                               stdout=subprocess.DEVNULL)
        else:
            invoke(notify, "default")
            wait_for("the focus in the timer after the click", lambda: session.is_focused(timer.pid, window))

        session.close(timer.pid)
        if timer.wait(timeout=20) != 0:
            raise Failure("the program ended with %r" % timer.returncode)
    finally:
        for p in processes:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        if sink:
            sink.close()
        bus.stop()


def run_signals(build, source, work):
    """X11: the program is asked to end from outside (kill, Ctrl+C, a closed
    terminal) while a countdown runs with a refused restart ahead. It ends as
    when the user closes it: the notice is withdrawn, the sleep block is
    closed (not just dropped with the connection), the launcher's progress is
    cleared, and options.ini is left as it was."""
    import signal as signals
    session = Session("x11", work)
    for number in (signals.SIGTERM, signals.SIGINT, signals.SIGHUP):
        name = signals.Signals(number).name
        folder = os.path.join(work, "signal-" + name)
        os.makedirs(os.path.join(folder, "session"))
        os.makedirs(os.path.join(folder, "system"))
        bus = PrivateBus(source, os.path.join(folder, "session"), ("--notifications", "--portal"))
        system = PrivateBus(source, os.path.join(folder, "system"), ("--login-manager=can-reboot=challenge",))
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=bus.address, DBUS_SYSTEM_BUS_ADDRESS=system.address,
                   XDG_RUNTIME_DIR=runtime, HOME=folder)
        ini = options(600, False).replace("isNeustarten=0", "isNeustarten=1")
        timer_folder = make_program_folder(folder, "timer", build, ini)
        launcher_log = os.path.join(folder, "launcher")
        monitor = subprocess.Popen(["dbus-monitor", "--address", bus.address,
                                    "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
                                   stdout=open(launcher_log, "w"), stderr=subprocess.DEVNULL)
        timer = None
        try:
            timer = subprocess.Popen([os.path.join(timer_folder, "lumbo-timer")], env=env, cwd=folder)
            window = session.main_window(timer.pid)
            session.focus(timer.pid, window)
            session.key("Return")
            notice = wait_for("the notice that the restart is refused", lambda: calls_of(bus, "Notify"))[0]
            if notice["summary"] != "Der Computer wird nicht neu gestartet.":
                raise Failure("%s: the notice says %r" % (name, notice["summary"]))

            def portal(kind):
                path = os.path.join(bus.folder, "portal-calls")
                lines = open(path, encoding="utf-8").read().split("\n") if os.path.exists(path) else []
                return [line for line in lines if line.startswith(kind)]
            wait_for("the sleep block", lambda: portal("Inhibit"))
            wait_for("the launcher's progress", lambda: "progress-visible" in open(launcher_log).read())
            with open(os.path.join(timer_folder, "options.ini"), "rb") as f:
                saved = f.read()

            timer.send_signal(number)
            if timer.wait(timeout=20) != 0:
                raise Failure("%s: the program ended with %r" % (name, timer.returncode))
            if not [c for c in calls_of(bus, "CloseNotification") if c["id"] == notice["id"]]:
                raise Failure("%s: the notice stayed: %r" % (name, bus.calls()))
            if not portal("Closed"):
                raise Failure("%s: the sleep block was not closed: %r" % (name, portal("")))
            # The last word on the launcher: no progress shown.
            time.sleep(0.3)
            monitor.terminate()
            monitor.wait(timeout=10)
            updates = open(launcher_log).read().split("signal ")
            last = updates[-1] if updates else ""
            if not re.search(r'"progress-visible"\s*variant\s*boolean false', last):
                raise Failure("%s: the launcher entry was not cleared: %s" % (name, last))
            with open(os.path.join(timer_folder, "options.ini"), "rb") as f:
                if f.read() != saved:
                    raise Failure("%s: options.ini changed" % name)
        finally:
            if timer and timer.poll() is None:
                timer.kill()
                timer.wait()
            if monitor.poll() is None:
                monitor.terminate()
                monitor.wait(timeout=10)
            bus.stop()
            system.stop()


def attention_requested(watcher_log, window):
    """X11: the window asked the window manager to change its _NET_WM_STATE
    (nothing else of the expiry does: the window is neither minimised nor
    maximised, and without a window manager it takes the focus directly)."""
    with open(watcher_log, encoding="utf-8", errors="replace") as f:
        log = f.read()
    ours = "window 0x%x," % int(window)
    return any("ClientMessage" in block and ours in block and "(_NET_WM_STATE)" in block
               for block in log.split("\n\n"))


def main():
    platform, build, source = sys.argv[1:4]
    typing = sys.argv[4:5] == ["typing"]
    signalled = sys.argv[4:5] == ["signals"]
    needed = {"wayland": ["LUMBO_TEST_WAYLAND_DISPLAY", "LUMBO_TEST_SWAYSOCK"],
              "x11": ["LUMBO_TEST_OPENBOX_DISPLAY" if typing else "LUMBO_TEST_X11_DISPLAY"]}[platform]
    missing = [name for name in needed if not os.environ.get(name)]
    if missing:
        print("SKIP: no %s session (%s unset): run under scripts/with-test-services (make test)"
              % (platform, ", ".join(missing)))
        return SKIP
    tools = {"wayland": ["swaymsg", "wtype", "grim"], "x11": ["xdotool", "xev", "xwininfo", "xprop"]}[platform] + ["dbus-send",
                                                                                                     "dbus-monitor"]
    absent = [t for t in tools if not shutil.which(t)]
    if absent:
        print("SKIP: not installed: " + ", ".join(absent))
        return SKIP
    work = tempfile.mkdtemp(prefix="lumbo-session-")
    try:
        if typing:
            run_typing(platform, build, source, work)
        elif signalled:
            run_signals(build, source, work)
        else:
            run(platform, build, source, work)
            run_actions(platform, build, source, work)
    except Failure as e:
        print("FAIL: " + str(e))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
