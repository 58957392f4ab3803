// The update feed read with Qt's XML stream reader.
#include <QTest>

#include "qt/update_feed_reader_qt.h"

using nimbrel::QtUpdateFeedReader;

class TestUpdateFeedReader : public QObject {
    Q_OBJECT

private slots:
    void readsTheFirstVersionOfThePath_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("version");
        QTest::newRow("Plain") << QByteArray(
                                      "<updates><update><version>2018.1.0.60</version></update></updates>")
                               << true << true << "2018.1.0.60";
        QTest::newRow("Trimmed")
            << QByteArray("<updates><update><version>\n  2018.1.0.60 \n</version></update></updates>") << true
            << true << "2018.1.0.60";
        QTest::newRow("FirstOfSeveral") << QByteArray(
                                               "<updates><update><version>2</version></"
                                               "update><update><version>3</version></update></updates>")
                                        << true << true << "2";
        QTest::newRow("NestedAnywhere")
            << QByteArray(
                   "<?xml version=\"1.0\"?><feed><updates><update><infourl/><version>2018.1.0.7</version>"
                   "</update></updates></feed>")
            << true << true << "2018.1.0.7";
        QTest::newRow("WithChildText")
            << QByteArray("<updates><update><version>2018.<b>1</b>.0.9</version></update></updates>") << true
            << true << "2018.1.0.9";
        QTest::newRow("Cdata")
            << QByteArray("<updates><update><version><![CDATA[2018.1.0.61]]></version></update></updates>")
            << true << true << "2018.1.0.61";
        QTest::newRow("WrongParent") << QByteArray("<updates><version>9</version><update/></updates>") << true
                                     << false << "";
        QTest::newRow("InANamespace")
            << QByteArray("<updates xmlns=\"urn:x\"><update><version>9</version></update></updates>") << true
            << false << "";
        QTest::newRow("NoVersion") << QByteArray("<updates><update/></updates>") << true << false << "";
        QTest::newRow("Empty") << QByteArray("") << false << false << "";
        QTest::newRow("NotXml") << QByteArray("Service unavailable") << false << false << "";
        QTest::newRow("BrokenAfterTheVersion")
            << QByteArray("<updates><update><version>9</version></update><oops></updates>") << false << false
            << "";
        QTest::newRow("DoctypeRefused")
            << QByteArray(
                   "<!DOCTYPE updates [<!ENTITY v "
                   "\"9\">]><updates><update><version>&v;</version></update></updates>")
            << false << false << "";
        QTest::newRow("ExternalEntityRefused") << QByteArray(
                                                      "<!DOCTYPE updates [<!ENTITY x SYSTEM "
                                                      "\"file:///etc/passwd\">]><updates><update><version>&x;"
                                                      "</version></update></updates>")
                                               << false << false << "";
        QTest::newRow("UndeclaredEntity")
            << QByteArray("<updates><update><version>&x;</version></update></updates>") << false << false
            << "";
    }
    void readsTheFirstVersionOfThePath() {
        QFETCH(QByteArray, document);
        QFETCH(bool, parsed);
        QFETCH(bool, found);
        QFETCH(QString, version);
        const auto r = QtUpdateFeedReader().read(std::string_view(document.constData(), document.size()));
        QCOMPARE(r.parsed, parsed);
        QCOMPARE(r.version.has_value(), found);
        if (found) QCOMPARE(QString::fromStdString(*r.version), version);
        if (!parsed) QVERIFY(!r.error.empty());
    }

    void aDocumentOverTheCapIsRefused() {
        std::string doc = "<updates><update><version>9</version></update><pad>";
        doc += std::string(nimbrel::updates::kMaxFeedBytes, 'x');
        doc += "</pad></updates>";
        const auto r = QtUpdateFeedReader().read(doc);
        QVERIFY(!r.parsed);
        QVERIFY(!r.version);
    }
};

QTEST_MAIN(TestUpdateFeedReader)
#include "tst_updateFeedReader.moc"
