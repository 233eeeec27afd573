# SPDX-License-Identifier: GPL-3.0-or-later
"""A drag source speaking the X drag-and-drop protocol (XDND, version 5), as a
file manager does: it offers text/uri-list to a top-level window, moves over
a few points around one place of it, and drops there or leaves, answering the
window's requests for the data. python3-xlib (a Debian package) is its only
need."""

import select
import time

from Xlib import X, display
from Xlib.protocol import event

VERSION = 5


class Refused(Exception):
    pass


class DragSource:
    def __init__(self, display_name):
        self.display = display.Display(display_name)
        self.root = self.display.screen().root
        # The source's own window: it owns the selection and receives the replies.
        self.window = self.root.create_window(
            0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask
        )
        self.atoms = {
            name: self.display.intern_atom(name)
            for name in (
                "XdndAware", "XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus",
                "XdndDrop", "XdndFinished", "XdndLeave", "XdndActionCopy", "text/uri-list",
            )
        }

    def close(self):
        self.window.destroy()
        self.display.close()

    def drag(self, target_id, x, y, uris, drop=True, timeout=10.0, moves=6):
        """Offers uris to the window target_id and moves over the screen points
        (x, y), (x + 1, y), ... as a pointer would. Returns whether the target
        accepted the drag at the last of them; with drop, drops it when
        accepted and returns once the target has taken the data and finished."""
        target = self.display.create_resource_object("window", target_id)
        aware = target.get_full_property(self.atoms["XdndAware"], X.AnyPropertyType)
        if aware is None:
            raise Refused(f"window {target_id:#x} takes no drops (no XdndAware)")
        data = "".join(uri + "\r\n" for uri in uris).encode()
        # Real sources give the times of their pointer events; the target asks
        # for the data with them.
        now = self._server_time()
        self.window.set_selection_owner(self.atoms["XdndSelection"], now)
        uri_list = self.atoms["text/uri-list"]
        self._send(target, "XdndEnter", [self.window.id, VERSION << 24, uri_list, 0, 0])
        accepted = False
        for step in range(moves):
            self._send(target, "XdndPosition", [
                self.window.id, 0, ((x + step) << 16) | y, now + step,
                self.atoms["XdndActionCopy"],
            ])
            status = self._wait(lambda e: self._is(e, "XdndStatus"), timeout, data)
            accepted = bool(status.data[1][1] & 1)
        if not (drop and accepted):
            self._send(target, "XdndLeave", [self.window.id, 0, 0, 0, 0])
            self.display.flush()
            return accepted
        self._send(target, "XdndDrop", [self.window.id, 0, now + moves, 0, 0])
        self._wait(lambda e: self._is(e, "XdndFinished"), timeout, data)
        return True

    def _server_time(self):
        """The server's time now: the time of a property change on our window."""
        self.window.change_property(self.atoms["XdndAware"], self.atoms["XdndAware"], 8, b"")
        self.display.flush()
        e = self._wait(lambda e: e.type == X.PropertyNotify, 5.0, b"")
        return e.time

    def _is(self, e, name):
        return e.type == X.ClientMessage and e.client_type == self.atoms[name]

    def _send(self, target, name, values):
        message = event.ClientMessage(
            window=target, client_type=self.atoms[name], data=(32, values)
        )
        target.send_event(message, event_mask=0)
        self.display.flush()

    def _wait(self, wanted, timeout, data):
        """Handles events until one is wanted; answers requests for the data."""
        deadline = time.monotonic() + timeout
        while True:
            while self.display.pending_events():
                e = self.display.next_event()
                if e.type == X.SelectionRequest:
                    self._answer(e, data)
                elif wanted(e):
                    return e
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("the drop target did not answer")
            select.select([self.display.fileno()], [], [], min(remaining, 0.1))

    def _answer(self, request, data):
        prop = request.property or request.target
        if request.target == self.atoms["text/uri-list"]:
            request.requestor.change_property(prop, request.target, 8, data)
        else:
            prop = X.NONE
        notify = event.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=prop,
        )
        request.requestor.send_event(notify, event_mask=0)
        self.display.flush()
