// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterfile.h"
#include "speechmatch.h"
#include "synthesiser.h"
#include "textnormaliser.h"

#include <QTest>

#include <cstdlib>

/**
 * @brief The matcher the listening tests hear with, on a number spoiled as sound servers spoil
 * sounds: what a stalled server does must still count as heard, what the game would have done
 * wrong must not.
 */
class TestSpeechMatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tellsWhatWasHeard_data();
    void tellsWhatWasHeard();

private:
    QByteArray say(const QString &text);
    std::optional<CharacterFile> m_file;
};

namespace {

constexpr qsizetype Ms = 32; // bytes per millisecond of 16 kHz mono s16le

QByteArray silence(int ms)
{
    return QByteArray(ms * Ms, 0);
}

// The sound with `ms` taken out at `at`.
QByteArray without(const QByteArray &pcm, int at, int ms)
{
    return pcm.left(at * Ms) + pcm.mid((at + ms) * Ms);
}

} // namespace

void TestSpeechMatch::initTestCase()
{
    QString error;
    m_file = CharacterFile::read(QStringLiteral(TALVORO_CHARACTER_SOURCE), &error);
    QVERIFY2(m_file, qPrintable(error));
}

QByteArray TestSpeechMatch::say(const QString &text)
{
    return Synthesiser::synthesise(TextNormaliser::normalise(text), m_file->voice()).pcm;
}

void TestSpeechMatch::tellsWhatWasHeard_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<bool>("heard");

    QTest::newRow("whole") << "whole" << true;
    // A server that stalls plays silence for a cycle, then drops a cycle of what it was given.
    QTest::newRow("a cycle of silence, then one dropped") << "stall" << true;
    QTest::newRow("a cycle dropped") << "drop" << true;
    QTest::newRow("a second of silence inside") << "pause" << true;
    QTest::newRow("its last word missing") << "cut" << false;
    QTest::newRow("200 ms missing inside") << "hole" << false;
}

void TestSpeechMatch::tellsWhatWasHeard()
{
    QFETCH(QString, spoil);
    QFETCH(bool, heard);
    const QByteArray said = say(QStringLiteral("5,344"));
    const QByteArray other = say(QStringLiteral("5,345"));
    QVERIFY(said.size() > 1500 * Ms);

    QByteArray sound = said;
    if (spoil == QLatin1String("stall"))
        sound = said.left(680 * Ms) + silence(10) + said.mid(690 * Ms);
    else if (spoil == QLatin1String("drop"))
        sound = without(said, 1500, 20);
    else if (spoil == QLatin1String("pause"))
        sound = said.left(900 * Ms) + silence(1000) + said.mid(900 * Ms);
    else if (spoil == QLatin1String("cut"))
        sound.chop(600 * Ms);
    else if (spoil == QLatin1String("hole"))
        sound = without(said, 800, 200);
    const QByteArray recording = silence(400) + sound + silence(400);

    const SpeechMatch match = findSpeech(recording, said);
    if (heard) {
        QVERIFY2(match.score >= 0.95, qPrintable(QString::number(match.score)));
        QVERIFY2(std::abs(match.offset - 400 * 16) <= 160,
                 qPrintable(QString::number(match.offset)));
        // A number that differs in its last word is told apart still.
        const double decoy = decoyMatch(recording, other);
        QVERIFY2(decoy < match.score - 0.05,
                 qPrintable(QStringLiteral("%1 against %2").arg(decoy).arg(match.score)));
    } else {
        QVERIFY2(match.score < 0.85, qPrintable(QString::number(match.score)));
    }
}

QTEST_GUILESS_MAIN(TestSpeechMatch)
#include "tst_speechmatch.moc"
