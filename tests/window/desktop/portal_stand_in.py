#!/usr/bin/env python3
"""A stand-in for the desktop portal's settings, for window tests on a private session bus.

Serves org.freedesktop.portal.Settings (Read, ReadOne, ReadAll and the SettingChanged
signal) for the org.freedesktop.appearance namespace under the portal's own bus name.

  portal_stand_in.py color-scheme=1 contrast=0   starting values (unsigned numbers)
  portal_stand_in.py --hold ...                  keeps every ReadAll unanswered until told
  stdin:  set <key> <number>                     changes a value and sends SettingChanged
          answer                                 answers the ReadAll calls held so far, and
                                                 every later one at once
  stdout: ready                                  once the bus name is owned
          changed <key> <number>                 after each change was sent
          asked                                  a ReadAll call is being held
          answered <count>                       the held calls were answered
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAMESPACE = 'org.freedesktop.appearance'
INTERFACE = 'org.freedesktop.portal.Settings'


class Settings(dbus.service.Object):
    def __init__(self, bus, values, hold):
        super().__init__(bus, '/org/freedesktop/portal/desktop')
        self.values = values
        self.holding = hold
        self.held = []

    def _value(self, namespace, key):
        if namespace != NAMESPACE or key not in self.values:
            raise dbus.exceptions.DBusException('Requested setting not found',
                                                name='org.freedesktop.portal.Error.NotFound')
        return dbus.UInt32(self.values[key])

    def _all(self, namespaces):
        wanted = not namespaces or any(NAMESPACE.startswith(n.rstrip('*')) for n in namespaces)
        if not wanted:
            return dbus.Dictionary({}, signature='sa{sv}')
        keys = dbus.Dictionary({k: dbus.UInt32(v) for k, v in self.values.items()}, signature='sv')
        return dbus.Dictionary({NAMESPACE: keys}, signature='sa{sv}')

    # A portal that is slow to answer: the call is answered later, with the values then.
    @dbus.service.method(INTERFACE, in_signature='as', out_signature='a{sa{sv}}', async_callbacks=('reply', 'error'))
    def ReadAll(self, namespaces, reply, error):
        if not self.holding:
            reply(self._all(namespaces))
            return
        self.held.append((namespaces, reply))
        print('asked', flush=True)

    def answer(self):
        self.holding = False
        held, self.held = self.held, []
        for namespaces, reply in held:
            reply(self._all(namespaces))
        return len(held)

    # The first version of the interface wraps the value in one more variant.
    @dbus.service.method(INTERFACE, in_signature='ss', out_signature='v')
    def Read(self, namespace, key):
        return dbus.UInt32(self._value(namespace, key), variant_level=1)

    @dbus.service.method(INTERFACE, in_signature='ss', out_signature='v')
    def ReadOne(self, namespace, key):
        return self._value(namespace, key)

    @dbus.service.signal(INTERFACE, signature='ssv')
    def SettingChanged(self, namespace, key, value):
        pass


def main():
    values = {}
    hold = False
    for arg in sys.argv[1:]:
        if arg == '--hold':
            hold = True
            continue
        key, _, number = arg.partition('=')
        values[key] = int(number)
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus, values, hold)
    name = dbus.service.BusName('org.freedesktop.portal.Desktop', bus, do_not_queue=True)
    print('ready', flush=True)

    def on_line(source, condition):
        line = source.readline()
        if not line:
            loop.quit()
            return False
        parts = line.split()
        if len(parts) == 3 and parts[0] == 'set':
            values[parts[1]] = int(parts[2])
            settings.SettingChanged(NAMESPACE, parts[1], dbus.UInt32(values[parts[1]]))
            print('changed', parts[1], parts[2], flush=True)
        elif parts == ['answer']:
            print('answered', settings.answer(), flush=True)
        return True

    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
    loop.run()
    del name


if __name__ == '__main__':
    main()
