#!/usr/bin/env python3
"""Serves the files of a folder on 127.0.0.1 with byte ranges (open and closed), ETag and
Last-Modified.
/whole/<name> sends a file in one go; /cut/<name> closes every connection after CUT bytes.
  cut_server.py <folder> <port-file> <cut-bytes>
Writes the port it listens on into <port-file>; runs until killed."""
import email.utils
import http.server
import os
import socket
import sys

folder, port_file, cut = sys.argv[1], sys.argv[2], int(sys.argv[3])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        mode, _, name = self.path.lstrip("/").partition("/")
        path = os.path.join(folder, os.path.basename(name))
        if mode not in ("whole", "cut") or not os.path.isfile(path):
            self.send_error(404)
            return
        stat = os.stat(path)
        size = stat.st_size
        etag = '"%x-%x"' % (stat.st_mtime_ns, size)
        start, end = 0, size - 1
        ranged = self.headers.get("Range", "")
        if_range = self.headers.get("If-Range")
        first, dash, last = ranged[6:].partition("-")
        partial = (ranged.startswith("bytes=") and dash and first.isdigit() and
                   (last == "" or last.isdigit()) and if_range in (None, etag))
        if partial:
            # "bytes=N-" and the closed "bytes=N-M" that segmenting clients send.
            start = int(first)
            if last:
                end = min(int(last), size - 1)
            if start >= size or end < start:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        self.send_response(206 if partial else 200)
        if partial:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.send_header("Content-Length", str(end + 1 - start))
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.end_headers()
        self.wfile.flush()
        length = end + 1 - start
        limit = length if mode == "whole" else min(length, cut)
        with open(path, "rb") as source:
            sent = 0
            while sent < limit:
                done = os.sendfile(self.connection.fileno(), source.fileno(), start + sent,
                                   min(limit - sent, 1 << 26))
                if done == 0:
                    break
                sent += done
        if limit < length:
            # The cut: the client sees the connection end short of the length.
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
