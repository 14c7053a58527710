#!/usr/bin/env python3
"""A loopback CalDAV scheduling peer for the sync tests.

Radicale (the tests' CalDAV server) has no principal search and no
scheduling outbox (RFC 6638), so the free/busy tests talk to this peer,
which answers as the RFCs show: the principal of "/principals/alice/", a
calendar home with one calendar, a principal-property-search that matches
substrings of the addresses (as servers do), and an outbox that answers
VFREEBUSY requests from the busy periods in the file given as the second
argument ("<recipient> <start>/<end>" per line). Every POST is logged as
"<recipient> <dtstart> <dtend>" to the third argument's file.

Usage: scheduling_responder.py PORT BUSY_FILE LOG_FILE
"""

import http.server
import re
import sys

PORT, BUSY, LOG = int(sys.argv[1]), sys.argv[2], sys.argv[3]

PRINCIPALS = {
    "/principals/ann/": ["mailto:ann@example.com", "urn:uuid:ann"],
    "/principals/joann/": ["mailto:joann@example.com", "urn:uuid:joann"],
    "/principals/bo/": ["mailto:bo@example.com"],
}


def multistatus(responses):
    return ('<?xml version="1.0" encoding="utf-8"?>'
            '<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">'
            + "".join(responses) + "</D:multistatus>")


def response(href, props):
    return ("<D:response><D:href>%s</D:href><D:propstat><D:prop>%s</D:prop>"
            "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>" % (href, props))


def hrefs(values):
    return "".join("<D:href>%s</D:href>" % v for v in values)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length).decode("utf-8", "replace")

    def answer(self, status, text, kind="application/xml; charset=utf-8"):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_PROPFIND(self):
        request = self.body()
        if self.path.startswith("/calendars/alice/") and "supported-calendar-component-set" in request:
            self.answer(207, multistatus([
                response("/calendars/alice/", "<D:resourcetype><D:collection/></D:resourcetype>"),
                response("/calendars/alice/work/",
                         "<D:resourcetype><D:collection/><C:calendar/></D:resourcetype>"
                         "<D:displayname>Work</D:displayname>"
                         '<C:supported-calendar-component-set><C:comp name="VEVENT"/>'
                         "</C:supported-calendar-component-set>"),
            ]))
        elif self.path == "/principals/alice/":
            self.answer(207, multistatus([response(
                "/principals/alice/",
                "<C:calendar-home-set>%s</C:calendar-home-set>"
                "<C:calendar-user-address-set>%s</C:calendar-user-address-set>"
                "<C:schedule-outbox-URL>%s</C:schedule-outbox-URL>"
                "<D:principal-collection-set>%s</D:principal-collection-set>"
                % (hrefs(["/calendars/alice/"]),
                   hrefs(["mailto:alice@example.com", "urn:uuid:alice"]),
                   hrefs(["/calendars/alice/outbox/"]),
                   hrefs(["/principals/"])))]))
        else:
            self.answer(207, multistatus([response(
                self.path, "<D:current-user-principal>%s</D:current-user-principal>"
                % hrefs(["/principals/alice/"]))]))

    def do_REPORT(self):
        request = self.body()
        match = re.search(r"<(?:\w+:)?match[^>]*>([^<]*)<", request)
        wanted = (match.group(1) if match else "").lower()
        found = [response(href, "<C:calendar-user-address-set>%s</C:calendar-user-address-set>"
                          % hrefs(addresses))
                 for href, addresses in PRINCIPALS.items()
                 if wanted and any(wanted.replace("mailto:", "") in a.lower() for a in addresses)]
        self.answer(207, multistatus(found))

    def do_POST(self):
        request = self.body().replace("\r\n", "\n")
        fields = dict(re.findall(r"^(DTSTART|DTEND|ATTENDEE):(.*)$", request, re.M))
        recipient = self.headers.get("Recipient", "")
        with open(LOG, "a") as log:
            log.write("%s %s %s\n" % (recipient, fields.get("DTSTART"), fields.get("DTEND")))
        periods = []
        with open(BUSY) as busy:
            for line in busy:
                parts = line.split()
                if len(parts) == 2 and parts[0] == recipient:
                    start, end = parts[1].split("/")
                    if start < fields.get("DTEND", "") and end > fields.get("DTSTART", ""):
                        periods.append(parts[1])
        lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN", "METHOD:REPLY",
                 "BEGIN:VFREEBUSY", "DTSTART:" + fields.get("DTSTART", ""),
                 "DTEND:" + fields.get("DTEND", ""), "ATTENDEE:" + recipient]
        lines += ["FREEBUSY;FBTYPE=BUSY:" + p for p in periods]
        lines += ["FREEBUSY;FBTYPE=FREE:%s/PT1H" % fields.get("DTSTART", ""), "END:VFREEBUSY", "END:VCALENDAR"]
        calendar = "\r\n".join(lines) + "\r\n"
        self.answer(200, '<?xml version="1.0" encoding="utf-8"?>'
                    '<C:schedule-response xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">'
                    "<C:response><C:recipient><D:href>%s</D:href></C:recipient>"
                    "<C:request-status>2.0;Success</C:request-status>"
                    "<C:calendar-data>%s</C:calendar-data></C:response></C:schedule-response>"
                    % (recipient, calendar))


http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
