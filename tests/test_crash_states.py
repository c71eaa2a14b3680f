#!/usr/bin/python3
"""The crash-state checker finds the faults a careless change to a save would
make, each with a state that loses data, and finds none in a sound save.

usage: test_crash_states.py DRIVER   (tests/crash_states_driver)
"""

import os
import subprocess
import sys
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "crash-states")
DRIVER = sys.argv.pop(1) if len(sys.argv) > 1 else None

# A fault planted in the stand-in save, and what a state it loses data in
# shows: what the file held after recovery, a call kept and a call lost.
PLANTED = {
    "no-file-sync": ("0 bytes, neither the old content nor the new",
                     "rename dossier/couleurs.ini.part to dossier/couleurs.ini",
                     "write dossier/couleurs.ini.part 0..4096"),
    "no-folder-sync": ("the old content after the save said it succeeded",
                       None,
                       "rename dossier/couleurs.ini.part to dossier/couleurs.ini"),
    "journal-unsynced": ("neither the old content nor the new",
                         "write dossier/couleurs.ini 0..4096",
                         "write dossier/.couleurs.ini.kelvra-journal.part"),
    "journal-folder-unsynced": ("neither the old content nor the new",
                                "write dossier/couleurs.ini 0..4096",
                                "rename dossier/.couleurs.ini.kelvra-journal.part to"),
    "journal-removed-early": ("neither the old content nor the new",
                              "remove dossier/.couleurs.ini.kelvra-journal",
                              "write dossier/couleurs.ini 0..4096"),
}


def check(fault):
    done = subprocess.run([sys.executable, CHECKER, "--driver", DRIVER, "--stand-in", fault],
                          capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


def lost_states(output):
    """Each lost state the checker listed: its lines joined."""
    blocks = []
    for line in output.splitlines():
        if line.startswith("  stand-in"):
            blocks.append([line])
        elif line.startswith("    ") and blocks:
            blocks[-1].append(line)
    return blocks


def shows(block, held, kept, lost):
    kept_line = next((l for l in block if "unsynced calls kept:" in l), "")
    lost_line = next((l for l in block if "unsynced calls lost:" in l), "")
    return held in block[0] and (kept is None or kept in kept_line) and lost in lost_line


class PlantedFaults(unittest.TestCase):
    def test_each_planted_fault_is_reported_with_the_state_that_loses_data(self):
        for fault, (held, kept, lost) in PLANTED.items():
            with self.subTest(fault=fault):
                status, output = check(fault)
                self.assertEqual(status, 1, output)
                self.assertRegex(output.splitlines()[-1], r"^crash states: \d+ explored, [1-9]\d* lost$")
                self.assertTrue(any(shows(block, held, kept, lost) for block in lost_states(output)), output)

    def test_sound_stand_in_saves_lose_nothing(self):
        for way in ("replace", "in-place"):
            with self.subTest(way=way):
                status, output = check(way)
                self.assertEqual(status, 0, output)
                self.assertRegex(output.splitlines()[-1], r"^crash states: [1-9]\d* explored, 0 lost$")


if __name__ == "__main__":
    if DRIVER is None:
        sys.exit(__doc__)
    unittest.main()
