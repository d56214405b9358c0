#!/usr/bin/python3
"""A real FTP server with TLS on 127.0.0.1 for the FTP tests (pyftpdlib).

It binds port 0, writes the port to --port-file and prints "ready". One user (--user, --password)
has --root as home. With --cert and --key, TLS is required on the control and the data connections
(explicit FTPS, "AUTH TLS"). --no-size answers SIZE with 502, as servers without the command do; --anonymous lets anyone log on. Every
connection and log-on is logged to --log. It stops on SIGTERM.
"""
import argparse
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="alice")
    parser.add_argument("--password", default="s3cret pass")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--no-size", action="store_true")
    parser.add_argument("--anonymous", action="store_true")
    args = parser.parse_args()

    log = open(args.log, "a", buffering=1)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.anonymous:
        authorizer.add_anonymous(args.root, perm="elradfmw")

    class DataHandler(TLS_DTPHandler):
        # libcurl starts the data connection's TLS handshake as soon as it has connected, before
        # it sends the transfer command; the stock handler takes a readable data connection
        # without a transfer for a closed one and drops it. The handshake is let through.
        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()

    base = TLS_FTPHandler if args.cert else FTPHandler

    class Handler(base):
        def on_connect(self):
            log.write("CONNECT\n")

        def on_login(self, username):
            log.write(f"LOGIN {username} tls={int(bool(getattr(self, '_ssl_established', False)))}\n")

        def on_login_failed(self, username, password):
            log.write(f"LOGIN-FAILED {username}\n")

        def on_file_received(self, file):
            log.write(f"RECEIVED {os.path.relpath(file, args.root)}\n")

        def ftp_SIZE(self, path):
            if args.no_size:
                self.respond("502 Command not implemented.")
                return
            return super().ftp_SIZE(path)

    if args.cert:
        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.tls_control_required = True
        Handler.tls_data_required = True
        Handler.dtp_handler = DataHandler
    Handler.authorizer = authorizer
    Handler.passive_ports = None
    Handler.banner = "test server ready"
    Handler.auth_failed_timeout = 0  # a wrong password is answered at once

    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    with open(args.port_file + ".tmp", "w") as out:
        out.write(str(port))
    os.rename(args.port_file + ".tmp", args.port_file)
    print("ready", flush=True)

    def stop(*_):
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
