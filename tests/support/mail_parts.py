#!/usr/bin/python3
"""Takes a received mail apart with Python's email package, the oracle of the mail tests: writes
each attachment's decoded bytes to OUTDIR/<index> and prints one line per attachment,
"<index> <content type> <file name>", then the text part as "TEXT <repr>"."""
import email
import email.policy
import os
import sys


def main():
    path, outdir = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    index = 0
    for part in message.walk():
        if part.is_multipart():
            continue
        name = part.get_filename()
        if name is None:
            print("TEXT " + repr(part.get_content()))
            continue
        data = part.get_payload(decode=True) or b""
        with open(os.path.join(outdir, str(index)), "wb") as out:
            out.write(data)
        print(f"{index} {part.get_content_type()} {name}")
        index += 1


if __name__ == "__main__":
    main()
