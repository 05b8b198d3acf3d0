#!/usr/bin/env python3
"""Writes heavy.ics, a calendar of thousands of series, and heavy-expected.txt, its occurrences
in four months as python-dateutil's rrule expands them: the independent reading the store's
expansion is checked against (tests/platform/appointments/appointment_store_expansion_test.cc).

Run by hand from this folder (python3 make_heavy.py); the tests read only the two files it
writes. Needs python3-dateutil (Debian) or python-dateutil; nothing else.
"""
from datetime import datetime, timedelta

from dateutil.rrule import rrulestr

SERIES = 2000
WINDOWS = [(2026, 2), (2026, 3), (2029, 11), (2031, 6)]

# (rule, seed): DTSTART is the rule's first occurrence from the seed, so that every reader
# starts the series on the same day. "{until}" stands for an UNTIL some years after the start.
SHAPES = [
    ("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400", datetime(1997, 1, 3, 9)),
    ("FREQ=DAILY;BYHOUR=9,17;COUNT=8000", datetime(2008, 5, 1, 9)),
    ("FREQ=WEEKLY;BYDAY=MO,WE,FR;UNTIL={until}", datetime(2012, 1, 2, 8, 30)),
    ("FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH", datetime(2001, 3, 6, 14)),
    ("FREQ=MONTHLY;BYDAY=2TU", datetime(1999, 4, 1, 19)),
    ("FREQ=MONTHLY;BYMONTHDAY=15,-1;COUNT=500", datetime(2010, 1, 1, 12)),
    ("FREQ=YEARLY;BYMONTH=3,10;BYDAY=-1SU", datetime(1990, 1, 1, 2)),
    ("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", datetime(2015, 6, 1, 7, 45)),
    ("FREQ=DAILY;INTERVAL=3;COUNT=6000", datetime(1985, 2, 1, 6)),
    ("FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13", datetime(1980, 1, 1, 13)),
    ("FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=21", datetime(1970, 1, 1, 10)),
    ("FREQ=WEEKLY;BYDAY=SA;BYHOUR=10,14;BYMINUTE=0,30", datetime(2005, 1, 1, 10)),
    ("FREQ=HOURLY;INTERVAL=5;COUNT=30000", datetime(2016, 1, 1, 0)),
    ("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,-1;UNTIL={until}", datetime(2003, 1, 1, 16)),
    ("FREQ=MONTHLY;INTERVAL=2;BYDAY=SA,SU;BYSETPOS=2", datetime(1995, 1, 1, 11)),
    ("FREQ=DAILY;BYMONTH=2,3,11;BYHOUR=8", datetime(2000, 1, 1, 8)),
    ("FREQ=WEEKLY;BYDAY=MO,FR;BYMONTH=2,3,6", datetime(2011, 1, 1, 18)),
    ("FREQ=YEARLY;BYMONTH=5;BYDAY=2SU", datetime(1960, 1, 1, 9)),
    ("FREQ=MINUTELY;INTERVAL=90;COUNT=90000", datetime(2024, 1, 1, 0)),
    ("FREQ=YEARLY;BYMONTH=2,3,6,11;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=3,-3", datetime(1998, 1, 1, 15)),
    ("FREQ=MONTHLY;COUNT=300;BYMONTHDAY=1,2,3,28", datetime(2007, 1, 1, 20)),
    ("FREQ=WEEKLY;COUNT=1500;BYDAY=SU;BYHOUR=9,11,18", datetime(2002, 1, 1, 9)),
    ("FREQ=DAILY;COUNT=9000;BYMINUTE=5,35", datetime(2021, 1, 1, 6, 5)),
    ("FREQ=YEARLY;BYWEEKNO=9,13,23,45;BYDAY=TH", datetime(1993, 1, 1, 12)),
    ("FREQ=HOURLY;BYHOUR=9,10,11,12,13,14,15,16,17;BYDAY=MO,TU,WE,TH,FR;COUNT=20000",
     datetime(2019, 1, 1, 9)),
    ("FREQ=MINUTELY;INTERVAL=30;BYHOUR=12,13;UNTIL={until}", datetime(2020, 1, 1, 12)),
]


def stamp(t):
    return t.strftime("%Y%m%dT%H%M%S")


def window_bounds(year, month):
    begin = datetime(year, month, 1)
    end = datetime(year + month // 12, month % 12 + 1, 1)
    return begin, end


def main():
    events = []
    table = {}  # (year, month, day) -> [count, checksum]

    def note(t, index):
        for year, month in WINDOWS:
            begin, end = window_bounds(year, month)
            if begin <= t < end:
                cell = table.setdefault((t.year, t.month, t.day), [0, 0])
                cell[0] += 1
                cell[1] += index * 1440 + t.hour * 60 + t.minute

    for i in range(SERIES):
        rule, seed = SHAPES[i % len(SHAPES)]
        # Spread the series over years and times of day.
        seed = seed + timedelta(days=(i // len(SHAPES)) * 37 % 900, minutes=(i * 7) % 120)
        until = stamp(seed + timedelta(days=365 * (8 + i % 15)))
        text = rule.replace("{until}", until)
        start = rrulestr(text, dtstart=seed)[0]
        occurrences = rrulestr(text, dtstart=start)
        lines = ["BEGIN:VEVENT", "UID:s%d" % i, "SUMMARY:s%d" % i, "DTSTART:" + stamp(start),
                 "RRULE:" + text]
        shown = []
        for year, month in WINDOWS:
            begin, end = window_bounds(year, month)
            # A day earlier and later: moved occurrences may come from or go to a neighbour.
            shown += occurrences.between(begin - timedelta(days=2), end + timedelta(days=2),
                                         inc=True)
        shown = sorted(set(shown))  # the windows' margins overlap
        excluded = set(shown[3::29][:4]) if i % 5 == 0 else set()
        if excluded:
            lines.append("EXDATE:" + ",".join(stamp(t) for t in sorted(excluded)))
        changes = []
        kept = [t for t in shown if t not in excluded]
        if kept and i % 7 == 0:
            changes.append((kept[len(kept) // 2], kept[len(kept) // 2] + timedelta(hours=3), False))
        if len(kept) > 4 and i % 11 == 0:
            changes.append((kept[1], kept[1] + timedelta(days=1, minutes=10), False))
        if len(kept) > 6 and i % 13 == 0:
            changes.append((kept[-2], kept[-2], True))
        lines.append("END:VEVENT")
        events += lines
        moved = {}
        for original, new, cancelled in changes:
            if original in moved:
                continue
            moved[original] = None if cancelled else new
            change = ["BEGIN:VEVENT", "UID:s%d" % i, "SUMMARY:s%d" % i,
                      "RECURRENCE-ID:" + stamp(original), "DTSTART:" + stamp(new)]
            if cancelled:
                change.append("STATUS:CANCELLED")
            change.append("END:VEVENT")
            events += change
        for t in shown:
            if t in excluded:
                continue
            if t in moved:
                if moved[t] is not None:
                    note(moved[t], i)
                continue
            note(t, i)

    with open("heavy.ics", "w", newline="") as out:
        out.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//make_heavy.py//EN\r\n")
        out.write("".join(line + "\r\n" for line in events))
        out.write("END:VCALENDAR\r\n")
    with open("heavy-expected.txt", "w") as out:
        out.write("# made by make_heavy.py with python-dateutil's rrule from heavy.ics's series\n")
        out.write("# day, occurrences that start on it, sum of (series * 1440 + minute of day)\n")
        for (year, month, day), (count, checksum) in sorted(table.items()):
            out.write("%04d-%02d-%02d %d %d\n" % (year, month, day, count, checksum))


if __name__ == "__main__":
    main()
