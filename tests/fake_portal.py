#!/usr/bin/python3
"""A desktop portal for tests: owns org.freedesktop.portal.Desktop on the
session bus and answers the Screenshot interface's PickColor as told.

    fake_portal.py [--version N] color R G B   answers that colour (0 to 1)
    fake_portal.py [--version N] cancel        answers "cancelled by the user" (1)
    fake_portal.py [--version N] end           answers "ended otherwise" (2)
    fake_portal.py [--version N] nocolor       answers success without a colour
    fake_portal.py [--version N] vanish        leaves the bus without answering

It answers on the request's path before PickColor returns, as a fast portal
may: a caller that listens only once it has the handle misses the answer. It
prints "ready" once it owns its name, then "PickColor PARENT TOKEN" for each
call, and ends when its standard input closes.
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SCREENSHOT = "org.freedesktop.portal.Screenshot"
REQUEST = "org.freedesktop.portal.Request"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Screenshot(dbus.service.Object):
    def __init__(self, bus, version, answer, loop):
        super().__init__(bus, PORTAL_PATH)
        self.bus, self.version, self.answer, self.loop = bus, version, answer, loop
        self.requests = []

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SCREENSHOT and name == "version":
            return dbus.UInt32(self.version)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(SCREENSHOT, in_signature="sa{sv}", out_signature="o", sender_keyword="sender")
    def PickColor(self, parent_window, options, sender):
        token = str(options.get("handle_token", "t"))
        path = "%s/request/%s/%s" % (PORTAL_PATH, sender[1:].replace(".", "_"), token)
        print("PickColor %s %s" % (parent_window or "-", token), flush=True)
        kind = self.answer[0]
        if kind == "vanish":
            GLib.idle_add(self.loop.quit)
            return dbus.ObjectPath(path)
        request = Request(self.bus, path)
        self.requests.append(request)
        if kind == "color":
            rgb = dbus.Struct([dbus.Double(float(v)) for v in self.answer[1:4]], signature="ddd")
            request.Response(dbus.UInt32(0), dbus.Dictionary({"color": rgb}, signature="sv"))
        elif kind == "nocolor":
            request.Response(dbus.UInt32(0), dbus.Dictionary({}, signature="sv"))
        else:
            request.Response(dbus.UInt32(1 if kind == "cancel" else 2), dbus.Dictionary({}, signature="sv"))
        return dbus.ObjectPath(path)


def main():
    args = sys.argv[1:]
    version = 2
    if args[:1] == ["--version"]:
        version, args = int(args[1]), args[2:]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    portal = Screenshot(bus, version, args, loop)
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit() or False)
    print("ready", flush=True)
    loop.run()
    del name, portal


if __name__ == "__main__":
    main()
