// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterfile.h"
#include "mouthshapes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The smallest file that passes every check; rows of the error table break one thing in it.
QByteArray tiny()
{
    // Reads the file once per process and reuses the bytes for every test. If the file cannot be
    // opened, the result is an empty array, and the tests that need a good file then fail.
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(TALVORO_TINY_CHARACTER));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

// Q_ASSERT checks, in debug builds, that the text to swap really occurs, so a row cannot end up
// testing the unchanged file by mistake. QByteArray::replace swaps every occurrence, not only the
// first.
QByteArray tinyWith(const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = tiny();
    Q_ASSERT(bytes.contains(from));
    return bytes.replace(from, to);
}

// The tiny file carries a "<!--more-->" comment where extra picture content may go, so rows can
// add an element inside the SVG without touching anything else.
QByteArray tinyWithArt(const QByteArray &art)
{
    return tinyWith("<!--more-->", art);
}

// Encodes a real 2×2 PNG in memory, matching the width and height given to the <image> elements
// that embed it as a data URI.
QByteArray pngBytes()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The name parse() puts in its messages. Nothing is read from this path, since parse() takes the
// bytes directly; refusesBrokenOrUnsafeFiles requires every error to begin with "Character file
// \"/somewhere/Tiny.acs\": ".
const QString Origin = QStringLiteral("/somewhere/Tiny.acs");

} // namespace

/** @brief Reading, checking and finding character files, and the shipped character. */
class TestCharacterFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsEverySettingOfAGoodFile();
    void acceptsEmbeddedPngPicture();
    void refusesBrokenOrUnsafeFiles_data();
    void refusesBrokenOrUnsafeFiles();
    void refusesFilesTooLargeBeforeReadingThem();
    void refusesMissingFileAndDirectory();
    void locatesBareNamesInOrder();
    void refusesNamesWithADirectory_data();
    void refusesNamesWithADirectory();
    void shippedCharacterHasEveryRequiredElement_data();
    void shippedCharacterHasEveryRequiredElement();
    void shippedCharacterOpensItsMouthForEverySpokenSound();
    void shippedMouthShapesLookDifferent();
};

void TestCharacterFile::readsEverySettingOfAGoodFile()
{
    QString error;
    const auto file = CharacterFile::parse(tiny(), Origin, &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->identifier(), QStringLiteral("Tiny"));
    QCOMPARE(file->voice().voice, QStringLiteral("cmu_us_rms"));
    QCOMPARE(file->voice().rate, 1.25);
    QCOMPARE(file->voice().pitch, 110.0);
    const CharacterAnimations a = file->animations();
    QCOMPARE(a.body, QStringLiteral("b"));
    QCOMPARE(a.moveBody, QStringLiteral("bm"));
    QCOMPARE(a.moveLeanDegrees, -4.0);
    QCOMPARE(a.appearMs, 300);
    QCOMPARE(a.eyesOpen, QStringLiteral("e"));
    QCOMPARE(a.blinkFrames, QStringList({ "e1", "e2" }));
    QCOMPARE(a.blinkFrameMs, 40);
    QCOMPARE(a.blinkMinIntervalMs, 1000);
    QCOMPARE(a.blinkMaxIntervalMs, 2000);
    QCOMPARE(a.mouthClosed, QStringLiteral("m0"));
    QCOMPARE(a.mouthShapes.size(), 5);
    QCOMPARE(a.mouthShapes.at(0).phonemes, QStringList({ "aa", "ae" }));
    // svg() hands back the parsed bytes unchanged, so the renderer sees exactly the checked
    // document.
    QCOMPARE(file->svg(), tiny());
}

void TestCharacterFile::acceptsEmbeddedPngPicture()
{
    // A base64 PNG inside a data URI is the one form of picture that may pass the checks on
    // outside references.
    const QByteArray art = "<image width=\"2\" height=\"2\" xlink:href=\"data:image/png;base64,"
        + pngBytes().toBase64() + "\"/>";
    QString error;
    QVERIFY2(CharacterFile::parse(tinyWithArt(art), Origin, &error), qPrintable(error));
}

void TestCharacterFile::refusesBrokenOrUnsafeFiles_data()
{
    // Each row breaks one thing in the tiny file. The fault column holds a piece of text the error
    // message must contain, not the whole message.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");

    QTest::newRow("empty") << QByteArray() << "not well-formed XML";
    QTest::newRow("not svg") << QByteArray("<html><body/></html>") << "not SVG";
    QTest::newRow("plain text") << QByteArray("Zindrel\n") << "not well-formed XML";
    // "<rect id" is 8 characters, so the cut ends the bytes inside that start tag and leaves every
    // open element unclosed.
    QTest::newRow("bad xml") << tiny().left(tiny().indexOf("<rect id=\"m3\"") + 8)
                             << "not well-formed XML at line";
    // Only the namespace URI changes and the prefix stays the same. The character element is
    // therefore found by its namespace, not by the written prefix.
    QTest::newRow("svg without metadata")
        << tinyWith("c:character xmlns:c=\"urn:x-talvoro:character\"",
                    "c:character xmlns:c=\"urn:x-someone-else\"")
        << "no <character> element";
    QTest::newRow("newer format") << tinyWith("format=\"1\"", "format=\"2\"")
                                  << "format version 2 is not supported";
    QTest::newRow("no identifier")
        << tinyWith("identifier=\"Tiny\"", "identifier=\"\"") << "needs an identifier";
    QTest::newRow("missing mouth element")
        << tinyWith("<rect id=\"m3\"", "<rect id=\"mx\"") << "no element with the id \"m3\"";
    QTest::newRow("missing blink frame")
        << tinyWith("blink=\"e1 e2\"", "blink=\"e1 e9\"") << "no element with the id \"e9\"";
    QTest::newRow("missing move pose")
        << tinyWith("<rect id=\"bm\"", "<rect id=\"bx\"") << "no element with the id \"bm\"";
    // Removes the whole eyes element, attributes included, so only the missing <eyes> can be
    // reported.
    QTest::newRow("no eyes") << tinyWith("<c:eyes open=\"e\" blink=\"e1 e2\" frame-ms=\"40\" "
                                         "min-interval-ms=\"1000\" max-interval-ms=\"2000\"/>",
                                         "")
                             << "has no <eyes>";
    QTest::newRow("unknown element")
        << tinyWith("<c:appear ", "<c:dance ") << "unknown element <dance>";
    QTest::newRow("no blink") << tinyWith("blink=\"e1 e2\"", "") << "needs blink frames";
    // Dropping the m5 shape leaves too few mouth shapes, and the message names the minimum.
    QTest::newRow("too few mouths")
        << tinyWith("<c:shape id=\"m5\" phonemes=\"s\"/>", "") << "at least 6";
    // "aa" already belongs to the first shape, as readsEverySettingOfAGoodFile shows, so the
    // edited shape claims it a second time.
    QTest::newRow("phoneme twice") << tinyWith("phonemes=\"s\"", "phonemes=\"s aa\"")
                                   << "\"aa\" has more than one mouth shape";
    QTest::newRow("rate not a number")
        << tinyWith("rate=\"1.25\"", "rate=\"fast\"") << "rate=\"fast\"";
    QTest::newRow("blink intervals reversed")
        << tinyWith("min-interval-ms=\"1000\"", "min-interval-ms=\"3000\"")
        << "min-interval-ms is above max-interval-ms";

    // Each of the next rows adds one reference to something outside the file. Plain paths, file:
    // URLs, network URLs, references through href without xlink, and references in <use> are all
    // refused by the text of the reference.
    QTest::newRow("image from a local file")
        << tinyWithArt("<image width=\"9\" height=\"9\" xlink:href=\"/etc/hostname\"/>")
        << "<image> refers to \"/etc/hostname\"";
    QTest::newRow("image by plain href")
        << tinyWithArt("<image width=\"9\" height=\"9\" href=\"file:///etc/hostname\"/>")
        << "refers to \"file:///etc/hostname\"";
    QTest::newRow("image over the network")
        << tinyWithArt("<image width=\"9\" height=\"9\" xlink:href=\"http://x.test/a.png\"/>")
        << "refers to \"http://x.test/a.png\"";
    QTest::newRow("use of another file")
        << tinyWithArt("<use xlink:href=\"other.svg#part\"/>") << "<use> refers to";
    // The renderer hands embedded bytes to any image reader that claims them, whatever the
    // declared type says; SVG bytes would be rendered with their own links followed.
    QTest::newRow("svg posing as png") << tinyWithArt(
        "<image width=\"9\" height=\"9\" xlink:href=\"data:image/png;base64,"
        + QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>").toBase64() + "\"/>")
                                       << "neither PNG nor JPEG";
    // An SVG data URI is refused by its declared type, before the payload is looked at.
    QTest::newRow("svg data image")
        << tinyWithArt("<image width=\"9\" height=\"9\" "
                       "xlink:href=\"data:image/svg+xml;base64,PHN2Zy8+\"/>")
        << "only base64 PNG or JPEG";
    // A valid PNG payload followed by a second "base64," payload must still be refused. The data
    // has to be exactly one base64 PNG or JPEG.
    QTest::newRow("second payload after base64,")
        << tinyWithArt("<image width=\"9\" height=\"9\" xlink:href=\"data:image/png;base64,"
                       + pngBytes().toBase64() + "base64,PHN2Zy8+\"/>")
        << "only base64 PNG or JPEG";
    QTest::newRow("css import") << tinyWithArt("<style>@import url(more.css);</style>")
                                << "may not @import";
    // A url() in a style sheet is refused as well as @import. It could pull in a pattern from
    // another file.
    QTest::newRow("css url to a file")
        << tinyWithArt("<style>rect { fill: url('pattern.svg#p') }</style>") << "url()";
    QTest::newRow("style attribute url")
        << tinyWithArt("<rect style=\"fill:url(other.svg#g)\" width=\"1\" height=\"1\"/>")
        << "<rect> refers to something outside the file";
    // Any DOCTYPE is refused, so the external entity is never resolved. The rest of the document
    // is the tiny file from <svg> on.
    QTest::newRow("entity from a file")
        << QByteArray("<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>\n")
            + tiny().mid(tiny().indexOf("<svg"))
        << "DOCTYPE";
    // Here &b; would expand to four &a; entities, 4 × 8 = 32 characters, in place of the
    // identifier. The expected fault is the DOCTYPE itself, so refusal comes before any expansion.
    QTest::newRow("entity bomb")
        << QByteArray("<!DOCTYPE svg [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>")
            + tiny().mid(tiny().indexOf("<svg")).replace("Tiny", "&b;")
        << "DOCTYPE";
    QTest::newRow("style sheet instruction")
        << QByteArray("<?xml-stylesheet href=\"look.css\"?>") + tiny().mid(tiny().indexOf("<svg"))
        << "processing instruction <?xml-stylesheet?>";
}

void TestCharacterFile::refusesBrokenOrUnsafeFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    QString error;
    // A refusal means an empty result and a message that both names the origin and contains the
    // row's fault.
    QVERIFY(!CharacterFile::parse(bytes, Origin, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Character file \"%1\": ").arg(Origin)),
             qPrintable(error));
    QVERIFY2(error.contains(fault), qPrintable(error));
}

void TestCharacterFile::refusesFilesTooLargeBeforeReadingThem()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Big.acs")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(tiny()) > 0);
    // A sparse tail: the check must come from the size, reading 4 MB would still pass.
    QVERIFY(file.resize(CharacterFile::MaxFileSize + 1));
    file.close();
    QString error;
    QVERIFY(!CharacterFile::read(file.fileName(), &error));
    QVERIFY2(error.contains(file.fileName()) && error.contains(QLatin1String("too large")),
             qPrintable(error));

    // At exactly MaxFileSize the limit still allows the file. read() then fails for another
    // reason, probably the zero-filled tail, and the test only checks that size was not that
    // reason.
    QVERIFY(file.resize(CharacterFile::MaxFileSize));
    QVERIFY(!CharacterFile::read(file.fileName(), &error));
    QVERIFY2(!error.contains(QLatin1String("too large")), qPrintable(error));
}

void TestCharacterFile::refusesMissingFileAndDirectory()
{
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("Nobody.acs"));
    QVERIFY(!CharacterFile::read(missing, &error));
    // Both messages contain the path asked for, so the user can see which file was wrong.
    QVERIFY2(error.contains(missing) && error.contains(QLatin1String("no such file")),
             qPrintable(error));
    QVERIFY(!CharacterFile::read(dir.path(), &error));
    QVERIFY2(error.contains(dir.path()) && error.contains(QLatin1String("not a regular file")),
             qPrintable(error));
}

void TestCharacterFile::locatesBareNamesInOrder()
{
    QTemporaryDir first, second, third;
    // Writes a copy of the tiny character and reports whether both the open and the write
    // succeeded.
    auto put = [](const QTemporaryDir &dir, const char *name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(tiny()) > 0;
    };
    QVERIFY(put(second, "Tiny.acs"));
    QVERIFY(put(third, "Tiny.acs"));
    // The first directory holds only a directory with a longer name, not Tiny.acs. A near match
    // must not count, so the search goes on to the next directory.
    QVERIFY(QDir(first.path()).mkdir(QStringLiteral("Tiny.acs.d")));
    const QStringList dirs{ first.path(), second.path(), third.path() };

    QString error;
    // Both the second and third directories hold Tiny.acs. The earliest directory in the list
    // wins, and the result is an absolute path.
    QCOMPARE(CharacterFile::locate(QStringLiteral("Tiny.acs"), dirs, &error),
             QDir(second.path()).absoluteFilePath(QStringLiteral("Tiny.acs")));
    const QString path = CharacterFile::locate(QStringLiteral("Tiny.acs"), dirs, &error);
    // The located path must be one read() accepts, so locate and read agree on paths.
    QVERIFY2(CharacterFile::read(path, &error), qPrintable(error));

    QVERIFY(CharacterFile::locate(QStringLiteral("Other.acs"), dirs, &error).isEmpty());
    // When nothing is found, the message names the file and the searched directories, here checked
    // for the first and the last.
    QVERIFY2(error.contains(QLatin1String("Other.acs")) && error.contains(first.path())
                 && error.contains(third.path()),
             qPrintable(error));
}

void TestCharacterFile::refusesNamesWithADirectory_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("slash") << "sub/Tiny.acs";
    QTest::newRow("absolute") << "/etc/Tiny.acs";
    QTest::newRow("backslash") << "sub\\Tiny.acs";
    QTest::newRow("parent") << "..";
    QTest::newRow("dots inside") << "..Tiny.acs";
    // An empty name must be refused as well, not resolved to a directory.
    QTest::newRow("empty") << "";
}

void TestCharacterFile::refusesNamesWithADirectory()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // sub/Tiny.acs really exists, so a refused "sub/Tiny.acs" shows the name is rejected for its
    // directory part and not because the file is missing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile file(dir.filePath(QStringLiteral("sub/Tiny.acs")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(CharacterFile::locate(name, { dir.path() }, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestCharacterFile::shippedCharacterHasEveryRequiredElement_data()
{
    QTest::addColumn<QString>("id");
    // The element ids the shipped character must define, one data row each.
    for (const char *id :
         { "body", "body_move", "eyes_open", "eyes_half", "eyes_closed", "mouth_closed",
           "mouth_open", "mouth_round", "mouth_wide", "mouth_fv", "mouth_tongue", "mouth_teeth" })
        QTest::newRow(id) << QString::fromLatin1(id);
}

void TestCharacterFile::shippedCharacterHasEveryRequiredElement()
{
    QFETCH(QString, id);
    QString error;
    // Each row reads the shipped file again, so one failing id does not hide the others.
    const auto file = CharacterFile::read(QStringLiteral(TALVORO_SHIPPED_CHARACTER), &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->identifier(), QStringLiteral("Zindrel"));
    QSvgRenderer renderer(file->svg());
    QVERIFY(renderer.elementExists(id));
    // An element that exists but has empty bounds would draw nothing, so both checks are needed.
    QVERIFY(!renderer.boundsOnElement(id).isEmpty());
    // A figure of a friendly size on the desktop.
    QVERIFY(renderer.viewBoxF().height() >= 128 && renderer.viewBoxF().height() <= 200);
}

void TestCharacterFile::shippedCharacterOpensItsMouthForEverySpokenSound()
{
    const auto file = CharacterFile::read(QStringLiteral(TALVORO_SHIPPED_CHARACTER), nullptr);
    QVERIFY(file);
    // MouthShapes maps a phoneme to a mouth element, built from the parsed animation settings.
    const MouthShapes mouths(file->animations());
    // flite's US English phoneme set; lips meet only for m, b and p.
    const QStringList lipsTogether{ "pau", "m", "b", "p" };
    const QStringList spoken{ "aa", "ae", "ah", "ao", "aw", "ax", "axr", "ay", "ch", "d",
                              "dh", "eh", "er", "ey", "f",  "g",  "hh",  "ih", "iy", "jh",
                              "k",  "l",  "n",  "ng", "ow", "oy", "r",   "s",  "sh", "t",
                              "th", "uh", "uw", "v",  "w",  "y",  "z",   "zh" };
    for (const QString &phoneme : lipsTogether)
        QCOMPARE(mouths.forPhoneme(phoneme), mouths.closed());
    for (const QString &phoneme : spoken)
        QVERIFY2(mouths.forPhoneme(phoneme) != mouths.closed(), qPrintable(phoneme));
}

void TestCharacterFile::shippedMouthShapesLookDifferent()
{
    const auto file = CharacterFile::read(QStringLiteral(TALVORO_SHIPPED_CHARACTER), nullptr);
    QVERIFY(file);
    QSvgRenderer renderer(file->svg());
    const CharacterAnimations a = file->animations();
    // The closed mouth is compared along with every shape, so none of them may look like silence.
    QStringList ids{ a.mouthClosed };
    for (const MouthShape &shape : a.mouthShapes)
        ids += shape.elementId;
    QSet<QByteArray> pictures;
    for (const QString &id : ids) {
        // Every element is drawn on a canvas the size of the view box, rounded to whole pixels, so
        // the byte arrays of all pictures have the same length and can be compared.
        QImage image(renderer.viewBoxF().size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRectF bounds = renderer.boundsOnElement(id);
        // Draws the element where it sits in the full picture, by moving its bounds so the view
        // box's top-left corner becomes the origin.
        renderer.render(&painter, id, bounds.translated(-renderer.viewBoxF().topLeft()));
        painter.end();
        pictures.insert(
            QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    // The set keeps one entry per distinct picture. Any two identical renderings would leave it
    // smaller than the id list.
    QCOMPARE(pictures.size(), ids.size());
}

QTEST_MAIN(TestCharacterFile)
#include "tst_characterfile.moc"
