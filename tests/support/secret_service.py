#!/usr/bin/python3
"""A Secret Service of its own for the password tests: a D-Bus session bus (dbus-daemon) and
gnome-keyring's secrets component on it, unlocked with a password, with --home as the home folder
(the keyring files go to HOME/.local/share/keyrings). Writes the bus address to
--port-file + ".address", "1" to --port-file, and prints "ready" once the service answers on the
bus. Stops both on SIGTERM.
"""
import argparse
import os
import signal
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--home", required=True)
    args = parser.parse_args()

    home = args.home
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"))
    for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        os.makedirs(env[key], exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                            "--address=unix:dir=" + env["XDG_RUNTIME_DIR"]],
                           stdout=subprocess.PIPE, env=env, text=True)
    address = bus.stdout.readline().strip()
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock",
                                "--components=secrets"],
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=open(args.log, "a"), env=env)
    keyring.stdin.write(b"unlock-the-test-keyring")
    keyring.stdin.close()

    def stop(*_):
        keyring.terminate()
        bus.terminate()
        keyring.wait()
        bus.wait()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    # The service is there once its name has an owner on the bus.
    for _ in range(2000):
        answer = subprocess.run(
            ["dbus-send", "--session", "--dest=org.freedesktop.DBus", "--print-reply",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.freedesktop.secrets"], env=env, capture_output=True, text=True)
        if "boolean true" in answer.stdout:
            break
        if keyring.poll() is not None:
            stop()
        time.sleep(0.01)
    with open(args.port_file + ".address", "w") as out:
        out.write(address)
    with open(args.port_file + ".tmp", "w") as out:
        out.write("1")
    os.rename(args.port_file + ".tmp", args.port_file)
    print("ready", flush=True)
    while True:
        signal.pause()


if __name__ == "__main__":
    main()
