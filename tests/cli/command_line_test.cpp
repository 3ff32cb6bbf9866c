// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as the user meets it: the real program started with valid and invalid
// arguments, without a display, its exit status and what it prints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Program.h"
#include "support/ChildProcess.h"

namespace {

// Starts the built program once per case and compares its exit status, its standard error in full
// and a piece of its standard output. The Horalith helper removes the variables that announce a
// display, so arguments accepted for the window end at the no-display message with status 1, and
// that message serves as proof that they were parsed. A second test hands the program an output
// that refuses every write.
constexpr int kExitTimeoutMs = 10000;
// Used in two ways: as the start of the help text on standard output, and as the tail of the error
// for an unknown option or a missing value. Range errors come without it.
const std::string kUsage = "Usage: horalith [options] [server...]\n";
// Compared as a whole, so it has to hold the path the program was started by, which main prints
// from argv[0].
const std::string kNoDisplay =
    std::string("horalith: no display to open its window on; without one run: xvfb-run -a ") + kProgram + "\n";
// Expected for whole numbers just outside the range, 0 and 1000000001; 1000000000 itself is
// accepted in the last case.
const std::string kRepeatRange = "horalith: --repeat: Please enter an integer between 1 and 1000000000.\n";
const std::string kDelayRange = "horalith: --delay: Please enter an integer between 0 and 60000.\n";
// Expected where the text does not give a usable number at all: a minus sign, an empty value, or
// 4294967296, which is 2 to the power of 32 and needs 33 bits.
const std::string kRepeatNumber = "horalith: --repeat: Please enter a positive integer.\n";

// One start of the program and what must come of it; `what` names the case in each failure
// message.
struct InvocationCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::string outputHas;  ///< text the standard output holds; empty: it is empty
    std::string errors;     ///< the whole standard error
};

TEST(CommandLine, AnswersEachInvocation) {
    // The statuses follow the stage a start reaches: 0 for printed text, 2 for a refusal, 1 for
    // accepted arguments that then find no display, and 3 for a refused check. The record cases
    // need -t or --check, because main looks for a display before it opens the record; without
    // either they would end with status 1 and never touch the path. Giving -d 60001 ahead of -n 0
    // shows that the order of reading is fixed and not that of the arguments.
    const InvocationCase cases[] = {
        {"help", {"--help"}, 0, kUsage + "Horalith: an interactive NTP", ""},
        {"help tells what an answer is", {"-h"}, 0, "An answer is a server-mode message", ""},
        {"version, copyright and licence", {"--version"}, 0,
         std::string("horalith ") + HORALITH_VERSION +
             "\nCopyright (C) 2026 The Horalith developers\nLicense GPL-3.0-or-later: GNU GPL version 3 or later",
         ""},
        {"version, short, ends with the warranty", {"-v"}, 0,
         "version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\nThis is free software: you are free to "
         "change and redistribute it.\nThere is NO WARRANTY, to the extent permitted by law.\n",
         ""},
        {"unknown short option", {"-x"}, 2, "", "horalith: Unknown option 'x'.\n" + kUsage},
        {"unknown long option", {"--bogus", "ntp.test"}, 2, "", "horalith: Unknown option 'bogus'.\n" + kUsage},
        {"missing value", {"ntp.test", "-n"}, 2, "", "horalith: Missing value after '-n'.\n" + kUsage},
        {"several servers, then the window needs a display", {"a.test", "b.test,c.test"}, 1, "", kNoDisplay},
        {"all addresses, then the window needs a display", {"--all-addresses", "pool.test"}, 1, "", kNoDisplay},
        {"fine timestamps, then the window needs a display", {"--fine", "ntp.test"}, 1, "", kNoDisplay},
        {"help says what the millisecond floor does and offers --fine", {"--help"}, 0,
         "short round trips can read below zero. --fine", ""},
        {"repeat 0", {"-n", "0", "ntp.test"}, 2, "", kRepeatRange},
        {"repeat above the range", {"--repeat", "1000000001"}, 2, "", kRepeatRange},
        {"repeat beyond 32 bits", {"-n", "4294967296"}, 2, "", kRepeatNumber},
        {"repeat negative", {"-n", "-3"}, 2, "", kRepeatNumber},
        {"repeat empty", {"--repeat="}, 2, "", kRepeatNumber},
        {"delay above the range", {"-t", "-d", "60001", "ntp.test"}, 2, "", kDelayRange},
        {"delay not a whole number", {"--delay", "1e3"}, 2, "",
         "horalith: --delay: Please enter a positive integer.\n"},
        {"repeat is read before delay", {"-d", "60001", "-n", "0"}, 2, "", kRepeatRange},
        {"record in a missing folder", {"-t", "-r", "/nonexistent-horalith/record.jsonl"}, 2, "",
         "horalith: cannot write the record to /nonexistent-horalith/record.jsonl: No such file or directory\n"},
        {"record is a folder", {"--terminal", "--record", "/tmp"}, 2, "",
         "horalith: cannot write the record to /tmp: Is a directory\n"},
        {"NTS port 0", {"-t", "--nts", "--nts-port", "0", "ntp.test"}, 2, "",
         "horalith: --nts-port: Please enter an integer between 1 and 65535.\n"},
        {"NTS port beyond 16 bits", {"--nts", "--nts-port", "65536"}, 2, "",
         "horalith: --nts-port: Please enter an integer between 1 and 65535.\n"},
        {"NTS trusted certificates that cannot be read", {"-t", "--nts", "--nts-ca", "/nonexistent-horalith/ca.pem"}, 2,
         "", "horalith: --nts-ca: cannot read /nonexistent-horalith/ca.pem: No such file or directory\n"},
        {"NTS with its port and certificates, then the window needs a display",
         {"--nts", "--nts-port", "65535", "--nts-ca", "/dev/null", "nts.test"}, 1, "", kNoDisplay},
        {"help names the NTS options", {"--help"}, 0, "--nts-ca <FILE>", ""},
        {"the window needs a display", {}, 1, "", kNoDisplay},
        {"servers with ports, then the window needs a display", {"a.test:1123", "[::1]:65535", "192.0.2.1:1"}, 1,
         "", kNoDisplay},
        {"a port beyond 65535", {"-t", "a.test", "b.test:65536"}, 2, "",
         "horalith: \"b.test:65536\": the port must be a number from 1 to 65535.\n"},
        {"port 0 in brackets", {"[2001:db8::1]:0"}, 2, "",
         "horalith: \"[2001:db8::1]:0\": the port must be a number from 1 to 65535.\n"},
        {"the check's thresholds without the check", {"-t", "-w", "1", "a.test"}, 2, "",
         "horalith: --warning, --critical and --unknown-if-no-answer go with --check.\n"},
        {"help names the check", {"--help"}, 0, "--unknown-if-no-answer", ""},
        // A check's refusal is its UNKNOWN line on standard output, as monitoring systems read it.
        {"a check without a server", {"--check"}, 3, "NTP UNKNOWN: no server to check\n", ""},
        {"a check with a bad port", {"--check", "-w", "1", "a.test:0"}, 3,
         "NTP UNKNOWN: \"a.test:0\": the port must be a number from 1 to 65535.\n", ""},
        {"a check with a threshold that is no number", {"--check", "-c", "one", "a.test"}, 3,
         "NTP UNKNOWN: --critical: Please enter a number of seconds, 0 or more.\n", ""},
        {"a check with a negative threshold", {"--check", "-w", "-0.5", "a.test"}, 3,
         "NTP UNKNOWN: --warning: Please enter a number of seconds, 0 or more.\n", ""},
        {"a check with an unknown option", {"-x", "--check", "a.test"}, 3, "NTP UNKNOWN: Unknown option 'x'.\n", ""},
        {"a check with a repeat out of range", {"--check", "-n", "0", "a.test"}, 3,
         "NTP UNKNOWN: --repeat: Please enter an integer between 1 and 1000000000.\n", ""},
        {"a check that would press Query", {"--check", "-q", "a.test"}, 3,
         "NTP UNKNOWN: --query opens the window, which --check does not.\n", ""},
        {"a check whose record cannot be written", {"--check", "-r", "/tmp", "a.test"}, 3,
         "NTP UNKNOWN: cannot write the record to /tmp: Is a directory\n", ""},
        {"the bounds themselves pass, then the window needs a display",
         {"-n", "1000000000", "-d", "60000", "-q", "ntp.test"}, 1, "", kNoDisplay},
    };
    for (const InvocationCase& c : cases) {
        // The two outputs are captured apart, since a refusal must appear on one of them and leave
        // the other empty.
        ChildProcess horalith(Horalith(c.arguments), ErrorOutput::Apart);
        // The exit status and the outputs are compared only once the program has ended. A start
        // that keeps running past the limit stops the whole test here, while a wrong status or
        // text below lets the remaining cases run.
        ASSERT_TRUE(horalith.WaitForExit(kExitTimeoutMs)) << c.what;
        EXPECT_EQ(horalith.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(horalith.Errors(), c.errors) << c.what;
        // An empty text needs its own branch: find would locate it at position 0 of whatever was
        // printed, and the case could not fail.
        if (c.outputHas.empty())
            EXPECT_EQ(horalith.Output(), "") << c.what;
        else
            EXPECT_NE(horalith.Output().find(c.outputHas), std::string::npos) << c.what << ": " << horalith.Output();
    }
}

TEST(CommandLine, HelpAndVersionToAFullOutputFailAsGnuToolsDo) {
    // On Linux each write to /dev/full fails with ENOSPC, which stands in for a full disk.
    // O_CLOEXEC keeps this descriptor itself from staying open in the programs started below.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // Both options end in the same branch of main, which prints the text and lets a failed print
    // decide the exit status.
    for (const char* option : {"--help", "--version"}) {
        ChildProcess horalith(Horalith({option}), ErrorOutput::Apart, full);
        ASSERT_TRUE(horalith.WaitForExit(kExitTimeoutMs)) << option;
        // Without the failure the status would be 0, as the first test expects for the same
        // options.
        EXPECT_EQ(horalith.exitCode, 3) << option;
        EXPECT_EQ(horalith.Errors(), "horalith: write error: No space left on device\n") << option;
    }
    close(full);
}

}  // namespace
