// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

/** @brief The command-line tool for character authors: check a file, record a voice. */
class TestCharacterTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exitStatusAndMessages_data();
    void exitStatusAndMessages();
    void writesTheSpeechAsWav();

private:
    // Runs the tool and returns its exit code, or -1 if it did not finish within 60 seconds or
    // crashed. Output is filled in only after the process has ended.
    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr);
    // Holds the fake sound server path and the WAV output, so it must be valid before any test
    // runs.
    QTemporaryDir m_dir;
};

void TestCharacterTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Saying aloud is not tested here: no sound server may be reached.
    qputenv("PULSE_SERVER", QFile::encodeName(m_dir.filePath(QStringLiteral("no-server"))));
}

int TestCharacterTool::run(const QStringList &args, QString *out, QString *err)
{
    QProcess tool;
    tool.start(QStringLiteral(TALVORO_CHARACTER_TOOL), args);
    // Returning -1 matches none of the expected statuses 0, 1 or 2, so a hang or crash fails the
    // comparison.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    if (err)
        *err = QString::fromLocal8Bit(tool.readAllStandardError());
    return tool.exitCode();
}

void TestCharacterTool::exitStatusAndMessages_data()
{
    const QString shipped = QStringLiteral(TALVORO_CHARACTER_SOURCE);
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    // Success is reported on standard output. exitStatusAndMessages looks for failure text on
    // standard error instead.
    QTest::newRow("good file") << QStringList{ "check", shipped } << 0 << "Zindrel";
    QTest::newRow("missing file") << QStringList{ "check", "/nonexistent/Nobody.acs" } << 1
                                  << "/nonexistent/Nobody.acs";
    // The test's own source stands in as a file that is not a character, and the error must name
    // it.
    QTest::newRow("not a character")
        << QStringList{ "check", QStringLiteral(__FILE__) } << 1 << "tst_charactertool.cpp";
    // PULSE_SERVER points at a socket that does not exist, so "say" without --wav must fail with
    // status 1.
    QTest::newRow("no sound server")
        << QStringList{ "say", shipped, "Hello" } << 1 << "No audio output device";
    // Wrong usage gives status 2, apart from the status 1 of a failed check or failed playback.
    QTest::newRow("no command") << QStringList{} << 2 << "Usage";
    QTest::newRow("unknown command") << QStringList{ "sing", shipped } << 2 << "Usage";
    QTest::newRow("wav without a name")
        << QStringList{ "say", shipped, "Hi", "--wav" } << 2 << "Usage";
}

void TestCharacterTool::exitStatusAndMessages()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, says);
    QString out, err;
    QCOMPARE(run(args, &out, &err), status);
    QVERIFY2((status == 0 ? out : err).contains(says), qPrintable(out + err));
}

void TestCharacterTool::writesTheSpeechAsWav()
{
    const QString wav = m_dir.filePath(QStringLiteral("out.wav"));
    QString err;
    QCOMPARE(
        run({ "say", QStringLiteral(TALVORO_CHARACTER_SOURCE), "7,352. Correct", "--wav", wav },
            nullptr, &err),
        0);
    QFile file(wav);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(err));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 44);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), quint16(1)); // mono
    // The header holds the channel count at offset 22, the sample rate at 24 and the bits per
    // sample at 34. The size of the data chunk follows at 40, which assumes the data starts right
    // after a 16-byte fmt chunk, 44 bytes from the start.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), quint32(16000));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 34), quint16(16));
    const quint32 dataSize = qFromLittleEndian<quint32>(bytes.constData() + 40);
    QCOMPARE(qsizetype(dataSize), bytes.size() - 44);
    // Two sentences: a number of about two seconds, a pause, a word.
    const double seconds = dataSize / 32000.0;
    // 16000 samples per second at 2 bytes each is 32000 bytes per second. A dataSize of 96000, for
    // example, gives 3.0 seconds, inside the accepted range.
    QVERIFY2(seconds > 2.0 && seconds < 6.0, qPrintable(QString::number(seconds)));
}

QTEST_GUILESS_MAIN(TestCharacterTool)
#include "tst_charactertool.moc"
