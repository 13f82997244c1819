#!/usr/bin/env python3
"""Writes data/golden.cfg5 from the setup-file layout, independently of the C++
writer. The records are those of GoldenContent() in setup_file_test.cpp."""
import os

CRLF = b"\r\n"


def cp(text):
    return text.encode("cp932")


def block(key, data):
    lines = []
    for i in range(0, len(data), 16):
        vals = ",".join("%02X" % b for b in data[i:i + 16])
        lines.append((key + "=" if i == 0 else " " * 13 + ",") + vals)
    return [l.encode() for l in lines]


def common_lines(r, x25_dest):
    out = []
    kv = lambda k, v: out.append(("%s=%s" % (k, v)).encode())
    j = lambda vs: ",".join(str(v) for v in vs)
    kv("IP", j(r["ip"]))
    kv("LA", r["la"])
    for key, entry in x25_dest:
        kv(key, j(r["dest"].get(entry, [0] * 5)))
    routes = r["routes"]
    if r["x25"]:
        for name in ("GWT_ADR_", "DESTNET_ADR_", "ATEMSK_ADR_"):
            for n in range(1, 33):
                kv(name + str(n), j(routes.get((name, n), [0] * 4)))
    else:
        for n in range(1, 33):
            for name in ("GWT_ADR_", "DESTNET_ADR_", "ATEMSK_ADR_"):
                kv(name + str(n), j(routes.get((name, n), [0] * 4)))
    kv("MSK_ADR", j(r["msk"]))
    kv("PALWYN_IP", j(r["palwyn"]))
    kv("MAC_ADR", ",".join("%02X" % b for b in r["mac"]))
    kv("MYPORT", r["myport"])
    kv("REMOTEPORT", r["remoteport"])
    for name, b in (("TCP_DOUITSU", r["douitsu"]), ("TCP_BETSU", r["betsu"])):
        kv(name + "_TANI", 1 if b & 0x80 else 0)
        kv(name + "_DATA", b & 0x7F)
    kv("TCP_RETRY_SU", r["retry"])
    kv("ARP_TABLE", r["arp"])
    kv("WINDOWS_FLOW", r["flow"])
    kv("WINDOWS_SIZE", r["wsize"][1] * 256 + r["wsize"][0])
    kv("R_REQ_RETRY", r["rreq"])
    kv("ARP_TABLE_SEND_NG", r["sendng"])
    out.append(b"")
    return out


def blank_record(x25):
    return dict(x25=x25, ip=[0] * 4, la=0, dest={}, routes={}, msk=[0] * 4, palwyn=[0] * 4, mac=[0] * 6,
                myport=0, remoteport=0, douitsu=0, betsu=0, retry=0, arp=0, flow=0, wsize=[0, 0], rreq=0,
                sendng=0)


def main():
    lines = [b"CFGVERSION=610", b"[BEGIN_USER]",
             cp("R-001,2026,12,12,システム"),
             cp("顧客,C1,営業部,山田,03-1234-5678,123,03-1234-5679"),
             cp("ｴﾝﾄﾞ,E2,,,,,a,b"),
             b"[END_USER]"]
    # Slot 1: standard layout, BSC.
    s1 = blank_record(False)
    s1.update(ip=[192, 168, 0, 1], la=1, myport=5030, remoteport=1024,
              dest={0: [10, 1, 2, 9, 3], 1: [172, 16, 0, 2, 0]},
              routes={("GWT_ADR_", 1): [192, 168, 0, 254], ("DESTNET_ADR_", 1): [10, 0, 0, 0],
                      ("ATEMSK_ADR_", 1): [255, 0, 0, 0], ("GWT_ADR_", 32): [1, 2, 3, 4]},
              msk=[255, 255, 255, 0], palwyn=[192, 168, 0, 100], mac=[0x00, 0x1F, 0x02, 0xAB, 0xCD, 0xEF],
              douitsu=0x85, betsu=0x0A, retry=3, arp=1, flow=2, wsize=[0x00, 0x10], rreq=5, sendng=1)
    # Slot 5: X.25 layout, protocol code 4.
    s5 = blank_record(True)
    s5.update(ip=[10, 0, 0, 5], la=2, dest={247: [1, 1, 1, 1, 1]}, routes={("ATEMSK_ADR_", 2): [255, 255, 0, 0]})
    for slot in range(15):
        if slot == 1:
            lines.append(b"[BEGIN_SETUP_1]")
            lines.append(b"PROTCOLKIND=0")
            for n in range(4):
                lines += block("PARAMETER_CH%d" % (n + 1), bytes((i + 16 * n) & 0xFF for i in range(1024)))
            lines += block("PARAMETER_RMK", bytes((i * 5) & 0xFF for i in range(3072)))
            lines += common_lines(s1, [("DEST(CH%d)" % n, n - 1) for n in range(1, 5)])
        elif slot == 5:
            lines.append(b"[BEGIN_SETUP_5]")
            lines.append(b"PROTCOLKIND=4")
            lines += block("PARAMETER_CH1", bytes((i * 3) & 0xFF for i in range(4096)))
            lines += [b"PARAMETER_CH2=*", b"PARAMETER_CH3=*", b"PARAMETER_CH4=*"]
            lines += block("PARAMETER_RMK", bytes(3072))
            lines += common_lines(s5, [("DEST(CH1_%d)" % l, l - 1) for l in range(1, 249)])
        else:
            lines.append(b"")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "golden.cfg5")
    with open(path, "wb") as f:
        f.write(b"".join(l + CRLF for l in lines))


main()
