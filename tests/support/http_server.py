#!/usr/bin/env python3
"""A scripted HTTP server for the tests, on 127.0.0.1 only (standard library only).

It binds a free port and prints that port number as its first line on standard output. It ends when its
standard input closes or on SIGTERM.

Routes come from a JSON file (--routes FILE) and from the command line:
    --route PATH BODY      answer BODY with a Content-Length
    --chunked PATH BODY    answer BODY chunked, without a Content-Length
    --hang PATH            accept the request and never answer
and files under a folder (--root DIR) are served with a Content-Length, streamed from the file.
With --tls-cert CERT --tls-key KEY it speaks HTTPS only (the test makes the certificate and trusts it).

The JSON file: {"routes": [{"path": "/changelogs/ping.txt", "method": "", "status": 200, "body": "...",
"bodyFile": "/tmp/x", "contentLength": true, "headers": [["Name", "value"]], "hang": false,
"stallAfter": -1, "endless": false, "delayMs": 0, "dripMs": 0}]}. A route with "stallAfter" N >= 0 sends
its headers and the first N bytes of its body, then never sends more nor closes; one with "dripMs" N > 0
sends its body one byte every N ms. An endless route streams chunks of its
body (or of "x") until the client goes; delayMs holds the answer back. Every key
but "path" may be left out; "bodyFile" wins over "body"; an empty "method" matches any method. A route's
path matches the request target with its query, or without it. Texts stand for bytes: each character is
one byte (Latin-1), so any byte value survives the JSON.

Each request is appended to the --log file before it is answered, one JSON array per line:
[method, target, body, name1, value1, name2, value2, ...] with the headers in the order received.
"""

import argparse
import json
import os
import shutil
import signal
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

NEVER = threading.Event()


def latin1(text):
    return text.encode("latin-1")


def load_routes(args):
    routes = []
    if args.routes:
        with open(args.routes, encoding="utf-8") as f:
            routes.extend(json.load(f).get("routes", []))
    for path, body in args.route:
        routes.append({"path": path, "body": body})
    for path, body in args.chunked:
        routes.append({"path": path, "body": body, "contentLength": False})
    for path in args.hang:
        routes.append({"path": path, "hang": True})
    for route in routes:
        if "bodyFile" in route:
            with open(route["bodyFile"], "rb") as f:
                route["bytes"] = f.read()
        else:
            route["bytes"] = latin1(route.get("body", ""))
    return routes


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in one write, without Nagle's delay: a client's delayed ACK would otherwise
    # add 40 ms to every answer.
    wbufsize = 1 << 16
    disable_nagle_algorithm = True

    def version_string(self):
        return "NimbrelTestServer"

    def log_message(self, format, *args):
        pass

    def read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def record(self, body):
        if not self.server.log_path:
            return
        entry = [self.command, self.path, body.decode("latin-1")]
        for name, value in self.headers.items():
            entry += [name, value]
        with self.server.log_lock, open(self.server.log_path, "a", encoding="ascii") as f:
            f.write(json.dumps(entry) + "\n")

    def find_route(self):
        bare = self.path.split("?", 1)[0]
        for target in (self.path, bare):
            for route in self.server.routes:
                if route["path"] == target and route.get("method", "") in ("", self.command):
                    return route
        return None

    def from_folder(self):
        root = self.server.root
        if not root:
            return None
        relative = urllib.parse.unquote(self.path.split("?", 1)[0]).lstrip("/")
        path = os.path.realpath(os.path.join(root, relative))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        return {"path": self.path, "file": path, "headers": [["Content-Type", "application/octet-stream"]]}

    def send_file(self, route):
        size = os.path.getsize(route["file"])
        self.send_response(200)
        for name, value in route["headers"]:
            self.send_header(name, value)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if self.command == "HEAD":
            return
        self.wfile.flush()
        with open(route["file"], "rb") as f:
            if isinstance(self.connection, ssl.SSLSocket):
                shutil.copyfileobj(f, self.wfile, 1 << 20)
            else:
                self.connection.sendfile(f)

    def answer(self):
        self.record(self.read_body())
        route = self.find_route() or self.from_folder() or {"status": 404, "bytes": b"Not found\n"}
        if route.get("hang"):
            self.close_connection = True
            NEVER.wait()
            return
        if route.get("delayMs"):
            time.sleep(route["delayMs"] / 1000.0)
        if route.get("endless"):
            self.stream_forever(route.get("bytes") or b"x")
            return
        if "file" in route:
            self.send_file(route)
            return
        body = route["bytes"]
        own = route.get("headers", [])
        given = {name.lower() for name, _ in own}
        self.send_response(route.get("status", 200))
        for name, value in own:
            self.send_header(name, value)  # Latin-1 encoded: each character goes out as its byte
        chunked = False
        if "content-length" in given or "transfer-encoding" in given:
            # The route framed the answer itself (perhaps wrongly, on purpose): end it by closing.
            self.send_header("Connection", "close")
            self.close_connection = True
        elif route.get("contentLength", True):
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Transfer-Encoding", "chunked")
            chunked = True
        self.end_headers()
        if self.command == "HEAD":
            return
        if chunked:
            if body:
                self.wfile.write(b"%x\r\n" % len(body) + body + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif route.get("dripMs", 0) > 0:
            self.wfile.flush()
            try:
                for i in range(len(body)):
                    self.wfile.write(body[i : i + 1])
                    self.wfile.flush()
                    time.sleep(route["dripMs"] / 1000.0)
            except (ConnectionError, OSError):
                self.close_connection = True
        elif route.get("stallAfter", -1) >= 0:
            self.wfile.write(body[: route["stallAfter"]])
            self.wfile.flush()
            self.close_connection = True
            NEVER.wait()
        else:
            self.wfile.write(body)

    def stream_forever(self, piece):
        self.close_connection = True
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = piece * max(1, 65536 // len(piece))
        framed = b"%x\r\n" % len(chunk) + chunk + b"\r\n"
        try:
            while True:
                self.wfile.write(framed)
        except (ConnectionError, OSError):
            pass

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_OPTIONS = answer


class Server(ThreadingHTTPServer):
    daemon_threads = True

    tls = None

    def get_request(self):
        sock, address = super().get_request()
        if self.tls:
            # The handshake happens in the request's own thread, on its first read.
            sock = self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, address

    def handle_error(self, request, client_address):
        # A client that gave up (a test's deadline) or refused the certificate is no fault of the server.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError, ssl.SSLError)):
            super().handle_error(request, client_address)


def exit_when_stdin_closes():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--routes", help="JSON file of routes")
    parser.add_argument("--route", nargs=2, action="append", default=[], metavar=("PATH", "BODY"))
    parser.add_argument("--chunked", nargs=2, action="append", default=[], metavar=("PATH", "BODY"))
    parser.add_argument("--hang", action="append", default=[], metavar="PATH")
    parser.add_argument("--root", help="folder whose files are served")
    parser.add_argument("--log", help="file that receives one JSON line per request")
    parser.add_argument("--tls-cert", help="PEM certificate: serve HTTPS")
    parser.add_argument("--tls-key", help="PEM private key of --tls-cert")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.tls = context
    server.routes = load_routes(args)
    server.root = os.path.realpath(args.root) if args.root else None
    server.log_path = args.log
    server.log_lock = threading.Lock()

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
