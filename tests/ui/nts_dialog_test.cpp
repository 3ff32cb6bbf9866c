// SPDX-License-Identifier: GPL-3.0-or-later
// The window menu's "NTS" against a real chronyd serving NTS (on 127.0.0.11, with a
// certificate the test makes and the dialog trusts as the command line's --nts-ca would):
// the key exchange's line and an authenticated line for each answer in the log.
#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "DialogDriver.h"
#include "UiTests.h"
#include "run/RunSettings.h"
#include "support/Chronyd.h"
#include "support/LabCertificates.h"
#include "ui/Resource.h"

namespace {

constexpr const char* kNtsServer = "127.0.0.11";

}  // namespace

class NtsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(m_certificates.Ready(), m_certificates.error.c_str());
        m_chronyd = std::make_unique<ChronydServer>(kNtsServer, 123, nullptr,
                                                    "ntsserverkey " + m_certificates.KeyFile() + "\nntsservercert " +
                                                        m_certificates.CertFile() + "\nntsport 4460\n");
        QVERIFY2(m_chronyd->Running(), m_chronyd->error.c_str());
    }
    void cleanupTestCase() { m_chronyd.reset(); }

    void theNtsItemAsksOverNtsAndTheLogSaysEachAnswerHolds() {
        DialogDriver d;
        d.resolver.AddAddress("nts.test", kNtsServer);
        RunSettings settings;
        settings.repeat = 1;
        settings.nts.caFile = m_certificates.CaFile();
        d.dlg.Prefill(settings);
        QAction* nts = FindAction(d.dlg.GetSystemMenu(), "&NTS");
        QVERIFY(nts != nullptr);
        QVERIFY(nts->isCheckable());
        QVERIFY(!nts->isChecked());
        nts->trigger();
        QVERIFY(nts->isChecked());

        d.StartRun("nts.test", "3", "100");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("3"), kRunTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(d.LogLines().filter(QRegularExpression("^NTS: authenticated, ")).size(), 3,
                                  kRunTimeoutMs);
        const QStringList lines = d.LogLines().mid(d.setupLines);
        const QStringList exchanges = lines.filter(QRegularExpression("^NTS-KE "));
        QCOMPARE(exchanges.size(), 1);
        QVERIFY2(exchanges[0].startsWith("NTS-KE nts.test:4460: TLS1.3, certificate CN=nts.test ") &&
                     exchanges[0].contains(", AEAD_AES_SIV_CMAC_256, 8 cookies, NTP server 127.0.0.11:123, "),
                 qPrintable(exchanges[0]));
        // The exchange comes before the answers, each of which is followed by its NTS line.
        QCOMPARE(lines.indexOf(exchanges[0]), 0);
        QVERIFY2(lines[8].startsWith("NTS: authenticated, "), qPrintable(lines.join('\n')));
        QCOMPARE(d.Text(IDC_SENT), QString("3"));

        // Unchecked, the next run is plain again.
        nts->trigger();
        d.ClearLog();
        d.StartRun("nts.test", "1", "0");
        QTRY_COMPARE_WITH_TIMEOUT(d.Text(IDC_RECEIVED), QString("4"), kRunTimeoutMs);
        QTRY_COMPARE(d.LogCount(), 7);
        QVERIFY(d.LogLines().filter(QRegularExpression("^NTS")).isEmpty());
    }

private:
    LabCertificates m_certificates{"nts.test"};
    std::unique_ptr<ChronydServer> m_chronyd;
};

int RunNtsDialogTests(int argc, char** argv) {
    NtsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "nts_dialog_test.moc"
