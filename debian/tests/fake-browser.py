#!/usr/bin/python3
"""The user's web browser in the installed program's test: opens the login
page it is given, signs in as the test user and hands the inkwarden: link it
is sent back to the program, as a desktop would.

    fake-browser.py URL
"""
import subprocess
import sys
import urllib.error
import urllib.request
from urllib.parse import parse_qs, urlencode, urljoin, urlsplit


class Keep(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


url = sys.argv[1]
with open(sys.argv[2] if len(sys.argv) > 2 else "/dev/null", "a") as log:
    print(f"open {url}", file=log, flush=True)
    urllib.request.urlopen(url).read()
    state = parse_qs(urlsplit(url).query).get("state", [""])[0]
    form = urlencode({"email": "reader@example.org", "password": "package-test", "state": state, "desktop": "1"})
    try:
        urllib.request.build_opener(Keep).open(urljoin(url, "/login"), form.encode())
        sys.exit("the server did not answer the sign-in with a link")
    except urllib.error.HTTPError as answer:
        link = answer.headers.get("Location", "")
    print(f"link {link[:24]}…", file=log, flush=True)
    subprocess.run(["inkwarden", link], check=True)
