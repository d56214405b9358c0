#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

It binds port 0, writes the port to --port-file and prints "ready". Every command it sees is
logged as one line to --log ("EHLO tls=0", "AUTH LOGIN tls=1 user=alice ok=1", "RCPT <a@x>", ...),
and every message it accepts is saved whole to --mail-dir. With --cert and --key it offers STARTTLS
and wants it before AUTH; --fail STEP answers that step with a 5xx reply (helo, auth, mail, rcpt,
data, dot). It stops on SIGTERM.
"""
import argparse
import asyncio
import os
import signal
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--mail-dir", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="alice")
    parser.add_argument("--password", default="s3cret pass")
    parser.add_argument("--fail", default="")
    args = parser.parse_args()

    log = open(args.log, "a", buffering=1)

    def note(text):
        log.write(text + "\n")

    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, data):
        ok = (isinstance(data, LoginPassword) and data.login.decode() == args.user
              and data.password.decode() == args.password and args.fail != "auth")
        user = data.login.decode() if isinstance(data, LoginPassword) else ""
        note(f"AUTH {mechanism} tls={int(session.ssl is not None)} user={user} ok={int(ok)}")
        return AuthResult(success=ok, handled=False)

    class Handler:
        async def handle_HELO(self, server, session, envelope, hostname):
            note(f"HELO tls={int(session.ssl is not None)}")
            if args.fail == "helo":
                return "550 no HELO here"
            session.host_name = hostname
            return "250 test.invalid"

        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            note(f"EHLO tls={int(session.ssl is not None)}")
            if args.fail == "helo":
                return ["550 no EHLO here"]
            session.host_name = hostname
            return responses

        async def handle_MAIL(self, server, session, envelope, address, options):
            note(f"MAIL <{address}> tls={int(session.ssl is not None)}")
            if args.fail == "mail":
                return "550 no sender"
            envelope.mail_from = address
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, options):
            note(f"RCPT <{address}>")
            if args.fail == "rcpt":
                return "550 no such user"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            count = len(os.listdir(args.mail_dir))
            path = os.path.join(args.mail_dir, f"mail{count}.eml")
            with open(path, "wb") as out:
                out.write(envelope.original_content)
            note(f"MESSAGE {path}")
            if args.fail == "dot":
                return "554 not this one"
            return "250 OK queued"

    class Server(SMTP):
        async def smtp_DATA(self, arg):
            note("DATA")
            if args.fail == "data" and self.envelope.rcpt_tos:
                await self.push("554 no data today")
                return
            await super().smtp_DATA(arg)

        async def smtp_STARTTLS(self, arg):
            note("STARTTLS")
            await super().smtp_STARTTLS(arg)

        async def smtp_QUIT(self, arg):
            note("QUIT")
            await super().smtp_QUIT(arg)

    def factory():
        return Server(Handler(), hostname="test.invalid", tls_context=tls,
                      require_starttls=False, authenticator=authenticator,
                      auth_require_tls=True, auth_required=False)

    async def serve():
        server = await asyncio.get_running_loop().create_server(factory, "127.0.0.1", 0)
        port = server.sockets[0].getsockname()[1]
        with open(args.port_file + ".tmp", "w") as out:
            out.write(str(port))
        os.rename(args.port_file + ".tmp", args.port_file)
        print("ready", flush=True)
        stop = asyncio.Event()
        asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
        await stop.wait()
        server.close()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
