"""Reads one stored message with Python's own MIME parser and prints what a mail reader
would show, as JSON: decoded headers, each leaf part's type, charset and decoded text,
and the parser's complaints (defects). "relayed_texts" are the part texts once more after
every line lost its trailing white space, as some relays do to mail in transit."""
import email
import email.policy
import json
import sys


def leaf_texts(msg):
    return [p.get_content() for p in msg.walk() if not p.is_multipart()]


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    stripped = b"\r\n".join(line.rstrip(b" \t") for line in raw.split(b"\r\n"))
    relayed = email.message_from_bytes(stripped, policy=email.policy.default)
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
        "relayed_texts": leaf_texts(relayed),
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
