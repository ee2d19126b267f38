#!/usr/bin/env bash
# Makes throw-away certificates for the secure mail tests in FOLDER:
#   ca.pem                        the test's own authority
#   server.pem, server.key        for localhost and 127.0.0.1, issued by ca.pem
#   other-ca.pem                  an authority nobody trusts
#   stranger.pem, stranger.key    for localhost and 127.0.0.1, issued by other-ca.pem
#   elsewhere.pem, elsewhere.key  for elsewhere.test only, issued by ca.pem
# Usage: mail_test_certs.sh FOLDER
set -euo pipefail
cd "$1"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
authority() {  # name key cert
  key "$2"
  openssl req -x509 -new -key "$2" -out "$3" -days 2 -subj "/CN=$1" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign"
}
server() {  # name names issuer-cert issuer-key
  key "$1.key"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$1"
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$2" \
    >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$3" -CAkey "$4" -CAcreateserial -days 2 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}
authority "Velkaro Test CA" ca.key ca.pem
authority "Someone Else" other-ca.key other-ca.pem
server server "DNS:localhost,IP:127.0.0.1" ca.pem ca.key
server stranger "DNS:localhost,IP:127.0.0.1" other-ca.pem other-ca.key
server elsewhere "DNS:elsewhere.test" ca.pem ca.key
