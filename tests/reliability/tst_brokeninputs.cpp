// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegstream.h"
#include "programfolder.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

namespace {

// Long enough for a sanitized build on a busy machine; a hang is what it catches.
constexpr int RunLimitMs = 90'000;
// A file the program wrongly accepts keeps it running; this long shows it did not end.
constexpr int KnownFaultLimitMs = 5'000;

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates before writing and is true only if the file opened and every byte went out; an empty
// array succeeds and leaves a zero-length file.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// The peak resident memory of a running process, in kB.
qint64 peakResidentKb(qint64 pid)
{
    // Reads the Linux process status under /proc; once the process is gone the read yields
    // nothing, the pattern finds no match and the result is -1.
    const QByteArray status = readAll(QStringLiteral("/proc/%1/status").arg(pid));
    // VmHWM is the high-water mark of resident memory; from "VmHWM:   81234 kB" the capture gives
    // 81234.
    const auto match = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB"))
                           .match(QString::fromLatin1(status));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

/** @brief The real program, handed one broken file at a time, ends with a clear message. */
class TestBrokenInputs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Each test function gets a fresh folder, and cleanup drops it, so damage done for one
        // data row never reaches the next; populate names what it could not provide, or returns
        // empty.
        m_folder = std::make_unique<ProgramFolder>();
        const QString missing = m_folder->populate();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }
    void cleanup() { m_folder.reset(); }

    void endsWithAMessageNamingTheFile_data();
    void endsWithAMessageNamingTheFile();
    void showsTheVisiblePartOfAGiantPictureInBoundedMemory();

private:
    // Peak resident memory once the window is on screen, or -1.
    qint64 peakMemoryWithWindowShown();

    std::unique_ptr<ProgramFolder> m_folder;
};

// Each row gives the file to damage, the damage to do, a text the program's standard error must
// contain, and whether the row is expected to fail.
void TestBrokenInputs::endsWithAMessageNamingTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("knownFault");

    // file, damage, what the message must say beside the file's name, whether it is a known fault
    QTest::newRow("background missing") << "back.jpg"
                                        << "remove"
                                        << "does not exist" << false;
    QTest::newRow("level picture empty") << "f1.jpg"
                                         << "empty"
                                         << "empty" << false;
    QTest::newRow("background cut short") << "back.jpg"
                                          << "truncate"
                                          << "cut short" << false;
    QTest::newRow("level picture is text") << "f1.jpg"
                                           << "text"
                                           << "not a JPEG" << false;
    // Here the expected text is the file name itself, so only the name is demanded of the message.
    QTest::newRow("giant header over a few bytes of data") << "back.jpg"
                                                           << "giant corrupt"
                                                           << "back.jpg" << false;
    QTest::newRow("character missing") << "Zindrel.acs"
                                       << "remove"
                                       << "Zindrel.acs" << false;
    QTest::newRow("character not well-formed") << "Zindrel.acs"
                                               << "truncate"
                                               << "well-formed" << false;
    QTest::newRow("character without its mouth") << "Zindrel.acs"
                                                 << "no mouth"
                                                 << "mouth" << false;
    QTest::newRow("character of 100 MB") << "Zindrel.acs"
                                         << "100 MB"
                                         << "MB" << false;
    QTest::newRow("character art linking another file") << "Zindrel.acs"
                                                        << "external image"
                                                        << "refers to" << false;
}

void TestBrokenInputs::endsWithAMessageNamingTheFile()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, why);
    QFETCH(bool, knownFault);
    const QString path = m_folder->path(file);
    // The intact bytes are read before any damage, because truncation, mouth removal and the
    // linked image all build on the original content.
    const QByteArray good = readAll(path);

    if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (damage == QLatin1String("empty")) {
        QVERIFY(writeAll(path, {}));
    } else if (damage == QLatin1String("truncate")) {
        // Keeps the first half, e.g. 10000 bytes become 5000.
        QVERIFY(writeAll(path, good.left(good.size() / 2)));
    } else if (damage == QLatin1String("text")) {
        QVERIFY(writeAll(path, "this is not a picture\n"));
    } else if (damage == QLatin1String("giant corrupt")) {
        // Overwrites the background with a 30000 x 30000 stream, the row's giant header over a few
        // bytes of data.
        QVERIFY(JpegStream::write(path, 30000, 30000, true));
    } else if (damage == QLatin1String("no mouth")) {
        // Whatever prefix the file gives the character's namespace.
        static const QRegularExpression mouth(QStringLiteral("<(\\w+:)?mouth\\b.*</(\\w+:)?mouth>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        // The greedy pattern with dot matching newlines spans from the first opening mouth tag to
        // the last closing one, removing everything between; the check before writing makes the
        // test fail rather than run an unchanged file.
        QString text = QString::fromUtf8(good);
        QVERIFY(text.contains(mouth));
        QVERIFY(writeAll(path, text.remove(mouth).toUtf8()));
    } else if (damage == QLatin1String("100 MB")) {
        // Whatever follows the document, the size alone must stop the reader.
        QFile big(path);
        // Growing the file pads it with zero bytes to 104857600 bytes and keeps the original
        // document at its front.
        QVERIFY(big.open(QIODevice::ReadWrite) && big.resize(100 * 1024 * 1024));
    } else if (damage == QLatin1String("external image")) {
        // A FIFO: if anything tried to read the picture, it would wait for ever.
        const QString fifo = m_folder->path(QStringLiteral("elsewhere.png"));
        // Opening a FIFO for reading blocks until a writer appears, so any attempt to load the
        // linked picture hangs, and the run limit turns that into a failure.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // The SVG image element points by file URL at the FIFO and goes in place of the closing
        // svg tag, which it then restores.
        const QByteArray link = "<image x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
                                "xlink:href=\"file://"
            + QFile::encodeName(fifo) + "\"/>\n</svg>";
        QByteArray bytes = good;
        QVERIFY(bytes.contains("</svg>"));
        QVERIFY(writeAll(path, bytes.replace("</svg>", link)));
    }

    QProcess program;
    m_folder->prepare(program);
    program.start();
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // Rows expected to fail are expected to keep running, so they are given the short limit
    // instead of the long one.
    const bool ended = program.waitForFinished(knownFault ? KnownFaultLimitMs : RunLimitMs);
    if (!ended) {
        // A process still running is killed and reaped so that it does not outlive the test and
        // its standard error is complete.
        program.kill();
        program.waitForFinished();
    }
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // With Abort, the next failing check counts as an expected failure and ends the function; if
    // every check passes instead, it is reported as an unexpected pass.
    if (knownFault)
        QEXPECT_FAIL(
            "", "the picture reader shows such a file (mostly grey) instead of refusing it", Abort);
    QVERIFY2(ended, qPrintable(QStringLiteral("still running; stderr:\n") + err));
    // A normal exit rules out a crash; sanitizer reports are refused even when the exit code looks
    // right.
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("Sanitizer")) && !err.contains("runtime error"),
             qPrintable(err));
    QVERIFY2(program.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains(file), qPrintable(err));
    QVERIFY2(err.contains(why), qPrintable(err));
}

qint64 TestBrokenInputs::peakMemoryWithWindowShown()
{
    QProcess program;
    // xdotool with --sync waits until a visible window of this process, titled exactly Talvoro,
    // exists, and exits with 0 once it is found.
    m_folder->prepare(program, true);
    program.start();
    if (!program.waitForStarted())
        return -1;
    // The window appears only after both pictures have been read.
    QProcess find;
    find.start(QStringLiteral("xdotool"),
               { QStringLiteral("search"), QStringLiteral("--sync"),
                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(program.processId()), QStringLiteral("--name"),
                 QStringLiteral("^Talvoro$") });
    const bool found = find.waitForFinished(RunLimitMs) && find.exitCode() == 0;
    if (!found) {
        find.kill();
        find.waitForFinished();
    }
    // The peak is read while the process still runs, since its /proc entry vanishes once it is
    // reaped.
    const qint64 peak = found ? peakResidentKb(program.processId()) : -1;
    program.kill();
    program.waitForFinished();
    if (!found)
        qWarning("no window; stderr: %s", program.readAllStandardError().constData());
    return peak;
}

void TestBrokenInputs::showsTheVisiblePartOfAGiantPictureInBoundedMemory()
{
    // The baseline comes from the same folder with the ordinary pictures, so the difference
    // measures only the pictures.
    const qint64 ordinary = peakMemoryWithWindowShown();
    QVERIFY(ordinary > 0);

    // 30000 x 30000 would take 3.4 GB decoded in full.
    QVERIFY(JpegStream::write(m_folder->path(QStringLiteral("back.jpg")), 30000, 30000));
    QVERIFY(JpegStream::write(m_folder->path(QStringLiteral("f1.jpg")), 30000, 30000));
    const qint64 giant = peakMemoryWithWindowShown();
    QVERIFY(giant > 0);
    // Values are in kB, so the allowance is 64 MB of extra peak memory, far below what decoding
    // both pictures in full would need.
    QVERIFY2(giant - ordinary < 64 * 1024,
             qPrintable(QStringLiteral("peak memory %1 MB with giant pictures, %2 MB without")
                            .arg(giant / 1024)
                            .arg(ordinary / 1024)));
}

// The test itself needs no GUI: the program under test runs as a separate process.
QTEST_GUILESS_MAIN(TestBrokenInputs)
#include "tst_brokeninputs.moc"
