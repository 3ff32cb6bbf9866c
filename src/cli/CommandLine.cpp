// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFile>
#include <climits>
#include <cmath>
#include <string>

#include "platform/HostPort.h"
#include "run/ServerItems.h"

namespace {

// Turns the program's arguments into a CommandLine that says whether to go on, print a text or
// refuse, and with what exit code. ParseCommandLine declares the options, lets QCommandLineParser
// split the arguments, answers help and version, then reads each value through a helper that
// returns a message on failure and nothing on success. The first message ends the parsing. Whether
// the arguments ask for a check is settled before parsing, because that decides the form a refusal
// takes. Nothing is printed here and the process is not ended; the caller gets the text and the
// code.
constexpr const char* kProgram = "horalith";
/// What QCommandLineParser puts in the usage line when no application object names the program.
constexpr const char* kNamePlaceholder = "<executable_name>";

// Shown as it stands in the help, between the usage line and the options, so its lines are broken
// by hand. It repeats facts the code holds elsewhere, among them the check's exit statuses
// (CheckState), the layout of the status line (CheckOutput) and the trust rules (Distrust); a
// change there needs one here.
constexpr const char* kDescription =
    "Horalith: an interactive NTP (version 3) test tool. Without options it opens its window.\n"
    "\n"
    "The servers fill the window's server box, -n and -d its Repeat and Delay, and -q presses\n"
    "Query. With -t there is no window: Horalith sends Repeat requests to each server, one\n"
    "Delay apart (the first one Delay after the start), prints every line the window's log\n"
    "would show as it comes, waits one more Delay (at least 1 s) for late answers and prints\n"
    "one summary line. Without a server it only listens and prints what arrives. Ctrl+C or\n"
    "SIGTERM end it early, with the summary.\n"
    "\n"
    "Several servers, separated by spaces or commas, are asked side by side: each tick sends\n"
    "one request to each. With -a a name stands for every address it resolves to. The\n"
    "summary then starts with one line per server, counting the answers that came from its\n"
    "address and echo a request sent to it; with three or more servers, one whose median\n"
    "offset lies far from the others' is said to disagree.\n"
    "\n"
    "Without --fine every timestamp Horalith sends or reads is cut to the whole millisecond\n"
    "(the time base of its NTP version 3 reports): offsets are then off by up to about 1 ms\n"
    "and short round trips can read below zero. --fine stamps requests just before they\n"
    "leave and arrivals with the kernel's stamp, to the nanosecond, serves replies stamped\n"
    "the same way with the clock's measured precision, and shows microseconds.\n"
    "\n"
    "An answer is a server-mode message that answers a request of the run, once. Exit\n"
    "status: 0 when there were at least as many answers as requests (with several servers:\n"
    "when every server answered every request), 1 when there were fewer, 2 for a command line\n"
    "or record file that is refused, 3 (whatever the answers) when a line could not be written\n"
    "to standard output or to the record.\n"
    "\n"
    "With --nts each server is asked over Network Time Security: a key exchange (TLS 1.3, the\n"
    "certificate checked) gives keys, cookies and the NTP server to ask, and shows one line;\n"
    "each answer then says whether it is authenticated. An answer that is not is no answer.\n"
    "The exit status is then 0 only when every key exchange worked and every request got an\n"
    "authenticated answer.\n"
    "\n"
    "The record (-r) gets one JSON object per line for each message the log reports and for\n"
    "each \"Non NTP data received\"; an existing file is appended to. Each line is written\n"
    "whole or not at all. Lines that cannot be written (a full disk, the file removed or made\n"
    "read-only) are counted: standard error says why once, a \"not-recorded\" line gives their\n"
    "count once writing works again, and the summary says how many there were. When standard\n"
    "output fails (a pipe closed by its reader, a full disk), printing stops with one line on\n"
    "standard error; the run, the record and the answers to other hosts go on, and the summary\n"
    "goes to standard error.\n"
    "\n"
    "A server may be given with a port: name:port, 192.0.2.1:port, [2001:db8::1]:port (an IPv6\n"
    "address without brackets has no port); without one it is asked on port 123.\n"
    "\n"
    "--check makes Horalith a monitoring check: it sends -n requests to each server, -d apart,\n"
    "and prints one status line such as\n"
    "  NTP OK: offset 0.000123 s from ntp1.example|offset=0.000123s;0.5;1;\n"
    "and nothing else (with several servers, a line for each server follows, each with a\n"
    "perfdata label offset_SERVER). A server's offset is the median of its answers. Its state\n"
    "is WARNING when the absolute offset is over -w, CRITICAL when over -c, CRITICAL when it\n"
    "did not answer (UNKNOWN with --unknown-if-no-answer) or answered with leap indicator 3,\n"
    "stratum 0 (a kiss code, named and explained) or stratum 16 and above; the worst server\n"
    "decides. Exit status: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (a command line that is\n"
    "refused).";

/// Whether `arguments` ask for the check, whose refusals take the check's form.
bool AsksForCheck(const QStringList& arguments) {
    // Reads the raw list, since the answer is needed even when the parser rejects the arguments.
    // mid(1) skips the program's name. After "--" everything is a server, so in "-- --check" the
    // last word does not ask for a check.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QStringLiteral("--")) return false;
        if (argument == QStringLiteral("--check")) return true;
    }
    return false;
}

// toStdString gives UTF-8, so server texts and paths leave here in UTF-8 whatever encoding the
// arguments came in.
std::string Text(const QString& text) { return text.toStdString(); }

/// Reads `option` into `value` as the dialog reads its Repeat and Delay boxes. Nothing
/// when the option is absent or taken; otherwise the dialog's message, after the option.
std::optional<QString> ReadBounded(const QCommandLineParser& parser, const QCommandLineOption& option, UINT minVal,
                                   UINT maxVal, UINT& value) {
    // An absent option leaves `value` untouched, so the default already in the settings stands.
    if (!parser.isSet(option)) return std::nullopt;
    UINT read = 0;
    // The long name is the last one declared: for {"n", "repeat"} the message starts with
    // "--repeat: ", even when the user typed -n.
    const QString prefix = QStringLiteral("--") + option.names().last() + QStringLiteral(": ");
    // When an option is given more than once the parser returns its last value, so "-n 2 -n 5"
    // reads 5.
    if (!ParseUInt(parser.value(option), read)) return prefix + QString::fromLatin1(kParseUIntMessage);
    if (read < minVal || read > maxVal) return prefix + RangeMessage(minVal, maxVal);
    // Written only after both tests, so a refused number never reaches the settings.
    value = read;
    return std::nullopt;
}

/// A port, read as ReadBounded reads a number and then as a server text's port is read.
/// Nothing when the option is absent; otherwise the message, after the option.
std::optional<QString> ReadPortOption(const QCommandLineParser& parser, const QCommandLineOption& option,
                                      unsigned short& port) {
    UINT number = 0;
    // The whole UINT range is let through here, so that the port's own limits are applied by
    // ReadPort and the message names 1 to kHighestPort instead of the range of a UINT.
    if (const auto message = ReadBounded(parser, option, 0, UINT_MAX, number)) return message;
    // The test for an absent option must come first: `number` is then still 0, which nobody typed,
    // and ReadPort would be asked about it. ReadPort takes text, so the number is turned back into
    // digits; "0080" reaches it as "80".
    if (!parser.isSet(option) || ReadPort(std::to_string(number), port)) return std::nullopt;
    return QStringLiteral("--") + option.names().last() + QStringLiteral(": ") + RangeMessage(1, kHighestPort);
}

/// A threshold in seconds: a finite number, 0 or more. Nothing when the option is absent or
/// taken; otherwise the message, after the option.
std::optional<QString> ReadSeconds(const QCommandLineParser& parser, const QCommandLineOption& option,
                                   std::optional<double>& value) {
    if (!parser.isSet(option)) return std::nullopt;
    bool ok = false;
    const double read = parser.value(option).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read) || read < 0)
        return QStringLiteral("--") + option.names().last() +
               QStringLiteral(": Please enter a number of seconds, 0 or more.");
    value = read;
    return std::nullopt;
}

// The message follows the program's name and ends its line. The usage line is added only when
// given, which ParseCommandLine does just for arguments the parser itself could not read.
CommandLine Refused(const QString& message, const QString& usage = QString()) {
    CommandLine refused;
    refused.outcome = CommandLine::Outcome::Refuse;
    refused.exitCode = kRefusedExitCode;
    refused.text = Text(QString::fromLatin1(kProgram) + QStringLiteral(": ") + message + QLatin1Char('\n'));
    if (!usage.isEmpty()) refused.text += Text(usage + QLatin1Char('\n'));
    return refused;
}

// Serves help and version, which end with 0, and also a check's refusal, which passes its own
// code.
CommandLine Printed(std::string text, int exitCode = 0) {
    CommandLine printed;
    printed.outcome = CommandLine::Outcome::Print;
    printed.text = std::move(text);
    printed.exitCode = exitCode;
    return printed;
}

/// A refusal of a check: its UNKNOWN line on standard output.
CommandLine CheckRefused(const QString& message) {
    // The outcome is Print rather than Refuse, as the line is the check's proper result. "no
    // server to check" gives "NTP UNKNOWN: no server to check" and exit code 3.
    return Printed(UnknownLine(Text(message)), static_cast<int>(CheckState::Unknown));
}

}  // namespace

// Keeps the program's name as the first entry: both AsksForCheck and QCommandLineParser::parse
// skip that entry, so without it the first real argument would be lost.
QStringList ArgumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine ParseCommandLine(const QStringList& arguments, const char* version, const char* notice) {
    const bool checking = AsksForCheck(arguments);
    // Picks the form of a refusal once for the steps that use it. For a check the usage line is
    // dropped, which keeps the output to the single status line.
    const auto refuse = [checking](const QString& message, const QString& usage = QString()) {
        return checking ? CheckRefused(message) : Refused(message, usage);
    };
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // The ranges and defaults in these texts are written by hand. The bounds applied are the
    // constants passed to ReadBounded below, and no default is given to the parser, so an option
    // left out reads as not set.
    const QCommandLineOption repeat({"n", "repeat"}, "Requests in a run, 1 to 1000000000 (default 1).", "N");
    const QCommandLineOption delay({"d", "delay"},
                                   "Milliseconds between requests, 0 to 60000 (default 0; the timer ticks at least "
                                   "every 10 ms).",
                                   "MS");
    const QCommandLineOption query({"q", "query"}, "Press Query once the window is up.");
    const QCommandLineOption terminal({"t", "terminal"}, "No window: print the log's lines and a summary.");
    const QCommandLineOption record({"r", "record"}, "Append one JSON line per message to FILE.", "FILE");
    const QCommandLineOption allAddresses({"a", "all-addresses"},
                                          "A server name stands for every address it resolves to.");
    const QCommandLineOption check("check", "No window: a monitoring check; prints one status line and exits 0 OK, "
                                            "1 WARNING, 2 CRITICAL or 3 UNKNOWN.");
    const QCommandLineOption warning({"w", "warning"},
                                     "With --check: WARNING when the absolute offset is over SECONDS.", "SECONDS");
    const QCommandLineOption critical({"c", "critical"},
                                      "With --check: CRITICAL when the absolute offset is over SECONDS.", "SECONDS");
    const QCommandLineOption unknownIfNoAnswer("unknown-if-no-answer",
                                               "With --check: a server without an answer is UNKNOWN, not CRITICAL.");
    const QCommandLineOption fine("fine",
                                  "Fine timestamps: requests, replies and arrivals to the nanosecond; the log shows "
                                  "microseconds.");
    const QCommandLineOption nts("nts",
                                 "Ask every server over Network Time Security: a key exchange first, then "
                                 "authenticated requests.");
    const QCommandLineOption ntsCa("nts-ca", "With --nts, trust the PEM certificates in FILE besides the system's.",
                                   "FILE");
    const QCommandLineOption ntsPort("nts-port", "With --nts, the key exchange port, 1 to 65535 (default 4460).",
                                     "PORT");
    // Help and version are plain options here, so the parser does nothing about them by itself;
    // the isSet tests below answer them.
    const QCommandLineOption help({"h", "help"}, "Show this help and end.");
    const QCommandLineOption versionOption({"v", "version"}, "Show the version and end.");
    // Must come before helpText and parse, which know only the options added so far. An option
    // declared above but missing from this list would be refused as unknown.
    parser.addOptions({repeat, delay, query, terminal, record, allAddresses, check, warning, critical,
                       unknownIfNoAnswer, fine, nts, ntsCa, ntsPort, help, versionOption});
    parser.addPositionalArgument("servers",
                                 "The NTP servers: host names, IPv4 or IPv6 addresses, each with :port when not 123 "
                                 "([address]:port for IPv6), separated by spaces or commas.",
                                 "[server...]");

    const QString helpText =
        parser.helpText().replace(QString::fromLatin1(kNamePlaceholder), QString::fromLatin1(kProgram));
    // The help text starts with the usage line, so its first line is all a refusal needs to show.
    const QString usage = helpText.section(QLatin1Char('\n'), 0, 0);
    // parse only reports a failure, where process would print the error and end the program. It
    // comes before the help test, so an unknown option beside --help is refused instead of showing
    // the help.
    if (!parser.parse(arguments)) return refuse(parser.errorText(), usage);
    // Help comes before version, and both before any value is examined: "--help -n 0" shows the
    // help and does not complain about the 0. This holds with --check too, and the exit code is
    // then 0.
    if (parser.isSet(help)) return Printed(Text(helpText));
    // The notice is appended as given, with no newline added after it.
    if (parser.isSet(versionOption)) return Printed(std::string(kProgram) + ' ' + version + '\n' + notice);
    const QStringList servers = parser.positionalArguments();

    CommandLine command;
    CommandLineOptions& options = command.options;
    // In the dialog's order: Repeat first.
    if (const auto message = ReadBounded(parser, repeat, kMinRepeat, kMaxRepeat, options.run.repeat))
        return refuse(*message);
    // Each reader returns at once with its message, so when both numbers are out of range only the
    // one for --repeat is shown.
    if (const auto message = ReadBounded(parser, delay, kMinDelay, kMaxDelay, options.run.delay))
        return refuse(*message);
    // The shell may have split the servers into several arguments. Joined with spaces they form
    // one text, as in the window's server box: the arguments "a,b" and "c" become "a,b c".
    options.run.server = Text(servers.join(QLatin1Char(' ')));
    // Runs for every mode and before the check's own tests, so a malformed server is reported
    // ahead of a bad threshold.
    if (const auto message = ServerTextError(options.run.server)) return refuse(QString::fromStdString(*message));
    if (checking) {
        // Filled aside and assigned to the options only at the end, once every refusal that
        // belongs to the check is behind.
        CheckOptions checkOptions;
        if (const auto message = ReadSeconds(parser, warning, checkOptions.warning)) return refuse(*message);
        if (const auto message = ReadSeconds(parser, critical, checkOptions.critical)) return refuse(*message);
        if (parser.isSet(query)) return refuse(QStringLiteral("--query opens the window, which --check does not."));
        // Counts the items the text splits into instead of testing whether it is empty, as the run
        // does when it looks up names. Only a check needs a server; without --check an empty text
        // is accepted, and the terminal run then just listens.
        if (ServerItems(options.run.server).empty()) return refuse(QStringLiteral("no server to check"));
        checkOptions.unknownIfNoAnswer = parser.isSet(unknownIfNoAnswer);
        options.check = checkOptions;
    } else if (parser.isSet(warning) || parser.isSet(critical) || parser.isSet(unknownIfNoAnswer)) {
        // Refused rather than ignored, so that a user who forgot --check learns of it instead of
        // getting an ordinary run without thresholds.
        return refuse(QStringLiteral("--warning, --critical and --unknown-if-no-answer go with --check."));
    }
    options.run.allAddresses = parser.isSet(allAddresses);
    options.run.fine = parser.isSet(fine);
    options.query = parser.isSet(query);
    options.terminal = parser.isSet(terminal);
    // Only the path is kept; the record is not opened here, so a path that cannot be written is
    // not noticed at this point.
    if (parser.isSet(record)) options.recordPath = Text(parser.value(record));
    options.run.nts.on = parser.isSet(nts);
    if (const auto message = ReadPortOption(parser, ntsPort, options.run.nts.port)) return Refused(*message);
    if (parser.isSet(ntsCa)) {
        options.run.nts.caFile = Text(parser.value(ntsCa));
        // Opened only to learn early whether the file can be read, while the user can still be
        // told which option is at fault. Its content is not looked at here, and the QFile closes
        // it at the end of the block. The path goes to QFile as the QString it arrived in, while
        // the settings get the UTF-8 form.
        QFile file(parser.value(ntsCa));
        if (!file.open(QIODevice::ReadOnly))
            return Refused(QStringLiteral("--nts-ca: cannot read ") + parser.value(ntsCa) + QStringLiteral(": ") +
                           file.errorString());
    }
    return command;
}
