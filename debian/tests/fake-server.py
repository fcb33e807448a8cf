#!/usr/bin/python3
"""A small document server for the installed program's test: the browser
login page, the account, device and library calls of the API, one user and
two documents, all in memory. Prints one line per request on standard error.

    fake-server.py PORT
"""
import json
import secrets
import sys
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

EMAIL, PASSWORD = "reader@example.org", "package-test"
USER = {"id": str(uuid.uuid5(uuid.NAMESPACE_URL, EMAIL)), "email": EMAIL, "name": "Package Reader", "role": "USER"}
DOCUMENTS = [
    {"id": "3f0c6a52-5a8e-4c59-9a39-6b3f1c2d4e01", "title": "Tide Tables of the Northern Coast"},
    {"id": "3f0c6a52-5a8e-4c59-9a39-6b3f1c2d4e02", "title": "A Field Guide to Lichens"},
]
tokens = set()
devices = []


def library_item(document):
    return {**document, "description": None, "delivery": "PAGES", "allowOffline": False,
            "availability": "AVAILABLE", "expiresAt": None}


def listing(items):
    return {"items": items, "meta": {"page": 1, "limit": 20, "total": len(items), "totalPages": 1}}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))

    def send(self, status, body=b"", kind="application/json", headers=()):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def signed_in(self):
        auth = self.headers.get("Authorization", "")
        if auth.startswith("Bearer ") and auth[7:] in tokens:
            return True
        self.send(401, {"message": "Unauthorized"})
        return False

    def do_GET(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        if url.path == "/login":
            state = query.get("state", [""])[0]
            form = ('<!doctype html><title>Sign in</title><form method="post" action="/login">'
                    '<input type="hidden" name="desktop" value="1">'
                    f'<input type="hidden" name="state" value="{state}">'
                    '<input name="email"><input name="password" type="password"><button>Sign in</button></form>')
            return self.send(200, form.encode(), "text/html; charset=utf-8")
        if not self.signed_in():
            return None
        if url.path == "/api/auth/me":
            return self.send(200, USER)
        if url.path == "/api/library":
            return self.send(200, listing([library_item(d) for d in DOCUMENTS]))
        if url.path == "/api/devices":
            return self.send(200, listing(devices))
        return self.send(404, {"message": "Not found"})

    def do_POST(self):
        url = urlsplit(self.path)
        body = self.body()
        if url.path == "/login":
            form = {key: values[0] for key, values in parse_qs(body.decode()).items()}
            if form.get("email") != EMAIL or form.get("password") != PASSWORD:
                return self.send(401, b"Wrong e-mail or password", "text/plain")
            token = secrets.token_urlsafe(32)
            tokens.add(token)
            link = f"inkwarden://auth?token={token}&state={form.get('state', '')}"
            return self.send(302, b"Signed in", "text/plain", [("Location", link)])
        if not self.signed_in():
            return None
        if url.path == "/api/devices/register":
            device = {"id": str(uuid.uuid4()), "status": "ACTIVE"}
            devices.append(device)
            return self.send(201, device)
        if url.path == "/api/auth/logout":
            tokens.discard(self.headers["Authorization"][7:])
            return self.send(204)
        return self.send(404, {"message": "Not found"})


if __name__ == "__main__":
    server = ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
    print(f"listening on http://127.0.0.1:{server.server_address[1]}", flush=True)
    server.serve_forever()
