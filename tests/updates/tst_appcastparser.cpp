// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/AppcastParser.h"
#include "updates/UpdateUrlPolicy.h"
#include "updates/VersionComparator.h"

#include <QTest>

using namespace Qt::StringLiterals;
using vantry::AppcastItem;
using vantry::AppcastParser;

namespace {

QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Vantry</title>"
        + items + "</channel></rss>";
}

QByteArray item(
    const QByteArray &version, const QByteArray &enclosureUrl, const QByteArray &extra = {})
{
    return "<item><title>Vantry " + version + "</title><sparkle:version>" + version
        + "</sparkle:version>" + extra + "<enclosure url=\"" + enclosureUrl
        + "\" length=\"1234\" type=\"application/octet-stream\"/></item>";
}

const QByteArray Download = "https://vantry.example/Vantry-2.0.tar.gz";

QByteArray attributes(int count, const QByteArray &prefix = "a", const QByteArray &value = {})
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += ' ' + prefix + QByteArray::number(i) + "=\"" + value + '"';
    return out;
}

} // namespace

class TestAppcastParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWellFormedFeeds_data();
    void readsWellFormedFeeds();
    void refusesHostileOrBrokenFeeds_data();
    void refusesHostileOrBrokenFeeds();
    void bestUpdateIsTheNewestNewerItem();
    void ordersVersionsAsFeedsMeanThem_data();
    void ordersVersionsAsFeedsMeanThem();
    void onlyHttpsIsFetchedOrOpened_data();
    void onlyHttpsIsFetchedOrOpened();
};

// Each feed has one usable item, offered for Download.
void TestAppcastParser::readsWellFormedFeeds_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("display"); // the version the user is shown
    QTest::addColumn<QString>("notes");

    // A full item, with short version and release notes, is what the updater's tests serve.
    QTest::newRow("versions as enclosure attributes") << feed("<item><enclosure url=\"" + Download
        + "\" sparkle:version=\"7\" sparkle:shortVersionString=\"1.7\"/></item>")
                                                      << u"1.7"_s << QString();
    QTest::newRow("plain link as release notes")
        << feed(item("2.1", Download, "<link>https://vantry.example/2.1</link>")) << u"2.1"_s
        << u"https://vantry.example/2.1"_s;
    QTest::newRow("CDATA and surrounding space") << feed(
        "<item><sparkle:version><![CDATA[ 3.0 ]]></sparkle:version><enclosure url=\" " + Download
        + " \"/></item>") << u"3.0"_s << QString();
    QTest::newRow("plain HTTP release notes dropped, item kept") << feed(item("2", Download,
        "<sparkle:releaseNotesLink>http://127.0.0.1:631/admin?op=x"
        "</sparkle:releaseNotesLink>")) << u"2"_s << QString();

    // Items that cannot be used are left out; the rest of the feed still counts.
    const QByteArray good = item("9.0", Download);
    QTest::newRow("item without version skipped")
        << feed("<item><enclosure url=\"" + Download + "\"/></item>" + good) << u"9.0"_s
        << QString();
    QTest::newRow("item without enclosure skipped")
        << feed("<item><sparkle:version>5</sparkle:version></item>" + good) << u"9.0"_s
        << QString();
    QTest::newRow("version that is no version skipped")
        << feed(item("latest", Download) + good) << u"9.0"_s << QString();
    QTest::newRow("plain HTTP download skipped, even on loopback")
        << feed(item("10", "http://127.0.0.1:631/admin?op=x") + good) << u"9.0"_s << QString();
    QTest::newRow("another system's item skipped")
        << feed("<item><sparkle:version>10</sparkle:version><enclosure url=\"" + Download
               + "\" sparkle:os=\"windows\"/></item>" + good)
        << u"9.0"_s << QString();
    QTest::newRow("another channel's item skipped")
        << feed(item("10", Download, "<sparkle:channel>beta</sparkle:channel>") + good) << u"9.0"_s
        << QString();
}

void TestAppcastParser::readsWellFormedFeeds()
{
    QFETCH(QByteArray, document);
    const AppcastParser::Result result = AppcastParser::parse(document);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.items.size(), 1);
    QTEST(result.items.first().displayVersionString(), "display");
    QCOMPARE(result.items.first().enclosureUrl.toString(), QString::fromLatin1(Download));
    QTEST(result.items.first().releaseNotesUrl.toString(), "notes");
}

void TestAppcastParser::refusesHostileOrBrokenFeeds_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("reason"); // part of the error text

    QByteArray huge = feed(
        item("2", Download, "<description>" + QByteArray(1100 * 1024, 'x') + "</description>"));
    QTest::newRow("over 1 MiB") << huge << u"larger than 1 MiB"_s;

    const QByteArray nested = QByteArray("<d>").repeated(5000) + QByteArray("</d>").repeated(5000);
    QTest::newRow("deeply nested") << feed(item("2", Download, nested)) << u"nested too deeply"_s;

    // Billion laughs and an external entity.
    QTest::newRow("entities") << QByteArray(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE rss [ <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
        "  <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
        "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "  <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"> ]>\n"
        "<rss "
        "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>\n"
        "<sparkle:version>2</sparkle:version><title>&secret;</title>\n"
        "<description>&c;</description>\n"
        "<enclosure url=\"https://vantry.example/x\"/></item></channel></rss>")
                              << u"document type declaration"_s;
    QTest::newRow("empty") << QByteArray() << u""_s;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01garbage", 12) << u""_s;
    QTest::newRow("HTML page") << QByteArray("<html><body>Not found</body></html>")
                               << u"not an RSS document"_s;
    QTest::newRow("RSS without channel")
        << QByteArray("<rss version=\"2.0\"></rss>") << u"no channel"_s;

    // Under the size cap, yet costly to read without the reader's own bounds.
    QTest::newRow("100,000 attributes on one element")
        << feed(item("2", Download, "<x" + attributes(100000) + "/>")) << u"too many attributes"_s;
    QTest::newRow("too many elements")
        << feed(item("2", Download, QByteArray("<e/>").repeated(AppcastParser::MaximumElements)))
        << u"too many elements"_s;
    // The feed's own root declares one already.
    const QByteArray namespaces
        = attributes(AppcastParser::MaximumNamespaceDeclarations - 1, "xmlns:n", "urn:n");
    QTest::newRow("namespace declarations spread over elements")
        << feed(item("2", Download, "<x" + namespaces + "/><y xmlns:z=\"urn:z\"/>"))
        << u"too many namespaces"_s;
}

void TestAppcastParser::refusesHostileOrBrokenFeeds()
{
    QFETCH(QByteArray, document);
    const AppcastParser::Result result = AppcastParser::parse(document);
    QFETCH(QString, reason);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    QVERIFY(result.items.isEmpty());
    QVERIFY(!result.error.contains(u"root:"_s)); // nothing of /etc/passwd leaks into the text
}

void TestAppcastParser::bestUpdateIsTheNewestNewerItem()
{
    auto make = [](const QString &version) {
        AppcastItem i;
        i.version = version;
        i.enclosureUrl = QUrl(u"https://vantry.example/"_s + version);
        return i;
    };
    const QList<AppcastItem> items { make(u"1.9"_s), make(u"1.10"_s), make(u"1.10-beta2"_s),
        make(u"1.2"_s) };
    QCOMPARE(AppcastParser::bestUpdate(items, u"1.2"_s)->version, u"1.10"_s);
    QVERIFY(!AppcastParser::bestUpdate(items, u"1.10"_s));
    QVERIFY(!AppcastParser::bestUpdate({}, u"0.1"_s));
}

void TestAppcastParser::ordersVersionsAsFeedsMeanThem_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("newer");
    QTest::addColumn<bool>("differ"); // false: the two are the same version
    QTest::newRow("numeric, not textual") << u"1.9"_s << u"1.10"_s << true;
    QTest::newRow("patch level") << u"1.2"_s << u"1.2.1"_s << true;
    QTest::newRow("pre-release before release") << u"1.2-beta1"_s << u"1.2"_s << true;
    QTest::newRow("attached pre-release") << u"1.2b1"_s << u"1.2"_s << true;
    QTest::newRow("pre-release numbers") << u"1.2-beta2"_s << u"1.2-beta10"_s << true;
    QTest::newRow("alpha, beta, rc") << u"2.0-alpha3"_s << u"2.0-beta1"_s << true;
    QTest::newRow("beta before rc") << u"2.0-beta9"_s << u"2.0-rc1"_s << true;
    QTest::newRow("release before next patch's pre-release") << u"1.2"_s << u"1.2.1-beta"_s << true;
    QTest::newRow("pre-release after previous patch") << u"1.1.9"_s << u"1.2-rc1"_s << true;
    QTest::newRow("pre-release with trailing zero") << u"1.2.0-beta"_s << u"1.2"_s << true;
    QTest::newRow("huge numbers do not overflow")
        << u"1.99999999999999999999999"_s << u"1.100000000000000000000000"_s << true;
    QTest::newRow("leading v ignored") << u"v1.9"_s << u"1.10"_s << true;
    // The same version, written differently.
    QTest::newRow("trailing zero") << u"1.2"_s << u"1.2.0"_s << false;
    QTest::newRow("separators") << u"1-2_3"_s << u"1.2.3"_s << false;
    QTest::newRow("case of pre-release") << u"1.0BETA"_s << u"1.0beta"_s << false;
    QTest::newRow("build metadata") << u"1.2+build.7"_s << u"1.2"_s << false;
}

void TestAppcastParser::ordersVersionsAsFeedsMeanThem()
{
    QFETCH(QString, older);
    QFETCH(QString, newer);
    QFETCH(bool, differ);
    const auto expected = differ ? std::strong_ordering::less : std::strong_ordering::equal;
    QVERIFY(vantry::compareVersions(older, newer) == expected);
    QVERIFY(vantry::compareVersions(newer, older) == 0 <=> expected);
    QVERIFY(vantry::compareVersions(older, older) == 0);
}

void TestAppcastParser::onlyHttpsIsFetchedOrOpened_data()
{
    // A download or release notes link, or the feed. In builds with tests, feeds also come
    // over plain HTTP on loopback: every updater test fetches one, and the feed's links are
    // still refused there (readsWellFormedFeeds).
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https") << u"https://vantry.app/appcast.xml"_s << true;
    QTest::newRow("http elsewhere") << u"http://vantry.app/appcast.xml"_s << false;
    QTest::newRow("credentials in the address") << u"https://me:secret@vantry.app/"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("no host") << u"https:///feed"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAppcastParser::onlyHttpsIsFetchedOrOpened()
{
    QFETCH(QString, url);
    QTEST(vantry::UpdateUrlPolicy::isAllowed(QUrl(url)), "allowed");
    QTEST(vantry::UpdateUrlPolicy::isAllowedFeed(QUrl(url)), "allowed");
}

QTEST_GUILESS_MAIN(TestAppcastParser)
#include "tst_appcastparser.moc"
