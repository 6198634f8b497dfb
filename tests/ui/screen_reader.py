#!/usr/bin/python3
"""What a screen reader finds in the running program, read through AT-SPI as
Orca reads it: the accessibility bus of a private session bus, the program on
the private X server.

    screen_reader.py BUILD_DIR SOURCE_DIR

Checks the main, About and Info windows (German names, descriptions on the
edits and buttons, the frame named as its title reads), and that the time
display's new text reaches the screen reader on every tick of a countdown.
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

from session_support import SKIP, TITLE, Failure, wait_for


def start_bus(source, folder):
    process = subprocess.Popen([os.path.join(source, "scripts", "private-bus"), folder, "--accessibility"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline().strip()
    if not line.startswith("address="):
        raise Failure("harness: the private bus with AT-SPI did not start")
    return process, line[len("address="):]


def make_program_folder(work, build):
    folder = os.path.join(work, "timer")
    os.makedirs(folder)
    for item in ("lumbo-timer", "lumbo-sound.so", "gong.wav"):
        shutil.copy2(os.path.join(build, item), folder)
    with open(os.path.join(folder, "infos.txt"), "w", encoding="cp1252") as f:
        f.write("Version 1.0\r\nNeu: alles.\r\n")
    # Three seconds, no sound, no message: the countdown is all there is.
    with open(os.path.join(folder, "options.ini"), "wb") as f:
        f.write(b"[Options]\r\nName=qd7 - Timer\r\nStunden=0\r\nMinuten=0\r\nSekunden=3\r\nisSound=0\r\n"
                b"SoundFile=gong.wav\r\nisNeustarten=0\r\nisHerunterfahren=0\r\nisProgStarten=0\r\n"
                b"ProgName=\r\nProgParameter=\r\nisTextAusgeben=0\r\nText=Tee\r\n")
    return folder


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def describe(node):
    return "%s %r" % (node.getRoleName(), node.name)


def find(root, predicate):
    for node, _ in walk(root):
        if predicate(node):
            return node
    return None


def run(build, source, work):
    bus_folder = os.path.join(work, "bus")
    os.makedirs(bus_folder)
    bus, address = start_bus(source, bus_folder)
    # AT-SPI finds its bus through the session bus alone (not through a display).
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.pop("DISPLAY", None)
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    import pyatspi
    from gi.repository import GLib

    display = os.environ["LUMBO_TEST_X11_DISPLAY"]
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
               HOME=os.path.join(work, "home"))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    program = subprocess.Popen([os.path.join(make_program_folder(work, build), "lumbo-timer")], env=env, cwd=work)
    keys_env = dict(env)

    def key(*keys):
        subprocess.run(["xdotool", "key", "--delay", "100"] + list(keys), env=keys_env, check=True, timeout=30)

    def x_window(title):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--all", "--pid", str(program.pid),
                               "--name", "^%s$" % title.replace("[", "\\[").replace("]", "\\]")],
                              env=keys_env, capture_output=True, text=True).stdout.split()

    def focus_main():
        # Without a window manager the user puts the focus into the window.
        found = wait_for("the main X window", lambda: x_window(TITLE))
        subprocess.run(["xdotool", "windowfocus", "--sync", found[-1]], env=keys_env, check=True)

    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == program.pid:
                    return app
            return None
        app = wait_for("the program on the accessibility bus", application)

        def frame():
            return find(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME and n.name == TITLE)
        main = wait_for("the main window named as its title reads, %r" % TITLE, frame)

        # --- The main window: names and descriptions in German. ---
        nodes = list(walk(main))
        expected = {
            # name: (role, description or None)
            "Sound abspielen": (pyatspi.ROLE_CHECK_BOX, None),
            "Sounddatei": (pyatspi.ROLE_TEXT, "Pfad der Sounddatei, die nach Ablauf der Zeit abgespielt wird"),
            "Sounddatei auswählen": (pyatspi.ROLE_PUSH_BUTTON, "Öffnet einen Dialog zum Auswählen der Sounddatei"),
            "Programmname": (pyatspi.ROLE_TEXT, "Programm oder Dokument, das nach Ablauf der Zeit gestartet wird"),
            "Programm auswählen": (pyatspi.ROLE_PUSH_BUTTON, "Öffnet einen Dialog zum Auswählen des Programms"),
            "Nachrichtentext": (pyatspi.ROLE_TEXT, "Text der Nachricht, die nach Ablauf der Zeit erscheint"),
            "Stunden": (pyatspi.ROLE_TEXT, "Länge des Countdowns: Stunden, höchstens zwei Ziffern"),
            "Minuten": (pyatspi.ROLE_TEXT, "Länge des Countdowns: Minuten, höchstens zwei Ziffern"),
            "Sekunden": (pyatspi.ROLE_TEXT, "Länge des Countdowns: Sekunden, höchstens zwei Ziffern"),
            "START": (pyatspi.ROLE_PUSH_BUTTON, "Startet den Countdown, oder stoppt ihn und setzt die Zeit zurück"),
            "Pause": (pyatspi.ROLE_PUSH_BUTTON, "Hält den laufenden Countdown an oder lässt ihn weiterlaufen"),
            "Rechner herunterfahren": (pyatspi.ROLE_CHECK_BOX, "Schaltet den Rechner nach Ablauf der Zeit aus"),
        }
        for name, (role, description) in expected.items():
            node = find(main, lambda n, name=name, role=role: n.name == name and n.getRole() == role)
            if node is None:
                raise Failure("main window: no %s named %r; found: %s"
                              % (pyatspi.Role(role), name, ", ".join(describe(n) for n, _ in nodes)))
            if description is not None and node.description != description:
                raise Failure("%r: description %r" % (name, node.description))
        nameless = [describe(n) for n, _ in nodes
                    if n.getState().contains(pyatspi.STATE_FOCUSABLE) and not n.name.strip()]
        if nameless:
            raise Failure("focusable but nameless: " + ", ".join(nameless))

        display_label = find(main, lambda n: n.description.startswith("Zeitanzeige"))
        if display_label is None or display_label.name != "0 Std - 0 Min - 0 Sek":
            raise Failure("the time display: %s" % (display_label and describe(display_label)))

        # --- Every tick reaches the screen reader. ---
        # The bridge announces that the name changed; the reader then asks for
        # it, as Orca does. Three ticks and the expiry text: four changes, the
        # last two in the same tick, so the third tick is read as the expiry.
        changes = []
        heard = []

        def on_event(event):
            try:
                if event.source != display_label:
                    return
                changes.append(event.type)
                text = event.source.name
            except Exception:
                return
            if not heard or heard[-1] != text:
                heard.append(text)
        events = ["object:property-change:accessible-name"]
        pyatspi.Registry.registerEventListener(on_event, *events)
        loop = GLib.MainLoop()
        focus_main()
        GLib.timeout_add(1500, lambda: key("Return") and False)  # Enter: START
        GLib.timeout_add(15000, loop.quit)

        def done():
            if heard and heard[-1] == "Der Timer ist abgelaufen!":
                GLib.timeout_add(500, loop.quit)
                return False
            return True
        GLib.timeout_add(200, done)
        loop.run()
        pyatspi.Registry.deregisterEventListener(on_event, *events)
        ticks = ["0 Std - 0 Min - 1 Sek", "0 Std - 0 Min - 2 Sek", "Der Timer ist abgelaufen!"]
        if heard != ticks or len(changes) != 4:
            raise Failure("the screen reader heard %r in %d changes, expected %r in 4"
                          % (heard, len(changes), ticks))

        # --- The About and Info windows, opened from the menu as a user does. ---
        # (The Info window's text keeps Enter for itself: Tab leads to OK.)
        for keys, window_name, title, texts, close_keys in (
                (("alt+h", "a"), "Über Lumbo Timer", "About",
                 {"OK": pyatspi.ROLE_PUSH_BUTTON, "Infos": None}, ("Return",)),
                (("alt+h", "i"), "Infos", "Infos",
                 {"OK": pyatspi.ROLE_PUSH_BUTTON, "Infos zum Programm": None}, ("Tab", "Return"))):
            focus_main()
            key(*keys)
            window = wait_for("the window %r" % window_name,
                              lambda: find(app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG
                                           and n.name == window_name
                                           and n.getState().contains(pyatspi.STATE_SHOWING)))
            for name, role in texts.items():
                node = find(window, lambda n, name=name, role=role: n.name == name
                            and (role is None or n.getRole() == role))
                if node is None:
                    raise Failure("%r: nothing named %r; found: %s"
                                  % (window_name, name, ", ".join(describe(n) for n, _ in walk(window))))
            ok = find(window, lambda n: n.name == "OK")
            if ok.description != "Schließt das Fenster":
                raise Failure("%r: the OK button's description is %r" % (window_name, ok.description))
            # Without a window manager the user puts the focus into the new window.
            found = wait_for("the X window %r" % title, lambda: x_window(title))
            subprocess.run(["xdotool", "windowfocus", "--sync", found[-1]], env=keys_env, check=True)
            key(*close_keys)
            wait_for("the window %r to close" % window_name, lambda: not x_window(title))
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
        bus.stdin.close()
        bus.wait(timeout=20)


def main():
    build, source = sys.argv[1:3]
    if not os.environ.get("LUMBO_TEST_X11_DISPLAY"):
        print("SKIP: no X server: run under scripts/with-test-services (make test)")
        return SKIP
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher") or not shutil.which("xdotool"):
        print("SKIP: at-spi2-core or xdotool is not installed")
        return SKIP
    # Only looked up here: imported, it would bind to the session bus at once.
    if importlib.util.find_spec("pyatspi") is None:
        print("SKIP: python3-pyatspi is not installed")
        return SKIP
    work = tempfile.mkdtemp(prefix="lumbo-a11y-")
    try:
        run(build, source, work)
    except Failure as e:
        print("FAIL: " + str(e))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
