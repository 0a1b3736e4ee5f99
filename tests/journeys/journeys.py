#!/usr/bin/env python3
"""Whole journeys through the real kelvo program, with real X input, against the demo box.

    journeys.py --kelvo PATH --demobox PATH --out DIR JOURNEY

Run inside tools/netns-run and xvfb-run (CMakeLists.txt does). Screenshots of the main steps go
to DIR/<journey>/; on failure the demo box's log and the program's output stay there too."""

import argparse
import datetime
import os
import shutil
import subprocess
import sys
import time
import traceback
import urllib.request

from kelvo_journey import (DemoBox, JourneyError, Kelvo, click_at, key, region_bytes, region_stats,
                           screenshot, type_text, wait_for, xdo)

VIEW_PLAYER, VIEW_SETTING, VIEW_SCHEDULE, VIEW_EDIT, VIEW_GUIDE, VIEW_GRID = range(6)
ID_SAVE_SETTINGS = 49426
ID_MODE_CHANNEL, ID_MODE_SCHEDULE, ID_MODE_SETTING = 49152, 49153, 49154
ID_MUTE = 49202
ID_CHANNEL_TV, ID_CHANNEL_RADIO = 49168, 49169
ID_MINI_PLAYER, ID_NORMAL_PLAYER = 49205, 49206
ID_TRACKS = 49460


class Run:
    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.dir = os.path.join(args.out, name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.work = os.path.join(self.dir, "work")
        os.makedirs(self.work)
        self.step = 0
        self.box = None
        self.app = None

    def shot(self, label):
        self.step += 1
        return screenshot(os.path.join(self.dir, f"{self.step:02d}-{label}.png"))

    def start_box(self, *extra, port=0):
        self.box = DemoBox(self.args.demobox, self.work, extra, port)
        return self.box

    def start_app(self, *extra):
        self.app = Kelvo(self.args.kelvo, self.work, extra)
        self.app.start()
        return self.app

    def configure(self, extra="", player=""):
        """A settings store that already points at the demo box; `extra` adds lines to its [STB],
        `player` lines of a [Player] section."""
        os.makedirs(os.path.join(self.work, "config", "Dravik"), exist_ok=True)
        path = os.path.join(self.work, "config", "Dravik", "Kelvo+.conf")
        with open(path, "w") as f:
            f.write(f"[STB]\nSTB%20IP%20Address=127.0.0.1\nSTB%20Port={self.box.port}\n{extra}")
            if player:
                f.write(f"[Player]\n{player}")
        os.chmod(path, 0o600)

    def state(self):
        return self.app.state()

    def wait_state(self, what, timeout=15, **expected):
        def matches():
            s = self.state()
            return all(s.get(k) == str(v) for k, v in expected.items())
        try:
            wait_for(matches, timeout, what)
        except JourneyError:
            raise JourneyError(f"{what}: expected {expected}, state {self.state()}")

    def command(self, command_id, double=False):
        answer = self.app.ask(f"command {command_id}")
        if not answer:
            raise JourneyError(f"no shown control for command {command_id}")
        x, y, w, h, _ = (int(v) for v in answer.split())
        click_at(x + w // 2, y + h // 2, double)

    def finish(self, ok):
        if self.app:
            self.app.kill()
        if self.box:
            self.box.stop()
        if ok:
            shutil.rmtree(self.work, ignore_errors=True)
        elif self.box and os.path.exists(self.box.log):
            shutil.copy(self.box.log, os.path.join(self.dir, "box.log"))


def play_first_service(run):
    app = run.app
    wait_for(lambda: int(app.ask("count ChannelList") or 0) > 0, 20, "the channel list to fill")
    x, y, w, h = app.row("ChannelList", 0)
    click_at(x + w // 3, y + h // 2, double=True)
    run.wait_state("the first service streams", 20, playing=1)


def play_first_tv_service(run):
    play_first_service(run)
    run.wait_state("the player view shows", 5, view=VIEW_PLAYER)
    key_of_row = int(run.app.ask("servicekey 0"))
    if int(run.state()["streaming"]) != key_of_row:
        raise JourneyError(f"streaming {run.state()['streaming']}, double-clicked {key_of_row}")


def picture_moves(run, label):
    x, y, w, h = run.app.geometry("playerView")
    region = (x + w // 4, y + h // 4, w // 2, h // 2)
    first = run.shot(label)
    time.sleep(1.0)
    second = run.shot(label + "-later")
    mean, spread = region_stats(first, *region)
    if spread < 3:
        raise JourneyError(f"the picture is uniform (mean {mean:.0f}, spread {spread:.1f})")
    if region_bytes(first, *region) == region_bytes(second, *region):
        raise JourneyError("the picture does not change over time")


def journey_first_run(run):
    # The box's web port is not on the form: a found box is reached on the default port.
    run.start_box(port=8080)
    app = run.start_app()
    run.wait_state("the setting mode on a first run", 10, view=VIEW_SETTING, uiMode=2)
    if run.box.requests():
        raise JourneyError("a first run sent requests to a box: " + repr(run.box.requests()))
    wait_for(lambda: "127.0.0.1" in (app.ask("rowtext ctl1011 0") or ""), 30, "the demo box in the nearby list")
    run.shot("found")
    x, y, w, h = app.row("ctl1011", 0)
    click_at(x + w // 2, y + h // 2)
    run.shot("picked")
    run.command(ID_SAVE_SETTINGS)
    time.sleep(0.5)
    run.shot("saved")
    key("Return")  # the "Setting saved" message box
    run.command(ID_MODE_CHANNEL)
    run.wait_state("services loaded after saving", 20, uiMode=0, busy=0)
    wait_for(lambda: int(app.ask("count ChannelList") or 0) > 0, 20, "the channel list")
    if not run.box.requests("svc_list"):
        raise JourneyError("no svc_list request reached the demo box")
    run.shot("channels")


def journey_play_and_step(run):
    run.start_box("--no-upnp")
    run.configure()
    app = run.start_app()
    play_first_tv_service(run)
    picture_moves(run, "playing")
    starts_before = len(run.box.requests("start_streaming"))
    for _ in range(3):
        key("Right")
        time.sleep(0.2)
    wait_for(lambda: len(run.box.requests("start_streaming")) > starts_before, 10, "a new stream after stepping")
    time.sleep(2.0)
    starts = len(run.box.requests("start_streaming")) - starts_before
    if starts != 1:
        raise JourneyError(f"three steps started {starts} streams")
    run.wait_state("the stepped service plays", 20, playing=1)
    picture_moves(run, "stepped")
    volume = int(run.state()["volume"])
    key("Down", "Down")
    run.wait_state("volume down", 5, volume=max(0, volume - 2))
    key("Up")
    run.wait_state("volume up", 5, volume=max(0, volume - 1))
    run.command(ID_MUTE)
    run.wait_state("muted", 5, mute=1)
    run.shot("muted")
    run.command(ID_MUTE)
    run.wait_state("unmuted", 5, mute=0)


def journey_full_screen_and_mini(run):
    run.start_box("--no-upnp")
    run.configure()
    app = run.start_app()
    play_first_tv_service(run)
    key("Return")
    run.wait_state("full screen after Enter", 10, fullScreen=1)
    time.sleep(0.5)
    x, y, w, h = app.geometry("playerView")
    click_at(x + w // 2, y + h // 2, double=True)
    run.wait_state("paused by a double-click", 5, playing=0)
    run.shot("paused")
    click_at(x + w // 2, y + h // 2 + 5, double=True)
    run.wait_state("playing again after a double-click", 5, playing=1)
    picture_moves(run, "resumed-fullscreen")
    # The control bar comes back when the cursor reaches the bottom edge.
    xdo("mousemove", "--sync", str(x + w // 2), str(y + h - 3))
    wait_for(lambda: app.geometry("controlBar") is not None, 5, "the control bar at the bottom edge")
    shot = run.shot("fullscreen-controlbar")
    bx, by, bw, bh = app.geometry("controlBar")
    mean, spread = region_stats(shot, bx, by, bw, bh)
    if spread < 2:
        raise JourneyError("the control bar's pixels are not in the screen grab")
    key("Escape")
    run.wait_state("normal after Escape", 10, fullScreen=0)
    run.command(ID_MINI_PLAYER)
    run.wait_state("mini player", 10, displayMode=1)
    run.shot("mini")
    run.command(ID_NORMAL_PLAYER)
    run.wait_state("normal player", 10, displayMode=0)
    run.shot("normal")


def journey_restart_keeps_state(run):
    run.start_box("--no-upnp")
    run.configure()
    app = run.start_app()
    play_first_tv_service(run)
    key("Down", "Down", "Down")
    run.command(ID_MUTE)
    run.wait_state("muted", 5, mute=1)
    before = run.state()
    wid = app.window_id()
    xdo("windowmove", "--sync", wid, "40", "30")
    time.sleep(0.3)
    geometry_before = app.geometry("mainCaption")
    stops_before = len(run.box.requests("stop_streaming"))
    app.close()
    stops = len(run.box.requests("stop_streaming")) - stops_before
    if stops != 1:
        raise JourneyError(f"closing while playing sent {stops} stop_streaming requests")
    app = run.start_app()
    after = run.state()
    for k in ("volume", "mute", "mediaType"):
        if after[k] != before[k]:
            raise JourneyError(f"{k} came back as {after[k]}, was {before[k]}")
    if app.geometry("mainCaption")[:3] != geometry_before[:3]:
        raise JourneyError(f"window came back at {app.geometry('mainCaption')}, was {geometry_before}")
    run.shot("restarted")


def expect_message(run, caption, text, timeout=40):
    """Waits for a message box, checks its words and closes it with its OK button."""
    wait_for(lambda: run.app.ask("message") is not None, timeout, f"the message {text!r}")
    shown = run.app.ask("message")
    run.shot("message")
    if shown != f"{caption}|{text}":
        raise JourneyError(f"message {shown!r}, expected {caption}|{text}")
    click_button(run, "OK")
    wait_for(lambda: run.app.ask("message") is None, 5, "the message to close")


def journey_box_goes_away(run):
    box = run.start_box("--no-upnp")
    port = box.port
    run.configure()
    app = run.start_app()
    wait_for(lambda: int(app.ask("count ChannelList") or 0) > 0, 20, "the channel list")

    # The box is switched off: the first thing asked of it says so, the caption says the rest,
    # and nothing hangs.
    box.stop()
    started = time.monotonic()
    x, y, w, h = app.row("ChannelList", 0)
    click_at(x + w // 3, y + h // 2, double=True)
    expect_message(run, "Start Streaming Failure", "Unknown error")
    wait_for(lambda: caption_offline(app), 10, "the caption's offline state")
    # A failed reload empties the database, so it comes after the start.
    app.click("channelRefresh")
    if answers_for(run, 3):
        raise JourneyError("a second message box while the box was away")
    run.wait_state("not busy after the refresh", 10, busy=0)
    if time.monotonic() - started > 60:
        raise JourneyError("a box that is off held the program longer than its time limits")

    # Back, but its channel list hangs: a reload gives up after its time limit and the user's
    # refresh says so (a click while the program's own reload waits is not taken: click again).
    box = run.start_box("--no-upnp", "--fault", "svc_list=hang", port=port)
    started = time.monotonic()
    deadline = started + 90
    while run.app.ask("message") is None:
        if time.monotonic() > deadline:
            raise JourneyError("no message for a refresh of a box whose channel list hangs")
        if run.state().get("busy") == "0":
            app.click("channelRefresh")
        wait_for(lambda: run.app.ask("message") is not None or run.state().get("busy") == "0", 12,
                 "the refresh to end")
        time.sleep(0.3)
    expect_message(run, "Service Update Failure", "Service update failed")
    if time.monotonic() - started > 75:
        raise JourneyError("a hanging reply held the program longer than its time limit")
    run.wait_state("not busy after the hang", 10, busy=0)

    # Healthy again: everything works as before.
    box.fault("clear=1")
    run.wait_state("the window free", 15, busy=0)
    app.click("channelRefresh")
    run.wait_state("recovered", 20, busy=0)
    wait_for(lambda: int(app.ask("count ChannelList") or 0) > 0, 20, "the channel list after recovery")
    play_first_tv_service(run)
    run.shot("recovered")


def caption_offline(app):
    answer = app.ask("widget linkState")
    return bool(answer) and answer.split()[-1] == "1"


def cpu_seconds(pid):
    """User and system time of a process so far, from /proc (all its threads)."""
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def utc_seconds(iso):
    return datetime.datetime.fromisoformat(iso.replace("Z", "+00:00")).timestamp()


def answers_for(run, seconds):
    """Messages that came within `seconds`, each closed with OK; how many."""
    count = 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if run.app.ask("message") is not None:
            count += 1
            run.shot("message-while-away")
            click_button(run, "OK")
            wait_for(lambda: run.app.ask("message") is None, 5, "the message to close")
        time.sleep(0.1)
    return count


def journey_box_life(run):
    box = run.start_box("--no-upnp", "--power-key-standby")
    run.configure("MacAddress=02:4B:56:00:00:01\nStandbyOnExit=1\n")
    app = run.start_app()
    play_first_tv_service(run)
    service = run.state()["streaming"]

    # A stream that plays is left alone.
    starts = len(box.requests("start_streaming"))
    time.sleep(2 * 4 + 2)
    if len(box.requests("start_streaming")) != starts:
        raise JourneyError("a stream that plays was asked for again: " + str(box.requests("start_streaming")))

    # Someone else stops the box's stream (its own remote, another client): the box still
    # answers, the data stops, and the program asks for the stream again after a few seconds.
    urllib.request.urlopen(f"http://127.0.0.1:{box.port}/qnql?cmd=stop_streaming", timeout=5).read()
    stopped_at = time.monotonic()
    wait_for(lambda: len(box.requests("start_streaming")) > starts, 20, "the stalled stream to be asked for again")
    print(f"the stalled stream was asked for again {time.monotonic() - stopped_at:.1f} s after its data stopped")
    wait_for(lambda: "phase=2" in (app.ask("desktop") or "").split(), 10, "pictures after the restart")
    picture_moves(run, "restarted")
    if run.app.ask("message") is not None or run.state()["streaming"] != service:
        raise JourneyError(f"after the restart: message {run.app.ask('message')}, state {run.state()}")

    # The box goes to standby while a channel plays: its stream stops, the caption says so.
    box.power("off")
    off_at = time.monotonic()
    wait_for(lambda: caption_offline(app), 20, "the caption's offline state")
    print(f"offline shown {time.monotonic() - off_at:.1f} s after the box went to standby")
    run.shot("offline")
    if run.app.ask("message") is not None:
        raise JourneyError("the lost stream brought a message box: " + run.app.ask("message"))

    # Asked for things while it is away: the first says why nothing came, the rest only the caption.
    messages = 0
    for _ in range(3):
        wait_for(lambda: run.state().get("busy") == "0", 20, "the window to be free")
        app.click("channelRefresh")
        messages += answers_for(run, 3)
    if messages != 1:
        raise JourneyError(f"{messages} message boxes for three refreshes while the box was away")

    # Nothing to do but wait: the program stays quiet.
    away = float(os.environ.get("KELVO_OFFLINE_SECONDS", "20"))
    pid = app.proc.pid
    cpu_before, wall_before = cpu_seconds(pid), time.monotonic()
    time.sleep(away)
    cpu, wall = cpu_seconds(pid) - cpu_before, time.monotonic() - wall_before
    share = 100 * cpu / wall
    print(f"offline {wall:.1f} s: {cpu:.2f} s of processor time, {share:.2f} % of a core")
    if share >= 1.0:
        raise JourneyError(f"the program used {share:.2f} % of a core while the box was away")
    if not caption_offline(app):
        raise JourneyError("the caption forgot that the box is away")

    # Back on: the channel plays again soon after the box first answers.
    box.power("on")
    def playing_again():
        s = run.state()
        # Phase 2: the player shows the stream's pictures, not only asked for them.
        pictures = "phase=2" in (app.ask("desktop") or "").split()
        return s.get("streaming") == service and s.get("playing") == "1" and pictures
    wait_for(playing_again, 60, "the channel to play again")
    played = time.time()
    log = open(box.log).read().splitlines()
    on_line = max(i for i, l in enumerate(log) if " # power on" in l)
    answered = next(utc_seconds(l.split(" ", 1)[0]) for l in log[on_line + 1:] if " /qnql" in l)
    print(f"the channel played again {played - answered:.1f} s after the box first answered")
    if played - answered > 5:
        raise JourneyError(f"the channel took {played - answered:.1f} s after the box answered")
    if caption_offline(app):
        raise JourneyError("the caption still says the box is away")
    picture_moves(run, "back")

    # Closing puts the box to standby with the remote's power key.
    app.close()
    wait_for(lambda: box.power() == "off", 10, "the box to go to standby at exit")
    if not any(text.startswith("rcu key=10 ") for _, text in box.notes()):
        raise JourneyError(f"no power key at exit: {box.notes()}")

    # Asleep at the start: the program wakes it, and finds its channels.
    app = run.start_app()
    wait_for(lambda: box.power() == "on", 20, "the box to be woken at the start")
    wakes = [text for _, text in box.notes() if text.startswith("wake packet")]
    expected = "wake packet from 127.0.0.1 to 127.0.0.1:9, 102 bytes, for this box"
    if wakes != [expected]:
        raise JourneyError(f"wake packets {wakes}, expected [{expected!r}]")
    wait_for(lambda: int(app.ask("count ChannelList") or 0) > 0, 30, "the channel list after waking")
    run.shot("woken")

    # And when asked to.
    box.power("off")
    key("ctrl+shift+w")
    wait_for(lambda: box.power() == "on", 10, "the box to be woken by the command")
    if len([t for _, t in box.notes() if t == expected]) != 2:
        raise JourneyError(f"the command sent no wake packet: {box.notes()}")


def click_button(run, text, timeout=5):
    """A push button by its text, as in a message box."""
    wait_for(lambda: run.app.ask("button " + text) is not None, timeout, f"the button {text}")
    x, y, w, h, _ = (int(v) for v in run.app.ask("button " + text).split())
    click_at(x + w // 2, y + h // 2)


def schedule_rows(run):
    rows = []
    for i in range(int(run.app.ask("count ScheduleList") or 0)):
        answer = run.app.ask(f"schedulerow {i}")
        if answer:
            rows.append(dict(kv.split("=") for kv in answer.split()))
    return rows


def play_then_record(run, press_icon, alarms_before, schedules_before):
    """Two presses on an event's state icon: a play timer, then a recording, each the box's answer."""
    press_icon()
    wait_for(lambda: len(run.box.requests("set_alarm")) == alarms_before + 1, 10, "the play timer")
    run.wait_state("the play timer in the database", 10, schedules=schedules_before + 1, busy=0)
    press_icon()
    wait_for(lambda: len(run.box.requests("set_alarm")) == alarms_before + 2, 10, "the recording timer")
    run.wait_state("the box answered", 10, busy=0)


def find_future_guide_row(app):
    """A guide row whose event starts at least ten minutes from now: (row, event id, start, end)."""
    wait_for(lambda: int(app.ask("count GuideList") or 0) > 0, 15, "the guide's events")
    future = None
    for attempt in range(12):
        if attempt == 6:
            # Late in the evening today's page may hold nothing far enough ahead: the next day's.
            app.click("GuideNextDay")
            time.sleep(0.3)
            wait_for(lambda: int(app.ask("count GuideList") or 0) > 0, 15, "the next day's events")
        for i in range(int(app.ask("count GuideList"))):
            answer = app.ask(f"guiderow {i}")
            if not answer:
                continue
            event_id, start, end = (int(v) for v in answer.split())
            if start > time.time() + 600 and app.ask(f"row GuideList {i}"):
                future = (i, event_id, start, end)
                break
        if future:
            break
        # The running event is made visible at the bottom: the future ones are further down.
        gx, gy, gw, gh = app.geometry("GuideList")
        xdo("mousemove", "--sync", str(gx + gw // 2), str(gy + gh // 2))
        xdo("click", "--repeat", "3", "--delay", "50", "5")
        time.sleep(0.3)
    if future is None:
        raise JourneyError("no future event shown in the guide")
    return future


def journey_guide_and_schedule(run):
    box = run.start_box("--no-upnp")
    run.configure()
    app = run.start_app()
    play_first_tv_service(run)
    schedules_before = int(run.state()["schedules"])
    alarms_before = len(box.requests("set_alarm"))
    app.click("PlayerGuideButton")
    run.wait_state("the guide of the playing service", 15, view=VIEW_GUIDE, busy=0)
    future = find_future_guide_row(app)
    row, event_id, start, end = future
    run.shot("guide")

    def press_icon():
        x, y, w, h = (int(v) for v in app.ask(f"guidepart {row} 30").split())
        click_at(x + w // 2, y + h // 2)

    play_then_record(run, press_icon, alarms_before, schedules_before)
    run.shot("guide-recording")

    run.command(ID_MODE_SCHEDULE)
    run.wait_state("My Schedule", 15, uiMode=1, busy=0)

    def find_row():
        for i, r in enumerate(schedule_rows(run)):
            if r["new"] == "0" and int(r["eventId"]) == event_id:
                return i, r
        return None, None

    wait_for(lambda: find_row()[0] is not None, 10, "the new timer in My Schedule")
    index, entry = find_row()
    if entry["type"] != "1":
        raise JourneyError(f"the timer is not a recording: {entry}")
    x, y, w, h = app.row("ScheduleList", index)
    click_at(x + w // 2, y + h // 2)
    run.wait_state("the edit form", 10, view=VIEW_EDIT)
    run.shot("edit")
    app.click("durationHours")
    key("Up")
    time.sleep(0.2)
    run.command(1064)  # Save
    wait_for(lambda: len(box.requests("set_alarm")) == alarms_before + 3, 10, "the changed timer")
    run.wait_state("the box answered", 10, busy=0)
    wait_for(lambda: find_row()[0] is not None, 10, "the changed timer in My Schedule")
    index, changed = find_row()
    if int(changed["end"]) - int(changed["start"]) != (int(entry["end"]) - int(entry["start"])) + 3600:
        raise JourneyError(f"duration not one hour longer: {entry} -> {changed}")
    run.shot("changed")
    x, y, w, h = app.row("ScheduleList", index)
    click_at(x + w // 2, y + h // 2)
    run.wait_state("the edit form again", 10, view=VIEW_EDIT)
    run.command(1062)  # Delete
    click_button(run, "Yes")
    run.wait_state("the timer deleted", 15, schedules=schedules_before, busy=0)
    run.shot("deleted")


def start_accessibility_bus(run):
    """The accessibility bus of a private session (the test runs inside dbus-run-session): the
    bus launcher with its registry, as a desktop session would start them."""
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise JourneyError("no private session bus: run inside dbus-run-session")
    out = open(os.path.join(run.work, "atspi.out"), "w")
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=out, stderr=subprocess.STDOUT)
    def bus_up():
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
        return r.returncode == 0
    wait_for(bus_up, 15, "the accessibility bus")
    return launcher


def reader_tree(app_name_part, limit=3000):
    """(role, name, states) of every showing object of the program, as a screen reader sees them."""
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    program = None
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and app_name_part in (child.name or "").lower():
            program = child
    if program is None:
        return None, []
    found = []
    stack = [program]
    while stack and len(found) < limit:
        node = stack.pop()
        try:
            states = node.getState()
            found.append((node.getRoleName(), node.name or "", states, node))
            if node is not program and not states.contains(pyatspi.STATE_SHOWING):
                continue
            # A list's rows are read on demand, as a reader does; walking them all is not reading.
            if node.getRole() == pyatspi.ROLE_LIST:
                continue
            for i in range(min(node.childCount, 200)):
                stack.append(node.getChildAtIndex(i))
        except Exception:
            continue
    return program, found


def journey_screen_reader(run):
    import pyatspi
    launcher = start_accessibility_bus(run)
    try:
        run.start_box("--no-upnp", "--no-ffmpeg")
        run.configure()
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        app = run.start_app()
        wait_for(lambda: int(app.ask("count ChannelList") or 0) > 2, 20, "the channel list")

        def names(role_names):
            _, tree = reader_tree("kelvo")
            return {(role, name) for role, name, states, _ in tree
                    if role in role_names and states.contains(pyatspi.STATE_SHOWING)}
        program, _ = reader_tree("kelvo")
        if program is None:
            raise JourneyError("the program is not on the accessibility bus")
        expected_channel = {("push button", "Full screen"), ("push button", "Close"),
                            ("list", "Channels"), ("text", "Search channels"), ("slider", "Volume"),
                            ("push button", "Refresh"), ("radio button", "TV"), ("check box", "Mute")}
        seen = set()
        def channel_page_named():
            seen.clear()
            seen.update(names({"push button", "list", "text", "slider", "combo box", "check box", "radio button"}))
            return expected_channel <= seen
        try:
            wait_for(channel_page_named, 20, "the channel page's controls by name")
        except JourneyError:
            raise JourneyError(f"missing {sorted(expected_channel - seen)}; the reader saw {sorted(seen)}")
        run.shot("channel")

        # Arrow keys in the list: the focused row reads as number, name and what is on air.
        x, y, w, h = app.row("ChannelList", 0)
        click_at(x + w // 3, y + h // 2)
        key("Down")
        key("Down")
        expected_row = app.ask("rowtext ChannelList 2") or ""
        def focused_row():
            _, tree = reader_tree("kelvo")
            for role, name, states, node in tree:
                if role == "list" and name == "Channels":
                    for i in range(node.childCount):
                        row = node.getChildAtIndex(i)
                        if row is not None and row.getState().contains(pyatspi.STATE_SELECTED):
                            return row.name
            return None
        wait_for(lambda: focused_row() is not None and expected_row in focused_row(), 10,
                 "the reader on the third row")
        row_text = focused_row()
        if not row_text[:4].isdigit() or "," not in row_text:
            raise JourneyError(f"the focused row reads {row_text!r}")
        print("reader on the channel list:", row_text)

        # The setting page: every field named after its label.
        run.command(ID_MODE_SETTING)
        run.wait_state("the setting page", 10, view=VIEW_SETTING)
        expected_setting = {("list", "Nearby Set-top-boxes (STB) List"),
                            ("password text", "Parental Password of your STB (to view Locked channels)"),
                            ("text", "Web server username"), ("panel", "IP address (Enter manually)")}
        def setting_page_named():
            seen.clear()
            seen.update(names({"list", "text", "password text", "panel", "grouping", "combo box"}))
            return all(any(n == name for _, n in seen) for _, name in expected_setting)
        try:
            wait_for(setting_page_named, 20, "the setting page's fields by name")
        except JourneyError:
            raise JourneyError(f"the reader saw {sorted(seen)}")
        run.shot("setting")
    finally:
        launcher.terminate()
        launcher.wait(10)


def grid_cells(app):
    """The cells of the grid's rows on screen: (row, cell, event id, start, end, mark)."""
    first, count = (int(v) for v in (app.ask("gridrows") or "0 0").split())
    cells = []
    for row in range(first, first + count):
        answer = app.ask(f"gridrow {row}")
        if not answer:
            continue
        for cell in range(int(answer.split()[2])):
            values = app.ask(f"gridcell {row} {cell}")
            if values:
                cells.append((row, cell, *(int(v) for v in values.split())))
    return cells


def journey_grid_to_schedule(run):
    box = run.start_box("--no-upnp")
    run.configure()
    app = run.start_app()
    run.wait_state("the services", 20, busy=0)
    wait_for(lambda: int(run.state()["services"]) > 0, 20, "the services")
    schedules_before = int(run.state()["schedules"])
    alarms_before = len(box.requests("set_alarm"))
    key("ctrl+g")
    run.wait_state("the guide grid", 15, view=VIEW_GRID, uiMode=0, busy=0)
    # The grid asks for the guides of its rows itself, in the background.
    wait_for(lambda: any(r for r in grid_cells(app)), 90, "the guides of the rows on screen")
    run.shot("grid")

    # A day ahead, by two hours at a time, with the keyboard on the grid (a click on a channel's
    # name gives it the keys and does nothing else).
    gx, gy, gw, gh = app.geometry("GuideGrid")
    click_at(gx + 40, gy + 26 + 20)
    for _ in range(12):
        key("ctrl+Right")
        time.sleep(0.05)
    time.sleep(0.3)
    # The box has one tuner: a timer may not overlap one it holds (My Schedule's rows tell them).
    taken = [(int(r["start"]), int(r["end"])) for r in schedule_rows(run) if r["new"] == "0"]
    future = None
    for attempt in range(6):
        for row, cell, event_id, start, end, mark in grid_cells(app):
            free = all(end <= a or b <= start for a, b in taken)
            if start > time.time() + 86400 - 7200 and mark == 4 and free and app.ask(f"gridicon {row} {cell}"):
                future = (row, cell, event_id)
                break
        if future:
            break
        key("ctrl+Right")
        time.sleep(0.3)
    if future is None:
        raise JourneyError(f"no free event a day ahead with its icon shown: {grid_cells(app)}, taken {taken}")
    row, cell, event_id = future
    run.shot("grid-day-ahead")

    def press_icon():
        x, y, w, h = (int(v) for v in app.ask(f"gridicon {row} {cell}").split())
        click_at(x + w // 2, y + h // 2)

    play_then_record(run, press_icon, alarms_before, schedules_before)
    run.wait_state("the grid stays", 5, view=VIEW_GRID)
    marks = [c[5] for c in grid_cells(app) if c[0] == row and c[2] == event_id]
    if marks != [1]:
        raise JourneyError(f"the cell does not show the recording: {marks}")
    run.shot("grid-recording")

    run.command(ID_MODE_SCHEDULE)
    run.wait_state("My Schedule", 15, uiMode=1, busy=0)
    def recorded():
        return any(r["new"] == "0" and int(r["eventId"]) == event_id and r["type"] == "1"
                   for r in schedule_rows(run))
    wait_for(recorded, 10, "the recording in My Schedule")
    run.shot("schedule")


def playerctl(*args):
    r = subprocess.run(["playerctl", "--player=kelvo", *args], capture_output=True, text=True, timeout=10)
    return r.stdout.strip()


def wait_status(status, timeout=10):
    wait_for(lambda: playerctl("status") == status, timeout, "playerctl status " + status)


def journey_desktop_media_keys(run):
    """playerctl, an independent MPRIS client, drives the program on a private bus."""
    run.start_box("--no-upnp")
    run.configure()
    run.start_app()
    play_first_tv_service(run)
    wait_status("Playing")
    line = playerctl("metadata", "--format", "{{artist}} - {{title}} ({{mpris:trackid}})")
    with open(os.path.join(run.dir, "metadata.txt"), "w") as f:
        f.write(line + "\n" + playerctl("metadata") + "\n")
    artist, _, title = line.partition(" - ")
    if not artist or not title or title.startswith("("):
        raise JourneyError("metadata without channel and event: " + repr(line))

    playerctl("play-pause")
    wait_status("Paused")
    playerctl("play-pause")
    wait_status("Playing")

    streaming = run.state()["streaming"]
    starts_before = len(run.box.requests("start_streaming"))
    for _ in range(3):
        playerctl("next")
        time.sleep(0.2)
    wait_for(lambda: len(run.box.requests("start_streaming")) > starts_before, 10, "a stream after next")
    time.sleep(2.0)
    if len(run.box.requests("start_streaming")) - starts_before != 1:
        raise JourneyError("three nexts started more than one stream")
    run.wait_state("the stepped service plays", 20, playing=1)
    if run.state()["streaming"] == streaming:
        raise JourneyError("next did not change the channel")
    stepped = run.state()["streaming"]
    wait_for(lambda: playerctl("metadata", "--format", "{{artist}} - {{title}}") != line.split(" (")[0], 10,
             "the metadata of the new channel")

    starts_before = len(run.box.requests("start_streaming"))
    playerctl("previous")
    wait_for(lambda: len(run.box.requests("start_streaming")) > starts_before, 10, "a stream after previous")
    run.wait_state("the previous service plays", 20, playing=1)
    if run.state()["streaming"] == stepped:
        raise JourneyError("previous did not change the channel")

    playerctl("volume", "0.35")
    run.wait_state("volume from the desktop", 5, volume=35)
    if abs(float(playerctl("volume")) - 0.35) > 0.005:
        raise JourneyError("playerctl reads volume " + playerctl("volume"))

    playerctl("stop")
    wait_status("Stopped")
    run.wait_state("stopped", 10, streaming=-1)
    run.shot("stopped")


def journey_desktop_services(run):
    """A fake desktop on a private bus records what the program asks of it: the screen held while
    a TV picture plays and let go on pause, stop, radio and exit; a guide event marked "Remind me"
    kept over a restart and told at its minute (a test clock), and its "Watch" switching to it."""
    run.start_box("--no-upnp")
    run.configure()
    log = os.path.join(run.work, "desktop.log")
    commands = os.path.join(run.work, "desktop.commands")
    clock = os.path.join(run.work, "clock")
    with open(clock, "w") as f:
        f.write("0")
    fake = subprocess.Popen([run.args.fake_desktop, "--log", log, "--commands", commands])

    def calls(prefix):
        return [l for l in open(log).read().splitlines() if l.startswith(prefix)]

    def start_app():
        run.app = Kelvo(run.args.kelvo, run.work)
        run.app.env["KELVO_REMINDER_CLOCK"] = clock
        run.app.start()
        return run.app

    try:
        wait_for(lambda: os.path.exists(log) and "ready" in open(log).read(), 10, "the fake desktop")
        app = start_app()
        play_first_tv_service(run)
        tv = int(run.state()["streaming"])
        wait_for(lambda: len(calls("Inhibit portal")) == 1, 10, "the screen held while playing")
        key("space")
        wait_for(lambda: len(calls("UnInhibit portal")) == 1, 10, "the screen let go on pause")
        # The pause icon fades over the picture first; the keyboard stays with the frame.
        time.sleep(1.0)
        xdo("windowfocus", "--sync", app.window_id(), check=False)
        key("space")
        wait_for(lambda: len(calls("Inhibit portal")) == 2, 10, "the screen held again")

        # "Remind me" from the context menu of an event ahead in the guide.
        app.click("PlayerGuideButton")
        run.wait_state("the guide of the playing service", 15, view=VIEW_GUIDE, busy=0)
        row, _, start, _ = find_future_guide_row(app)
        x, y, w, h = app.row("GuideList", row)
        xdo("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        xdo("click", "3")
        time.sleep(0.5)
        run.shot("remind-me-menu")
        key("Down", "Return")
        wait_for(lambda: app.ask("desktop").startswith("reminders=1 "), 5, "the reminder set")

        # Closing lets go of the screen; the reminder is kept for the next start.
        held = len(calls("Inhibit portal"))
        app.close()
        wait_for(lambda: len(calls("UnInhibit portal")) == held, 10, "the screen let go at exit")
        with open(clock, "w") as f:
            f.write(str(start - 3 * 60))
        app = start_app()
        run.wait_state("services loaded", 20, busy=0)
        if not app.ask("desktop").startswith("reminders=1 "):
            raise JourneyError("the reminder was not kept: " + app.ask("desktop"))
        time.sleep(2)
        if calls("Notify"):
            raise JourneyError("told three minutes before: " + repr(calls("Notify")))
        with open(clock, "w") as f:
            f.write(str(start - 2 * 60))
        wait_for(lambda: calls("Notify"), 10, "the reminder two minutes before")
        told = calls("Notify")[0]
        if not told.endswith("|watch,Watch"):
            raise JourneyError("notification without its Watch action: " + told)
        with open(commands, "a") as f:
            f.write(f"invoke {told.split()[1]} watch\n")
        run.wait_state("Watch switched to the reminded channel", 20, streaming=tv, playing=1)
        wait_for(lambda: len(calls("Inhibit portal")) == held + 1, 10, "the screen held for it")

        # Double-click on the channel that plays stops it.
        run.command(ID_MODE_CHANNEL)
        run.wait_state("the channel list", 10, uiMode=0)
        x, y, w, h = app.row("ChannelList", 0)
        click_at(x + w // 3, y + h // 2, double=True)
        run.wait_state("stopped", 20, streaming=-1)
        wait_for(lambda: len(calls("UnInhibit portal")) == held + 1, 10, "the screen let go on stop")

        # Radio: sound only, the screen may sleep.
        run.command(ID_CHANNEL_RADIO)
        run.wait_state("radio list", 10, mediaType=1)
        play_first_service(run)
        time.sleep(2)
        if len(calls("Inhibit portal")) != held + 1:
            raise JourneyError("the screen was held for radio")
        run.shot("radio")
        app.close()
        with open(os.path.join(run.dir, "desktop.log"), "w") as f:
            f.write(open(log).read())
    finally:
        fake.terminate()
        fake.wait(5)


def journey_desktop_without_bus(run):
    """No session bus at all: the program starts and plays as before, and a reminder set with the
    guide's R key shows in the window instead of as a notification; clicking it watches."""
    run.start_box("--no-upnp")
    run.configure()
    clock = os.path.join(run.work, "clock")
    with open(clock, "w") as f:
        f.write("0")
    app = Kelvo(run.args.kelvo, run.work)
    app.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    app.env["KELVO_REMINDER_CLOCK"] = clock
    run.app = app
    app.start()
    wait_for(lambda: int(app.ask("count ChannelList") or 0) > 1, 20, "the channel list to fill")
    x, y, w, h = app.row("ChannelList", 1)
    click_at(x + w // 3, y + h // 2, double=True)
    run.wait_state("the second service streams", 20, playing=1, view=VIEW_PLAYER)
    reminded = int(run.state()["streaming"])
    picture_moves(run, "playing")

    app.click("PlayerGuideButton")
    run.wait_state("the guide of the playing service", 15, view=VIEW_GUIDE, busy=0)
    row, _, start, _ = find_future_guide_row(app)
    x, y, w, h = app.row("GuideList", row)
    click_at(x + w // 2, y + h // 2)
    key("r")
    wait_for(lambda: app.ask("desktop").startswith("reminders=1 "), 5, "the reminder set with R")

    play_first_tv_service(run)
    with open(clock, "w") as f:
        f.write(str(start - 2 * 60))
    wait_for(lambda: " note=1 " in app.ask("desktop"), 10, "the reminder in the window")
    run.shot("reminder-note")
    app.click("reminderNote")
    run.wait_state("the note's Watch switched channel", 20, streaming=reminded, playing=1)


def journey_tracks(run):
    """The languages of the settings choose English sound and German subtitles at the first zap;
    the track choice opens over the playing picture and turns the subtitles off from the keyboard."""
    run.start_box("--no-upnp")
    run.configure(player="AudioLanguages=eng,deu\nSubtitleLanguage=deu\n")
    app = run.start_app()
    play_first_tv_service(run)
    picture_moves(run, "playing")
    chosen = "English|Deutsch|English ; Deutsch|Off|Deutsch"
    try:
        wait_for(lambda: app.ask("tracks") == chosen, 20, "the preferred tracks")
    except JourneyError:
        raise JourneyError(f"tracks {app.ask('tracks')!r}, expected {chosen!r}")
    time.sleep(1.5)  # the subtitle clock's next page
    key("t")
    wait_for(lambda: app.geometry("trackMenu") is not None, 5, "the track choice")
    time.sleep(0.3)
    shot = run.shot("track-choice")
    mx, my, mw, mh = app.geometry("trackMenu")
    px, py, pw, ph = app.geometry("playerView")
    if not (mx < px + pw and px < mx + mw and my < py + ph and py < my + mh):
        raise JourneyError(f"the track choice at {(mx, my, mw, mh)} is not over the picture {(px, py, pw, ph)}")
    mean, spread = region_stats(shot, mx, my, mw, mh)
    if spread < 3:
        raise JourneyError(f"the track choice is not in the screen grab (spread {spread:.1f})")
    # Sound: Deutsch, English; subtitles: Off, Deutsch.
    key("Down", "Down", "Down", "Return")
    off = "English|Deutsch|English ; Off|Off|Deutsch"
    try:
        wait_for(lambda: app.ask("tracks") == off, 5, "subtitles off")
    except JourneyError:
        raise JourneyError(f"tracks {app.ask('tracks')!r}, expected {off!r}")
    run.shot("subtitles-off")


def window_shot(run, label):
    """The main window alone, as the pictures in docs/ show it."""
    full = run.shot(label)
    shell = xdo("getwindowgeometry", "--shell", run.app.window_id())
    g = dict(line.split("=", 1) for line in shell.split() if "=" in line)
    path = os.path.join(run.dir, label + ".png")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", full, "-vf",
                    f"crop={g['WIDTH']}:{g['HEIGHT']}:{g['X']}:{g['Y']}", path], check=True, timeout=20)
    return path


def journey_language(run):
    # The language follows the system's list of languages, unless the setting names one.
    run.start_box("--no-upnp")
    run.configure()
    app = Kelvo(run.args.kelvo, run.work)
    app.env["LANGUAGE"] = "de:en"
    run.app = app
    app.start()
    play_first_tv_service(run)
    time.sleep(1.0)
    window_shot(run, "channel-de")
    run.command(ID_MODE_SETTING)
    run.wait_state("the settings", 5, view=VIEW_SETTING)
    wait_for(lambda: app.ask("button EIN") is not None, 5, "the form's ON in German")
    if app.ask("button ON") is not None:
        raise JourneyError("an English ON beside the German form")
    window_shot(run, "settings-de")
    app.kill()

    # The stored choice wins over the system's German.
    with open(os.path.join(run.work, "config", "Dravik", "Kelvo+.conf"), "a") as f:
        f.write("[Player]\nLanguage=en\n")
    app = Kelvo(run.args.kelvo, run.work)
    app.env["LANGUAGE"] = "de:en"
    run.app = app
    app.start()
    # A mode command while the first reload is under way is refused: wait for the channels.
    wait_for(lambda: int(app.ask("count ChannelList") or 0) > 0, 20, "the channel list to fill")
    run.command(ID_MODE_SETTING)
    run.wait_state("the settings", 5, view=VIEW_SETTING)
    wait_for(lambda: app.ask("button ON") is not None, 5, "the form's ON in English, as the setting says")
    app.kill()

    # The command line wins over both, for that run.
    run.start_app("--language", "de")
    wait_for(lambda: int(run.app.ask("count ChannelList") or 0) > 0, 20, "the channel list to fill")
    run.command(ID_MODE_SETTING)
    run.wait_state("the settings", 5, view=VIEW_SETTING)
    wait_for(lambda: run.app.ask("button EIN") is not None, 5, "the form's ON in German from --language")


JOURNEYS = {
    "tracks": journey_tracks,
    "language": journey_language,
    "grid-to-schedule": journey_grid_to_schedule,
    "screen-reader": journey_screen_reader,
    "desktop-media-keys": journey_desktop_media_keys,
    "desktop-services": journey_desktop_services,
    "desktop-without-bus": journey_desktop_without_bus,
    "guide-and-schedule": journey_guide_and_schedule,
    "first-run": journey_first_run,
    "play-and-step": journey_play_and_step,
    "full-screen-and-mini": journey_full_screen_and_mini,
    "restart-keeps-state": journey_restart_keeps_state,
    "box-goes-away": journey_box_goes_away,
    "box-life": journey_box_life,
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kelvo", required=True)
    p.add_argument("--demobox", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--fake-desktop")
    p.add_argument("journey", choices=sorted(JOURNEYS))
    args = p.parse_args()
    run = Run(args, args.journey)
    started = time.monotonic()
    ok = False
    try:
        JOURNEYS[args.journey](run)
        ok = True
    except Exception:
        traceback.print_exc()
        try:
            run.shot("failure")
        except Exception:
            pass
    finally:
        run.finish(ok)
    print(f"journey {args.journey}: {'passed' if ok else 'FAILED'} in {time.monotonic() - started:.1f} s; "
          f"screenshots in {run.dir}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
