#!/usr/bin/env python3
"""Serves the files of a folder on 127.0.0.1 with byte ranges, ETag and Last-Modified.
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
        start = 0
        ranged = self.headers.get("Range", "")
        if_range = self.headers.get("If-Range")
        if ranged.startswith("bytes=") and ranged.endswith("-") and if_range in (None, etag):
            start = int(ranged[6:-1])
            if start >= size:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        self.send_response(206 if start else 200)
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        self.send_header("Content-Length", str(size - start))
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.end_headers()
        self.wfile.flush()
        limit = size - start if mode == "whole" else min(size - start, cut)
        with open(path, "rb") as source:
            sent = 0
            while sent < limit:
                done = os.sendfile(self.connection.fileno(), source.fileno(), start + sent,
                                   min(limit - sent, 1 << 26))
                if done == 0:
                    break
                sent += done
        if limit < size - start:
            # The cut: the client sees the connection end short of the length.
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
