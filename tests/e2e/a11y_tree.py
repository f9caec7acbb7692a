#!/usr/bin/python3
"""Reads the program's accessible tree over AT-SPI as a screen reader does, and checks it.

usage: a11y_tree.py panel|about|press-web|events APP_NAME
       a11y_tree.py zone-announcement START_FILE SECONDS DIAL_NAME APP_NAME
Prints the tree it read; exits 1 with a message on the first rule that does not hold.
"""
import sys
import time

import pyatspi

TITLE = "Vorandel MFC Circular 2 Example"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def actions(acc):
    try:
        a = acc.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def describe(acc):
    state = acc.getState()
    flags = [f for f, s in (("focused", pyatspi.STATE_FOCUSED), ("showing", pyatspi.STATE_SHOWING)) if state.contains(s)]
    parts = ["%s %r" % (acc.getRoleName(), acc.name)]
    if acc.description:
        parts.append("description=%r" % acc.description)
    if actions(acc):
        parts.append("actions=%s" % actions(acc))
    if flags:
        parts.append("[%s]" % ",".join(flags))
    return " ".join(parts)


def dump(acc, depth=0):
    print("  " * depth + describe(acc))
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            dump(child, depth + 1)


def application(name):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    fail("no application %r on the accessibility bus" % name)


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def window_named(app, name):
    for _ in range(50):
        for w in windows(app):
            if w is not None and w.name == name:
                return w
        time.sleep(0.1)
    fail("no window named %r; windows: %s" % (name, [describe(w) for w in windows(app)]))


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def check_panel(app):
    tops = windows(app)
    if len(tops) != 1:
        fail("the application has %d top-level objects, expected the panel alone: %s" % (len(tops), [describe(w) for w in tops]))
    panel = tops[0]
    if panel.getRoleName() != "dialog" or panel.name != TITLE:
        fail("the panel reads as %s" % describe(panel))
    links = [c for c in children(panel) if c.getRoleName() == "link"]
    names = [l.name for l in links]
    if names != ["www.vorandel.example", "support@vorandel.example"]:
        fail("links read as %s" % [describe(l) for l in links])
    for link in links:
        if not actions(link):
            fail("link %r has no action" % link.name)
    dials = [c for c in children(panel) if c.getRoleName() == "dial"]
    if len(dials) != 24:
        fail("%d dials, expected 24" % len(dials))
    for dial in dials:
        if actions(dial):
            fail("%s offers actions it cannot carry out" % describe(dial))
        if " on a scale of " not in dial.description:
            fail("%s does not say its value" % describe(dial))
    unnamed = [c for c in children(panel) if not c.name and c.getRoleName() != "dial"]
    if unnamed:
        fail("unnamed objects: %s" % [describe(c) for c in unnamed])


def check_about(app):
    box = window_named(app, "About " + TITLE)
    if box.getRoleName() != "dialog":
        fail("the About box reads as %s" % describe(box))
    kinds = [(c.getRoleName(), c.name) for c in children(box)]
    expected = [("image", ""), ("label", TITLE + ", Version 1.0"), ("push button", "OK")]
    got = [k for k in kinds if k[0] != "label" or k[1].startswith(TITLE)]
    if got != expected:
        fail("the About box holds %s" % kinds)
    notice = [k for k in kinds if k[0] == "label" and "\u00a9" in k[1]]
    if not notice:
        fail("no copyright notice among %s" % kinds)
    ok = [c for c in children(box) if c.getRoleName() == "push button"][0]
    if not ok.getState().contains(pyatspi.STATE_FOCUSED):
        fail("the focus is not on OK: %s" % [describe(c) for c in children(box)])
    if "Press" not in actions(ok) and "press" not in [a.lower() for a in actions(ok)]:
        fail("OK cannot be pressed: %s" % describe(ok))


def press_web(app):
    panel = windows(app)[0]
    link = [c for c in children(panel) if c.getRoleName() == "link" and c.name == "www.vorandel.example"][0]
    link.queryAction().doAction(0)


def focused_dial(app):
    panel = windows(app)[0]
    dials = [c for c in children(panel) if c.getRoleName() == "dial" and c.getState().contains(pyatspi.STATE_FOCUSED)]
    if len(dials) != 1:
        fail("%d focused dials, expected one" % len(dials))
    return dials[0]


def count_events(app, seconds=10.0):
    """A gauge keeps the focus for `seconds` while its needle moves: no event comes per tick (a
    meter is read on demand), and its value can be read at any time and follows the needle."""
    from gi.repository import GLib
    counts = {}

    def on_event(event):
        try:
            if event.host_application.name != app.name:
                return
        except Exception:
            return
        key = "%s %s" % (event.type, event.source.name if event.source else "")
        counts[key] = counts.get(key, 0) + 1

    dial = focused_dial(app)
    first = dial.description
    pyatspi.Registry.registerEventListener(on_event, "object", "focus", "object:property-change:accessible-value",
                                           "object:property-change:accessible-description", "object:value-changed")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    last = dial.description
    total = sum(counts.values())
    for key, n in sorted(counts.items()):
        print("%5d %s" % (n, key))
    print("%d events in %.1f s while %r was focused; its value read %r, then %r" % (total, seconds, dial.name, first, last))
    values = [k for k in counts if "value" in k or "description" in k]
    if values:
        fail("value events were sent: %s" % values)
    if total >= seconds:
        fail("%d events in %.1f s: the gauge reports its ticks" % (total, seconds))
    if " on a scale of " not in last or first == last:
        fail("the focused gauge's value cannot be read as it moves: %r, then %r" % (first, last))


def dials_in(acc):
    found = [acc] if acc.getRoleName() == "dial" else []
    for child in children(acc):
        if child is not None:
            found += dials_in(child)
    return found


def zone_announcement(app, start_file, seconds, dial_name):
    """The gauge is a read-only dial named dial_name in the tree, whose description says its value.
    While its needle is sent into the warning zone and dithers on its edge, it tells of the entry
    once: one change of its description, which then says the zone; no value moves send anything."""
    from gi.repository import GLib
    dump(app)
    dials = []
    for _ in range(50):
        dials = dials_in(app)
        if dials:
            break
        time.sleep(0.1)
    if len(dials) != 1:
        fail("%d dials in the tree, expected one" % len(dials))
    dial = dials[0]
    if dial.name != dial_name or " on a scale of " not in dial.description:
        fail("the gauge reads as %s" % describe(dial))
    if not dial.getState().contains(pyatspi.STATE_READ_ONLY) or actions(dial):
        fail("the gauge is not a read-only dial: %s" % describe(dial))
    heard = []
    values = []
    others = []

    def on_event(event):
        try:
            if event.host_application.name != app.name:
                return
            source = event.source
            if source is None or source.getRoleName() != "dial":
                others.append(event.type)
            elif event.type.startswith("object:property-change:accessible-description"):
                heard.append(source.description)
            else:
                values.append(event.type)
        except Exception as e:  # an object gone while read is no announcement of ours
            others.append("%s (%s)" % (event.type, e))

    pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-description",
                                           "object:property-change:accessible-value", "object:value-changed")
    # The program steps its needle once it sees this file: the listener is registered by then.
    GLib.timeout_add(500, lambda: open(start_file, "w").close() or False)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    print("heard %d description changes of the dial: %r" % (len(heard), heard))
    if others:
        print("other events: %r" % others)
    if values:
        fail("the dial sent value events as its needle moved: %r" % values)
    if len(heard) != 1:
        fail("the entry into the warning zone was told %d times, expected once" % len(heard))
    if "warning zone" not in heard[0]:
        fail("the description told does not say the zone: %r" % heard[0])


def main():
    what, name = sys.argv[1], sys.argv[-1]
    app = application(name)
    if what == "dump":
        dump(app)
    elif what == "panel":
        dump(app)
        check_panel(app)
    elif what == "about":
        dump(window_named(app, "About " + TITLE))
        check_about(app)
    elif what == "press-web":
        press_web(app)
    elif what == "events":
        count_events(app)
    elif what == "zone-announcement":
        zone_announcement(app, sys.argv[2], float(sys.argv[3]), sys.argv[4])
    print("ok: " + what)


if __name__ == "__main__":
    main()
