#!/usr/bin/env python3
"""Times whole runs of the program against their floor: `wc -l` over the same calendar plus a
plain C program drawing three pictures (bench/floor.c), less one process start.

    bench.py WORK [--runs N] [--cases a,b,...] [--compare OTHER_PROGRAM]

WORK holds the program, the floor program and its font, Wendalore.ini, run_layout.xml,
calendar_layout.xml and icon.png (scripts/bench.sh prepares it). Each case builds its Calendar
folder, then runs the commands of the case in turn (program, floor, /bin/true, wc -l) until each
has its warm-up and N timed runs. With --compare the cases are drawn by both programs on four
check days under faketime instead, and their pictures compared byte for byte.
Times are medians of wall-clock time from spawn to exit. Peak memory is the kernel's high-water
mark of the resident set, anonymous and mapped file pages alike, taken in separate runs through
GNU time: a child spawned straight from Python would report Python's own 14 MiB at the least,
since the kernel counts the address space a process leaves at exec as well.
"""
import argparse
import os
import random
import shutil
import statistics
import sys
import time

ENV = dict(os.environ, TZ="Europe/Berlin", LC_ALL="C")
CATEGORIES = ["Work", "Home", "Birthday", "Sport", "Travel"]
DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]
ZONE = (
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0200\r\nTZNAME:CEST\r\nDTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
)
HEAD = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Wendalore//Benchmark//EN\r\n"
TAIL = "END:VCALENDAR\r\n"


def stamp(y, mo, d, h, mi):
    return f"{y:04d}{mo:02d}{d:02d}T{h:02d}{mi:02d}00"


def events(count):
    """Yields (uid, text) for `count` events as calendar programs export them: timed, all-day
    and recurring ones (half of them) with descriptions, alarms, exceptions and moved
    occurrences, over the twenty years up to the next one."""
    rnd = random.Random(20080229)
    pick = rnd.randrange
    last = time.localtime().tm_year + 1
    i = 0
    while i < count:
        year = last - 19 + pick(20)
        month, day = 1 + pick(12), 1 + pick(28)
        hour, minute = 7 + pick(13), 15 * pick(4)
        recurring = i % 2 == 1
        all_day = not recurring and pick(6) == 0
        uid = f"event-{i}-b6c8f2@example.com"
        e = [f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20250101T120000Z\r\n",
             "CREATED:20200101T120000Z\r\nLAST-MODIFIED:20240301T080000Z\r\nSEQUENCE:1\r\n"]
        if all_day:
            date = f"{year:04d}{month:02d}{day:02d}"
            e.append(f"DTSTART;VALUE=DATE:{date}\r\nDTEND;VALUE=DATE:{date}\r\n")
        elif pick(3) == 0:
            e.append(f"DTSTART:{stamp(year, month, day, hour, minute)}Z\r\n"
                     f"DTEND:{stamp(year, month, day, hour + 1, minute)}Z\r\n")
        else:
            e.append(f"DTSTART;TZID=Europe/Berlin:{stamp(year, month, day, hour, minute)}\r\n"
                     f"DTEND;TZID=Europe/Berlin:{stamp(year, month, day, hour + 1, minute)}\r\n")
        if recurring:
            kind = pick(20)
            if kind < 8:
                e.append(f"RRULE:FREQ=WEEKLY;COUNT={4 + pick(60)};BYDAY={DAYS[pick(5)]}\r\n")
            elif kind < 13:
                e.append(f"RRULE:FREQ=WEEKLY;INTERVAL={1 + pick(2)};"
                         f"UNTIL={stamp(year + 1 + pick(2), month, day, 23, 59)}Z;"
                         f"BYDAY={DAYS[pick(5)]},{DAYS[5 + pick(2)]}\r\n")
            elif kind < 16:
                e.append(f"RRULE:FREQ=MONTHLY;BYDAY={1 + pick(4)}{DAYS[pick(7)]};"
                         f"UNTIL={stamp(year + 2, month, day, 0, 0)}Z\r\n")
            elif kind < 18:
                e.append(f"RRULE:FREQ=DAILY;COUNT={2 + pick(14)}\r\n")
            else:
                e.append("RRULE:FREQ=YEARLY\r\n")
            if pick(4) == 0:
                e.append("EXDATE;TZID=Europe/Berlin:"
                         f"{stamp(year, month, min(28, day + 7), hour, minute)}\r\n")
        e.append(f"SUMMARY:{'Series' if recurring else 'Meeting'} {i} with the team\r\n")
        e.append("DESCRIPTION:Agenda: review of the open items\\, planning of the next steps "
                 "and a short round of news from every group.\\nBring the figures of the last "
                 "quarter.\r\n")
        e.append(f"LOCATION:Room {1 + pick(40)}\r\nSTATUS:CONFIRMED\r\n")
        e.append(f"CATEGORIES:{CATEGORIES[pick(5)]}\r\nTRANSP:OPAQUE\r\n")
        if pick(3) == 0:
            e.append("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
                     "TRIGGER:-PT15M\r\nEND:VALARM\r\n")
        e.append("END:VEVENT\r\n")
        if recurring and pick(10) == 0:
            # A changed occurrence: the first one moved by two hours; it counts as an event.
            e.append(f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20250101T120000Z\r\nSEQUENCE:2\r\n"
                     f"RECURRENCE-ID;TZID=Europe/Berlin:{stamp(year, month, day, hour, minute)}"
                     f"\r\nDTSTART;TZID=Europe/Berlin:"
                     f"{stamp(year, month, day, hour + 2, minute)}\r\n"
                     f"SUMMARY:Series {i} moved\r\nEND:VEVENT\r\n")
            i += 1
        i += 1
        yield uid, "".join(e)


HEAVY_SERIES = 2000
HEAVY_EXDATES = 30823
HEAVY_OVERRIDES = 10164


def heavy_events():
    """Yields the text of a heavy personal calendar kept for ten years: 2,000 series, most of
    them without an end, with 30,823 EXDATEs and 10,164 changed occurrences spread over their
    whole span (a few of them this-and-future changes)."""
    rnd = random.Random(19991231)
    pick = rnd.randrange
    last = time.localtime().tm_year
    for i in range(HEAVY_SERIES):
        exdates = HEAVY_EXDATES // HEAVY_SERIES + (i < HEAVY_EXDATES % HEAVY_SERIES)
        overrides = HEAVY_OVERRIDES // HEAVY_SERIES + (i < HEAVY_OVERRIDES % HEAVY_SERIES)
        year = last - 10 + pick(9)
        month, day = 1 + pick(12), 1 + pick(28)
        hour, minute = 7 + pick(11), 15 * pick(4)
        uid = f"heavy-{i}-4f1e@example.com"
        daily = i % 4 == 0
        step = 1 if daily else 7
        span = 365 * (last + 1 - year)
        start = time.mktime((year, month, day, 12, 0, 0, 0, 0, -1))

        def occurrence(n):
            t = time.localtime(start + n * step * 86400)
            return stamp(t.tm_year, t.tm_mon, t.tm_mday, hour, minute)

        count = span // step
        e = [f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20250101T120000Z\r\nSEQUENCE:0\r\n",
             f"DTSTART;TZID=Europe/Berlin:{stamp(year, month, day, hour, minute)}\r\n"
             f"DTEND;TZID=Europe/Berlin:{stamp(year, month, day, hour + 1, minute)}\r\n"]
        if daily:
            e.append("RRULE:FREQ=DAILY\r\n")
        else:
            e.append(f"RRULE:FREQ=WEEKLY;BYDAY={DAYS[pick(5)]}\r\n")
        taken = sorted(rnd.sample(range(1, count), exdates + overrides))
        rnd.shuffle(taken)
        skipped, moved = sorted(taken[:exdates]), sorted(taken[exdates:])
        # Clients write EXDATEs one a line or several in one, as they come.
        k = 0
        while k < len(skipped):
            group = skipped[k:k + 1 + pick(3)]
            e.append("EXDATE;TZID=Europe/Berlin:" + ",".join(occurrence(n) for n in group) + "\r\n")
            k += len(group)
        e.append(f"SUMMARY:Series {i}\r\nDESCRIPTION:Standing meeting of group {i % 40}\\, "
                 "with the minutes of the last one.\r\n"
                 f"CATEGORIES:{CATEGORIES[pick(5)]}\r\nEND:VEVENT\r\n")
        for j, n in enumerate(moved):
            future = i % 500 == 0 and j == len(moved) - 1
            e.append(f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20250101T120000Z\r\nSEQUENCE:1\r\n"
                     f"RECURRENCE-ID;TZID=Europe/Berlin{';RANGE=THISANDFUTURE' if future else ''}:"
                     f"{occurrence(n)}\r\n"
                     f"DTSTART;TZID=Europe/Berlin:{occurrence(n)[:9]}{hour + 1:02d}{minute:02d}00\r\n"
                     f"DTEND;TZID=Europe/Berlin:{occurrence(n)[:9]}{hour + 2:02d}{minute:02d}00\r\n"
                     f"SUMMARY:Series {i} moved\r\nEND:VEVENT\r\n")
        yield "".join(e)


def write_calendar(folder, count, split):
    """One calendar.ics, or (split) one file per event as vdirsyncer keeps a CalDAV
    collection: each item a calendar of its own with the zone it uses. Returns the file names."""
    os.makedirs(folder, exist_ok=True)
    if count == "heavy":
        with open(os.path.join(folder, "calendar.ics"), "w", newline="") as out:
            out.write(HEAD + ZONE + "".join(heavy_events()) + TAIL)
        return ["calendar.ics"]
    if not split:
        with open(os.path.join(folder, "calendar.ics"), "w", newline="") as out:
            out.write(HEAD + ZONE)
            batch = []
            for _, text in events(count):
                batch.append(text)
                if len(batch) == 10000:
                    out.write("".join(batch))
                    batch.clear()
            out.write("".join(batch) + TAIL)
        return ["calendar.ics"]
    sub = os.path.join(folder, "personal")
    os.makedirs(sub, exist_ok=True)
    names = []
    for uid, text in events(count):
        name = uid.replace("@", "-") + ".ics"
        with open(os.path.join(sub, name), "w", newline="") as out:
            out.write(HEAD + ZONE + text + TAIL)
        names.append(os.path.join("personal", name))
    return names


GNU_TIME = "/usr/bin/time"
PEAK_RUNS = 5


def spawn(argv):
    """Wall-clock milliseconds of one run of argv."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, ENV,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed")
    return elapsed


def peak_kib(argv):
    """Peak resident KiB of one run of argv, counted from a small parent."""
    read, write = os.pipe()
    os.set_inheritable(write, True)
    pid = os.posix_spawn(GNU_TIME, [GNU_TIME, "-f", "%M", "-o", f"/dev/fd/{write}"] + argv, ENV,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    os.close(write)
    with os.fdopen(read) as out:
        text = out.read()
    os.waitpid(pid, 0)
    return int(text.split()[-1])


def fonts_rescanned(program, layout):
    """Whether a run had to scan font folders anew: fontconfig's caches are stale (a run under
    faketime rewrites them with shifted times) or locked by a process that died while writing
    them. Every run then pays for the scan until the caches are whole again."""
    import subprocess
    out = subprocess.run([program, layout], env=dict(ENV, FC_DEBUG="16"), capture_output=True,
                         text=True, errors="replace").stdout
    return "FcDirCacheWriteDir" in out


def measure(commands, cwd, runs, warmup):
    """Runs the commands alternately; per command the median time and the median peak RSS."""
    times = {name: [] for name in commands}
    os.chdir(cwd)
    for round_ in range(warmup + runs):
        for name, argv in commands.items():
            t = spawn(argv)
            if round_ >= warmup:
                times[name].append(t)
    peaks = {name: statistics.median(peak_kib(argv) for _ in range(PEAK_RUNS))
             for name, argv in commands.items()}
    return {n: statistics.median(v) for n, v in times.items()}, peaks


CASES = {
    # name: (events, split into files, layout)
    "empty": (0, False, "run_layout.xml"),
    "1000": (1000, False, "calendar_layout.xml"),
    "10000": (10000, False, "calendar_layout.xml"),
    "files10000": (10000, True, "calendar_layout.xml"),
    "100000": (100000, False, "calendar_layout.xml"),
    "1000000": (1000000, False, "calendar_layout.xml"),
    "heavy": ("heavy", False, "calendar_layout.xml"),
}
TITLES = {
    "empty": "empty Calendar folder: header, month grid, date",
    "1000": "1,000 events, month grid with three icon rules",
    "10000": "10,000 events in one file",
    "files10000": "10,000 events in files of one event each (vdirsyncer)",
    "100000": "100,000 events in one file",
    "1000000": "1,000,000 events in one file",
    "heavy": "heavy personal calendar (2,000 series, 30,823 EXDATEs, 10,164 changes)",
}
# The most a run may cost against its floor: `wc -l` over the same files plus the floor
# program's three pictures, less the one process start they count twice.
TARGETS = {"1000": 1.5, "10000": 1.5, "100000": 1.5, "1000000": 1.5, "files10000": 1.2,
           "heavy": 4}
RSS_TARGET = ("1000000", 0.3)
# The days the pictures are compared on (--compare): a plain day, the two changes of daylight
# saving time in Berlin and a leap day.
CHECK_DAYS = ["2026-12-24 09:00:00", "2027-03-28 09:00:00", "2026-10-25 09:00:00",
              "2028-02-29 09:00:00"]


def pictures(folder):
    return {n: open(os.path.join(folder, n), "rb").read()
            for n in sorted(os.listdir(folder)) if n.endswith(".png")}


def install(binary, program):
    """Puts a copy of BINARY at PROGRAM by renaming: the last run of PROGRAM may not have let go
    of its file yet, which writing over it would then fail on (ETXTBSY)."""
    shutil.copy2(binary, program + ".next")
    os.replace(program + ".next", program)


def compare(program, other, layout, work):
    """Runs both programs on each check day and returns the days whose pictures differ. Each
    runs from WORK in turn, since the program reads its settings and calendar beside itself."""
    import subprocess
    cache = os.path.join(work, "fontcache")  # faketime's runs keep their fontconfig cache apart
    mine = program + ".under-test"
    if not os.path.exists(mine):
        shutil.copy2(program, mine)
    differ = []
    for day in CHECK_DAYS:
        drawn = []
        for binary in (mine, other):
            install(binary, program)
            for n in os.listdir(work):
                if n.endswith(".png") and n != "icon.png":
                    os.remove(os.path.join(work, n))
            subprocess.run(["faketime", "-f", "@" + day, program, layout], cwd=work, check=True,
                           env=dict(ENV, XDG_CACHE_HOME=cache), stdout=subprocess.DEVNULL)
            drawn.append({n: v for n, v in pictures(work).items() if n != "icon.png"})
        if drawn[0] != drawn[1] or not drawn[0]:
            differ.append(day)
    install(mine, program)
    return differ


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--cases", default=",".join(CASES))
    parser.add_argument("--compare", help="another build of the program: check that both draw "
                        "the same pictures on the check days, and time nothing")
    args = parser.parse_args()
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit(f"{GNU_TIME} is missing (Debian package time; scripts/setup.sh installs it)")
    work = os.path.abspath(args.work)
    # A fontconfig cache of the benchmark's own, which no other run (faketime's above all)
    # makes stale: the runs time the program, not a scan of the font folders.
    ENV["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    program = os.path.join(work, "wendalore")
    floor = [os.path.join(work, "floor"), os.path.join(work, "font.ttf"),
             os.path.join(work, "floor-pictures")]
    os.makedirs(floor[2], exist_ok=True)
    wc = shutil.which("wc")
    results = {}
    for case in args.cases.split(","):
        count, split, layout = CASES[case]
        calendar = os.path.join(work, "Calendar")
        shutil.rmtree(calendar, ignore_errors=True)
        os.makedirs(calendar)
        names = write_calendar(calendar, count, split) if count else []
        size = sum(os.path.getsize(os.path.join(calendar, n)) for n in names)
        if args.compare:
            differ = compare(program, os.path.abspath(args.compare), layout, work)
            print(f"{TITLES[case]}: " + (f"pictures DIFFER on {', '.join(differ)}" if differ else
                                         f"the same pictures on all {len(CHECK_DAYS)} days"),
                  flush=True)
            results[case] = differ
            continue
        commands = {"wendalore": [program, layout], "floor": floor, "true": ["/bin/true"]}
        if names:
            commands["wc"] = [wc, "-l"] + [os.path.join("Calendar", n) for n in names]
        t, rss = measure(commands, work, args.runs, args.warmup)
        if fonts_rescanned(program, layout):
            print("  (fontconfig scanned font folders in these runs: its caches are stale or "
                  "locked, and the times include the scan)", flush=True)
        base = t["floor"] + (t["wc"] - t["true"] if "wc" in t else 0)
        results[case] = (t, rss, size, base)
        line = (f"{TITLES[case]}: {t['wendalore']:.2f} ms, peak {rss['wendalore'] / 1024:.1f} MiB"
                f"; floor {base:.2f} ms (pictures {t['floor']:.2f} ms")
        if "wc" in t:
            line += f", wc -l {t['wc']:.2f} ms over {size / 2**20:.1f} MiB"
        line += f", /bin/true {t['true']:.2f} ms)"
        print(line, flush=True)
    if args.compare:
        sys.exit(1 if any(results.values()) else 0)

    print("\nratios against the targets (medians of "
          f"{args.runs} runs after {args.warmup} warm-up rounds, commands alternated)")
    for case, (t, rss, size, base) in results.items():
        ratio = t["wendalore"] / base
        limit = TARGETS.get(case)
        verdict = "" if limit is None else (
            f"target <= {limit}x  " + ("met" if ratio <= limit else "NOT MET"))
        print(f"  {TITLES[case].split(':')[0][:58]:<58} {ratio:6.2f}x floor  {verdict}")
        if case == RSS_TARGET[0]:
            share = rss["wendalore"] * 1024 / size
            print(f"  {'  peak RSS / calendar file':<58} {share:6.2f}x        target <= "
                  f"{RSS_TARGET[1]}x  " + ("met" if share <= RSS_TARGET[1] else "NOT MET"))


if __name__ == "__main__":
    main()
