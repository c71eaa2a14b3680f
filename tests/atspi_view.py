#!/usr/bin/python3
"""What a screen reader hears of the editor, asked through AT-SPI itself.

Run under xvfb-run: starts a private session bus and the accessibility bus,
starts the editor on a copy of a fixture with accessibility on, checks a table
of (accessible name -> role, value or text) rows, then sets a slider's value
through AT-SPI and checks that its field and the preview follow. Every process
it starts is ended on the way out. It fails, never skips, when a bus or the
editor cannot start.

    atspi_view.py EDITOR FIXTURE
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WAIT_SECONDS = 30
WHOLE_RUN_SECONDS = 100  # under CTest's timeout, so that the processes are still ended


def fail(message):
    print("ÉCHEC : " + message, flush=True)
    sys.exit(1)


class Processes:
    """Processes started in sessions of their own, ended with their children."""

    def __init__(self):
        self.started = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def end_all(self):
        for process in reversed(self.started):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def start_session_bus(processes):
    bus = processes.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        fail("le bus de session D-Bus n'a pas démarré")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address


def start_accessibility_bus(processes):
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.access(launcher, os.X_OK):
        fail(launcher + " manque (paquet at-spi2-core)")
    processes.start([launcher, "--launch-immediately"])
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               capture_output=True, text=True)
        if reply.returncode == 0 and "unix:" in reply.stdout:
            return
        time.sleep(0.2)
    fail("le bus d'accessibilité n'a pas démarré")


def start_editor(processes, editor, fixture):
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_ACCESSIBILITY="1", LANG="fr_FR.UTF-8")
    processes.start([editor, fixture], env=environment)


def wait_for(what, find):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    fail(what)


def editor_application(pyatspi):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Kelvra Color" and app.childCount > 0:
                return app
        return None
    return wait_for("l'éditeur n'apparaît pas sur le bus d'accessibilité", find)


def named(root, name, role=None):
    """The first accessible of that name (and role), depth first."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        if node.name == name and (role is None or node.getRoleName() == role):
            return node
        stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def value_of(node):
    return node.queryValue().currentValue


# (accessible name, role, what to check, expected). "text": the Text interface's
# text; "value": the Value interface's current value; "description"; "states":
# states that must be there; "not states": states that must not.
ROWS = [
    ("Rouge", "text", "text", "0"),
    ("Vert", "text", "text", "0"),
    ("Bleu", "text", "text", "0"),
    ("Alpha", "text", "text", "255"),
    ("Rouge", "slider", "value", 0.0),
    ("Vert", "slider", "value", 0.0),
    ("Bleu", "slider", "value", 0.0),
    ("Alpha", "slider", "value", 255.0),
    ("Catégories et entrées", "tree", "states", {"focusable"}),
    ("Nom", "table column header", "states", set()),
    ("Texte", "table cell", "description", "rouge 214, vert 110, bleu 40, alpha 128"),
    ("Barre", "table cell", "description", "rouge 0, vert 0, bleu 255, sans alpha"),
    # Opening selects the entry that edits go to, and says it is the current one.
    ("Fond", "table cell", "description", "rouge 0, vert 0, bleu 0, alpha 255, entrée courante"),
    ("Texte", "table cell", "not states", {"expandable", "expanded"}),
    ("[Menu]", "table cell", "states", {"expandable", "expanded"}),
    ("Palette rouge, vert, bleu et blanc", "color chooser", "states", {"focusable"}),
    ("Palette rouge, vert, bleu et blanc", "color chooser", "description",
     "Au point de choix : rouge 128, vert 127, bleu 126"),
    ("Palette cyan, magenta, jaune et blanc", "color chooser", "states", {"focusable"}),
    ("Aperçu de la couleur sur l'image d'essai", "image", "description",
     "rouge 0, vert 0, bleu 0, alpha 255"),
    ("Fichier", "menu item", "states", {"enabled"}),
    ("Édition", "menu item", "states", {"enabled"}),
    ("Affichage", "menu item", "states", {"enabled"}),
    ("Palette", "menu item", "states", {"enabled"}),
    # On X11 the screen can be picked without a portal; the item says what it does.
    ("Prendre une couleur à l'écran", "menu item", "states", {"enabled"}),
    ("Prendre une couleur à l'écran", "menu item", "description",
     "Donne à l'entrée courante le rouge, le vert et le bleu d'un point choisi sur l'écran"),
]


# After the End key in the tree has made its last entry, Barre (alpha 0), the
# current one: its values show, and its alpha controls say why they are off.
ROWS_ON_BARRE = [
    ("Barre", "table cell", "description", "rouge 0, vert 0, bleu 255, sans alpha, entrée courante"),
    ("Fond", "table cell", "description", "rouge 0, vert 0, bleu 0, alpha 255"),
    ("Bleu", "text", "text", "255"),
    ("Bleu", "slider", "value", 255.0),
    ("Alpha", "text", "description", "sans alpha"),
    ("Alpha", "text", "not states", {"enabled"}),
    ("Alpha", "slider", "description", "sans alpha"),
    ("Aperçu de la couleur sur l'image d'essai", "image", "description",
     "rouge 0, vert 0, bleu 255, alpha 255"),
]


def state_names(node):
    import pyatspi
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def check_row(app, row):
    name, role, kind, expected = row
    node = named(app, name, role)
    if node is None:
        return "« %s » : aucun élément de rôle %s" % (name, role)
    if kind == "text":
        got = text_of(node)
    elif kind == "value":
        got = value_of(node)
    elif kind == "description":
        got = node.description
    elif kind == "states":
        missing = expected - state_names(node)
        return "« %s » (%s) : états manquants %s" % (name, role, sorted(missing)) if missing else None
    else:
        present = expected & state_names(node)
        return "« %s » (%s) : états en trop %s" % (name, role, sorted(present)) if present else None
    if got != expected:
        return "« %s » (%s) : %s %r au lieu de %r" % (name, role, kind, got, expected)
    return None


def choose_last_entry(app):
    """The End key pressed in the tree, as the user would: the window takes the
    keyboard, Tab goes round to the tree, and End moves to its last entry."""
    subprocess.run(["xdotool", "search", "--name", "^ Kelvra Color", "windowfocus", "--sync"], check=True)
    tree = named(app, "Catégories et entrées", "tree")
    for _ in range(20):
        if "focused" in state_names(tree):
            break
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        time.sleep(0.1)
    else:
        fail("Tab n'amène pas le focus dans l'arbre")
    subprocess.run(["xdotool", "key", "End"], check=True)
    field = named(app, "Bleu", "text")
    wait_for("la touche Fin dans l'arbre ne charge pas la dernière entrée",
             lambda: True if text_of(field) == "255" else None)


def check_section_delete_and_undo(app):
    """Left from Barre goes to its section, [Menu]; Delete takes the section and
    its entry out of what the screen reader reaches, and the undo puts them
    back, the section unfolded as it was."""
    subprocess.run(["xdotool", "key", "Left", "Delete"], check=True)
    wait_for("« [Menu] » et « Barre » restent dans la vue AT-SPI après leur suppression",
             lambda: True if named(app, "[Menu]", "table cell") is None
             and named(app, "Barre", "table cell") is None else None)
    subprocess.run(["xdotool", "key", "ctrl+z"], check=True)
    wait_for("« Barre » ne revient pas dans la vue AT-SPI après l'annulation",
             lambda: named(app, "Barre", "table cell"))
    failures = [check_row(app, ("[Menu]", "table cell", "states", {"expandable", "expanded"})),
                check_row(app, ("Barre", "table cell", "description",
                                "rouge 0, vert 0, bleu 255, sans alpha, entrée courante"))]
    return [f for f in failures if f]


def check_slider_drives_field(app):
    slider = named(app, "Rouge", "slider")
    slider.queryValue().currentValue = 214.0
    field = named(app, "Rouge", "text")
    preview = named(app, "Aperçu de la couleur sur l'image d'essai", "image")
    wait_for("le champ « Rouge » ne suit pas le curseur réglé par AT-SPI (%r)" % text_of(field),
             lambda: True if text_of(field) == "214" else None)
    if not preview.description.startswith("rouge 214, "):
        return "l'aperçu ne suit pas le curseur : %r" % preview.description
    return None


def main():
    if len(sys.argv) != 3:
        fail("usage : atspi_view.py ÉDITEUR FICHIER")
    editor, fixture = sys.argv[1], sys.argv[2]
    if "DISPLAY" not in os.environ:
        fail("pas d'écran X : lancer sous xvfb-run")
    processes = Processes()
    folder = tempfile.mkdtemp()
    # A call that hangs ends the run through the same clean-up.
    signal.signal(signal.SIGALRM, lambda *_: fail("délai de %d s dépassé" % WHOLE_RUN_SECONDS))
    signal.signal(signal.SIGTERM, lambda *_: fail("arrêté"))
    signal.alarm(WHOLE_RUN_SECONDS)
    try:
        start_session_bus(processes)
        start_accessibility_bus(processes)
        copy = os.path.join(folder, os.path.basename(fixture))
        shutil.copyfile(fixture, copy)
        start_editor(processes, editor, copy)
        import pyatspi  # connects to the buses above
        app = editor_application(pyatspi)
        wait_for("l'arbre de l'éditeur reste vide",
                 lambda: named(app, "Texte", "table cell"))
        failures = [f for f in (check_row(app, row) for row in ROWS) if f]
        choose_last_entry(app)
        failures += [f for f in (check_row(app, row) for row in ROWS_ON_BARRE) if f]
        failures += check_section_delete_and_undo(app)
        failures += [f for f in [check_slider_drives_field(app)] if f]
        for failure in failures:
            print("ÉCHEC : " + failure)
        if failures:
            sys.exit(1)
        print("La vue AT-SPI de l'éditeur est celle attendue.")
    finally:
        processes.end_all()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
