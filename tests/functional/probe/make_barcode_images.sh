#!/usr/bin/env bash
# Draws one symbol of each format the sales screen's camera reads, with Debian's zint: an encoder
# that shares no code with the decoder under test.
set -euo pipefail
zint="$1"
out="$2"
mkdir -p "$out"
draw() { "$zint" --scale=3 --whitesp=10 --vwhitesp=10 -b "$1" -d "$2" -o "$out/$3.png" >/dev/null; }
draw EANX 590123412345 ean13
draw EANX 9638507 ean8
draw UPCA 72527273070 upca
draw UPCE 0123456 upce
draw CODE128 Dafrel-128 code128
draw CODE39 DAFREL39 code39
draw CODE93 DAFREL93 code93
draw CODABAR A40156B codabar
draw C25INTER 12345678 itf
draw QRCODE "Dafrel QR 1234" qr
