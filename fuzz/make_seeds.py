#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus from real traffic.

Runs the radio simulator (its demo network) on a pseudo-terminal, reads every configuration
register of a local type 0 radio and of remote type 1 and type 2 radios the way a read does,
and turns the bytes the radios sent into seeds: raw reply bytes for the receive path and the
parity-mark decoder, (register, reply) records for the panel's conversions. The INI seeds are
the simulator's network file and small project and settings files in the program's format.

    fuzz/make_seeds.py build/bin/radiosim
"""
import os
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

# Register -> parameter of the two register maps (types 0 and 1; type 2), in read order.
REGS_V2 = [(r, r) for r in [1, 0, 2, 3, 4, 5, 6, 7, 8, 10, 13, 15, 16, 17, 20, 21, 22, 23, 24,
                            25, 26] + list(range(30, 42))]
REGS_IO = REGS_V2 + [(r, r) for r in [100, 101, 102, 110, 111, 112, 113, 114]]
REGS_V1 = [(1, 1), (0, 0), (2, 2), (3, 3), (4, 14), (5, 4), (6, 5), (7, 6), (8, 7), (10, 10),
           (12, 12), (13, 13), (15, 15), (20, 20), (21, 21), (22, 22), (23, 23), (24, 24),
           (25, 25), (26, 26)] + [(r, r) for r in range(30, 42)]

# The catalogue order of FormValuesFuzz.cpp (kParms).
PARMS = [-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26,
         *range(30, 42), 100, 101, 102, 110, 111, 112, 113, 114]


class Port:
    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        attrs = termios.tcgetattr(self.fd)
        attrs[4] = attrs[5] = termios.B9600
        termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        self.received = b""

    def command(self, text, wait=0.15):
        os.write(self.fd, text.encode() + b"\r")
        got = b""
        deadline = time.time() + wait
        while time.time() < deadline:
            try:
                os.set_blocking(self.fd, False)
                chunk = os.read(self.fd, 4096)
                got += chunk
                deadline = time.time() + wait
            except BlockingIOError:
                time.sleep(0.01)
        self.received += got
        return got


def lines_of(reply):
    return [l for l in reply.replace(b"\n\r", b"\r\n").split(b"\r\n") if l]


def read_radio(port, regs, dial=None):
    """Returns the raw bytes of the session and its (parameter, reply) records."""
    port.received = b""
    records = []
    port.command("+++", wait=1.2)
    if dial is not None:
        port.command("ATD%d" % dial, wait=0.5)
    ident = lines_of(port.command("ATI"))
    if ident:
        records.append((-1, ident[0]))
    for reg, parm in regs:
        reply = lines_of(port.command("ATS%d?" % reg))
        if reply:
            records.append((parm, reply[0]))
    port.command("ATH")
    return port.received, records


def write(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


def form_records(records, radio_type):
    out = b""
    for parm, text in records:
        choice = bytes([PARMS.index(parm)]) if parm in PARMS else b"\xff" + struct.pack("<h", parm)
        # V1 flag (type 2), and for the identification the radio type in bits 1-2.
        flags = (1 if radio_type == 2 else 0) | (radio_type << 1)
        out += choice + bytes([flags, len(text[:255])]) + text[:255]
    return out


def parity_marked(raw):
    """The reply bytes as a tty with parity marking delivers them after a few line errors."""
    out = raw.replace(b"\xff", b"\xff\xff")
    third = len(out) // 3
    return (out[:third] + b"\xff\x00K" + out[third:2 * third] + b"\xff\x00\x00" +
            out[2 * third:] + b"\xff")


def ini_ops(ops):
    out = b""
    for op, section, key, value in ops:
        out += bytes([op])
        for part in (section, key, value):
            out += bytes([len(part)]) + part
    return out


def ini_seed(content, ops):
    return struct.pack("<H", len(content)) + content + ini_ops(ops)


def main():
    sim_exe = sys.argv[1]
    with tempfile.TemporaryDirectory() as com_dir:
        sim = subprocess.Popen([sim_exe, "--com-dir", com_dir, "--com", "COM1"],
                               stdout=subprocess.PIPE, text=True)
        try:
            sim.stdout.readline()
            port = Port(os.path.join(com_dir, "COM1"))
            sessions = {
                "type0_local": read_radio(port, REGS_IO),
                "type1_remote": read_radio(port, REGS_V2, dial=2),
                "type2_remote": read_radio(port, REGS_V1, dial=3),
            }
        finally:
            sim.terminate()
            sim.wait()

    for name, (raw, records) in sessions.items():
        radio_type = int(name[4])
        write("receive_path", name, b"\x00\x07" + raw)
        write("parmrk_decoder", name, b"\x06\x07" + parity_marked(raw))
        write("receive_path", name + "_marked", b"\x06\x07" + parity_marked(raw))
        records_bytes = form_records(records, radio_type)
        write("form_values", name + "_local", b"\x00" + records_bytes)
        write("form_values", name + "_project", b"\x81" + records_bytes)
        write("form_values", name + "_discovery", b"\x82" + records_bytes)
    # Replies with a CR inside the line (the line rules keep it) must not reach a command.
    write("form_values", "reply_with_cr",
          b"\x00" + form_records([(101, b"17\rAT&F"), (0, b"\re"), (113, b"1\n0")], 0))
    write("form_values", "reply_with_cr_project", b"\x01" + form_records([(0, b"\re")], 0))
    # A line one byte longer than the line buffer, its CR the buffer's last byte: dropped, and
    # the next line is whole again; then a line that goes on well past the buffer.
    write("receive_path", "overlong",
          b"\x00\x07" + b"A" * 4095 + b"\r\nOK\r\n" + b"B" * 4200 + b"\r\nOK\r\n")
    # Round trip of the decoder: (mark, byte) pairs with literal FF and a break.
    write("parmrk_decoder", "roundtrip",
          b"\x07\x03" + bytes(sum(([m, b] for m, b in
                                   [(0, 0x4f), (0, 0x4b), (1, 0x0d), (0, 0xff), (1, 0x00),
                                    (0, 0x0a), (1, 0xff)]), [])))

    with open(os.path.join(HERE, "..", "tools", "radiosim", "demo-network.ini"), "rb") as f:
        network = f.read()
    project = (b"[Program]\r\nProduct=Z70 Configurator\r\n"
               b"Version=revision 2.10 [Build: 5931] on 2004/05/17 at 09:55\r\n"
               b"[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\nRF Band=2\r\nFlush Time=1200\r\n"
               b"ReTX Broadcasts=Yes\r\nRepeaters=No\r\ns30=902.7\r\ns31=915.2\r\ns32=\r\n"
               b"[Radio7]\r\nRadio ID=7\r\nRadio Name=Radio 007\r\nRadio Mode=Slave\r\n"
               b"Roaming=No\r\nMaster ID=0\r\nRetries=10\r\nAuto-Routing=Disable\r\n"
               b"Buffer Mode=Character\r\nRadio Model=\r\nBaud rate=9600\r\nData Bits=8\r\n"
               b"Stop Bits=1\r\nParity=None\r\nHandshaking=No\r\n")
    settings = (b"[General]\nComPort=COM1\nBaud rate=19200\nData Bits=8\nStop Bits=1\n"
                b"Parity=None\nautoConfig=-1\nfile1=/home/tech/site.Z70\n")
    project_ops = [(0x10, b"Radio7", b"Retries", b" 12 "),
                   (0x00, b"radio9", b"Radio Name", b"Radio 009"),
                   (0x31, b"", b"", b"\x00\x00\x01\x00"),
                   (0x02, b"Radio7", b"Emulation Mode", b""),
                   (0x03, b"RADIO7", b"", b""),
                   (0x00, b"Project", b"Group=ID", b"1"),
                   (0x00, b"Project", b"Group ID", b"1\r\n[Program]")]
    write("ini_file", "project", ini_seed(project, project_ops))
    write("ini_file", "network", ini_seed(network, [(0x30, b"a", b"b", b"S99=1"),
                                                     (0x13, b"x", b"", b"")]))
    write("ini_file", "settings", ini_seed(settings, [(0x21, b"General", b"k", b"\x80\x00")]))
    write("ini_file", "damaged", ini_seed(b"x=1\n[A\n=2\n [a] \n;c=3\nB = 4 \r\n[]\nk=\n[a]\nb=5",
                                          [(0x30, b"", b"", b"v"), (0x02, b"a", b"b", b"")]))


if __name__ == "__main__":
    main()
