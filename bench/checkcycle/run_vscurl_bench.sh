#!/usr/bin/env bash
# One check next to curl for http and https, a small page and one of 1 MiB, interleaved, and the
# longest stall of the event loop while TLS starts (checks and mail socket).
# Usage: bench/checkcycle/run_vscurl_bench.sh <build>/bin [count]
# The https server's certificate comes from an authority made here, the trust store of both the
# transfer control and curl (SSL_CERT_FILE, --cacert).
set -euo pipefail
bin=$(cd "$1" && pwd)
count=${2:-60}
. "$(dirname "$0")/common.sh"

ca=$work/ca
mkdir -p "$ca"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$ca/ca.key" \
  -out "$ca/ca.pem" -days 2 -subj "/CN=bench authority" -addext basicConstraints=critical,CA:TRUE \
  -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$ca/ext"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$ca/site.key" \
  -out "$ca/site.csr" -subj "/CN=127.0.0.1" 2>/dev/null
openssl x509 -req -in "$ca/site.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" -CAcreateserial \
  -out "$ca/site.pem" -days 2 -extfile "$ca/ext" 2>/dev/null

plain=$(start_web plain ok)
tls=$(start_web tls tls 0 "$ca/site.pem" "$ca/site.key")
export SSL_CERT_FILE=$ca/ca.pem
unset SSL_CERT_DIR http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export QT_QPA_PLATFORM=offscreen

echo "== check vs curl"
for page in / /big; do
  "$bin/vscurl_bench" vscurl "$count" "http://127.0.0.1:$plain$page" 2>/dev/null
  "$bin/vscurl_bench" vscurl "$count" "https://127.0.0.1:$tls$page" "$ca/ca.pem" 2>/dev/null
done
echo "== TLS start, the authority alone as the trust store"
"$bin/vscurl_bench" tlsstall 20 "https://127.0.0.1:$tls/" 2>/dev/null
echo "== TLS start, the system's store and the authority as the trust store"
cat /etc/ssl/certs/ca-certificates.crt "$ca/ca.pem" > "$ca/all.pem"
SSL_CERT_FILE=$ca/all.pem "$bin/vscurl_bench" tlsstall 20 "https://127.0.0.1:$tls/" 2>/dev/null
