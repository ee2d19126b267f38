"""Reads one stored message with Python's own MIME parser and prints what a mail reader
would show, as JSON: decoded headers, each leaf part's type, charset and decoded text,
and the parser's complaints (defects)."""
import email
import email.policy
import json
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    sender = msg["from"]
    out = {
        "subject": str(msg["subject"]),
        "from_name": sender.addresses[0].display_name if sender.addresses else "",
        "from_address": sender.addresses[0].addr_spec if sender.addresses else "",
        "to": [a.addr_spec for a in msg["to"].addresses],
        "date": str(msg["date"]),
        "date_valid": msg["date"].datetime is not None,
        "content_type": msg.get_content_type(),
        "parts": [],
        "defects": [type(d).__name__ for d in msg.defects],
    }
    for part in msg.walk():
        if part.is_multipart():
            continue
        out["defects"] += [type(d).__name__ for d in part.defects]
        out["parts"].append({
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "text": part.get_content(),
        })
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
