// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabCertificates.h"

#include <fstream>
#include <vector>

namespace {

// Makes a small certificate chain by running certtool four times in the temporary folder. The
// constructor writes a template for the authority and one for the server, then runs the steps
// through Certtool, which reports success as empty text. The first step that fails leaves its text
// in `error` and the object not ready. This limit holds for each command, not for the whole chain.
constexpr int kCerttoolTimeoutMs = 20000;

/// Runs certtool to its end; its output when it fails, empty when it succeeds.
std::string Certtool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"certtool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess command(argv);
    if (!command.WaitForExit(kCerttoolTimeoutMs)) return "certtool did not end";
    if (command.exitCode != 0) return "certtool failed: " + command.Output();
    return std::string();
}

}  // namespace

LabCertificates::LabCertificates(const std::string& name, bool expired) {
    const std::string dir = m_dir.path();
    // The unnamed stream closes at the end of the statement, so the template is complete before
    // certtool reads it.
    std::ofstream(dir + "/ca.tmpl") << "cn = \"Horalith Lab CA\"\nca\ncert_signing_key\nexpiration_days = 30\n";
    std::ofstream server(dir + "/server.tmpl");
    server << "cn = \"" << name << "\"\ndns_name = \"" << name << "\"\ntls_www_server\nsigning_key\nencryption_key\n";
    // The expired case sets both ends of the validity, which puts the whole span in the past.
    if (expired)
        server << "activation_date = \"2020-01-01 00:00:00\"\nexpiration_date = \"2020-03-01 00:00:00\"\n";
    else
        server << "expiration_days = 30\n";
    // Closed by hand because the stream would otherwise live, perhaps with unwritten text, until
    // after certtool has run.
    server.close();
    // The order matters: the authority's certificate needs its key, and the last step reads the
    // three files made before it.
    for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
             {"--generate-privkey", "--key-type=ecdsa", "--outfile", dir + "/ca-key.pem"},
             {"--generate-self-signed", "--load-privkey", dir + "/ca-key.pem", "--template", dir + "/ca.tmpl",
              "--outfile", CaFile()},
             {"--generate-privkey", "--key-type=ecdsa", "--outfile", KeyFile()},
             {"--generate-certificate", "--load-privkey", KeyFile(), "--load-ca-certificate", CaFile(),
              "--load-ca-privkey", dir + "/ca-key.pem", "--template", dir + "/server.tmpl", "--outfile", CertFile()}}) {
        error = Certtool(step);
        if (!error.empty()) return;
    }
    m_ready = true;
}
