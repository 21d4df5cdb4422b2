/*
 * Holds the help text as one constant string, which main prints to standard output for --help and
 * to standard error, after the reason, for a wrong command line. Options are not parsed from it:
 * main compares the arguments on its own, so an option, default or range changed there has to be
 * changed here by hand.
 */
#include "tools/radiosim/Usage.h"

namespace z70::radiosim {

// The included header's extern declaration gives this constant external linkage; without it, a
// const pointer at namespace scope would be visible in this file only. The adjacent literals join
// into one string, so each line carries its own \n.
const char* const kRadiosimUsage =
    "usage: radiosim [--com-dir DIR] [--com NAME] [--network FILE] [--log FILE] [--dump FILE]\n"
    "                [--reply-delay-ms N] [--wire-speed] [--seed N] [--flood N]\n"
    "                [--rfc2217-port N] [--tcp-port N]\n"
    "       radiosim --generate-network N [--seed N] > network.ini\n"
    "\n"
    "  --com-dir DIR         publish the port as DIR/NAME (default: $Z70_COM_DIR)\n"
    "  --com NAME            the port's name in DIR (default COM1)\n"
    "  --network FILE        the radios to simulate (default: the built-in demo network)\n"
    "  --log FILE            write every command, reply and context line to FILE\n"
    "  --dump FILE           on exit, write every radio's registers to FILE\n"
    "  --reply-delay-ms N    wait N ms before every reply (default 0)\n"
    "  --wire-speed          send each byte only after its time on the wire (10 bits a byte)\n"
    "  --seed N              seed of the status variation, drifts and jitter (default 1)\n"
    "  --flood N             from the start, N lines per second of unsolicited traffic\n"
    "  --rfc2217-port N      also serve the radios as RFC 2217 on 127.0.0.1:N (0: a free port)\n"
    "  --tcp-port N          also serve the radios as raw TCP on 127.0.0.1:N (0: a free port)\n"
    "  --generate-network N  print a network file of a master and N remote radios (1-254), exit\n"
    "  -h, --help            print this text and exit\n"
    "\n"
    "network file, per [Radio n] besides its registers: reachable=yes|no, dropout=FROM:COUNT\n"
    "  (silent on its dials FROM..FROM+COUNT-1), delay=MS (every reply MS later: slow but\n"
    "  alive), jitter=MIN:MAX (a delay drawn anew per reply, on top of delay), fault=, mismatch=,\n"
    "  ident=, alias=ID, rssi-drift=, sag=, temp-drift= (see README.md)\n";

}  // namespace z70::radiosim
