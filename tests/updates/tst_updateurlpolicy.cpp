// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/UpdateUrlPolicy.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestUpdateUrlPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyHttpsOrLoopbackHttp_data();
    void onlyHttpsOrLoopbackHttp();
};

void TestUpdateUrlPolicy::onlyHttpsOrLoopbackHttp_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https") << u"https://vantry.app/appcast.xml"_s << true;
    QTest::newRow("https, upper-case scheme") << u"HTTPS://vantry.app/appcast.xml"_s << true;
    QTest::newRow("https on loopback") << u"https://127.0.0.1:8443/feed"_s << true;
    QTest::newRow("http on 127.0.0.1") << u"http://127.0.0.1:8080/feed"_s << true;
    QTest::newRow("http anywhere in 127/8") << u"http://127.200.3.4/feed"_s << true;
    QTest::newRow("http on ::1") << u"http://[::1]:8080/feed"_s << true;
    QTest::newRow("http on localhost") << u"http://LocalHost:8080/feed"_s << true;
    QTest::newRow("http on mapped loopback") << u"http://[::ffff:127.0.0.1]/feed"_s << true;

    QTest::newRow("http elsewhere") << u"http://vantry.app/appcast.xml"_s << false;
    QTest::newRow("http on the local network") << u"http://192.168.1.10/feed"_s << false;
    QTest::newRow("http on an unspecified address") << u"http://0.0.0.0/feed"_s << false;
    QTest::newRow("loopback-looking host name") << u"http://127.0.0.1.vantry.app/"_s << false;
    QTest::newRow("localhost-looking host name") << u"http://localhost.vantry.app/"_s << false;
    QTest::newRow("http on mapped remote address") << u"http://[::ffff:10.0.0.1]/feed"_s << false;
    QTest::newRow("credentials in the address") << u"https://me:secret@vantry.app/"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("ftp") << u"ftp://vantry.app/feed"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("no host") << u"https:///feed"_s << false;
    QTest::newRow("relative") << u"/appcast.xml"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestUpdateUrlPolicy::onlyHttpsOrLoopbackHttp()
{
    QFETCH(QString, url);
    QTEST(vantry::UpdateUrlPolicy::isAllowed(QUrl(url)), "allowed");
}

QTEST_GUILESS_MAIN(TestUpdateUrlPolicy)
#include "tst_updateurlpolicy.moc"
