// SPDX-License-Identifier: GPL-3.0-or-later
#include "agent.h"
#include "flitesynthesis.h"
#include "memoryaudiooutput.h"
#include "sinkaudiooutput.h"
#include "synthesiser.h"
#include "textnormaliser.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

// Index of the first and one past the last sample louder than a whisper.
QPair<int, int> soundSpan(const QByteArray &pcm)
{
    // The bytes are read as 16-bit samples, and a trailing odd byte is dropped. The scan stops at
    // the first sample from each end whose magnitude reaches 300. For samples [0, 50, 400, 1000,
    // 20, 0] it returns {2, 4}. Empty or all-quiet input gives {0, 0}.
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const int n = int(pcm.size() / 2);
    int first = 0;
    while (first < n && std::abs(s[first]) < 300)
        ++first;
    int last = n;
    while (last > first && std::abs(s[last - 1]) < 300)
        --last;
    return { first, last };
}

// The text goes through TextNormaliser before synthesis. That is why "7,352" reaches flite as the
// words whose phonemes the first test checks.
SpeechClip say(const QString &text, double rate = 1.0)
{
    VoiceSettings voice;
    // Only the rate differs from a default VoiceSettings.
    voice.rate = rate;
    return Synthesiser::synthesise(TextNormaliser::normalise(text), voice);
}

} // namespace

/** @brief Synthesis into memory and on its thread, and loading without a sound server. */
class TestVoicePlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void clipIsTrimmedAndCarriesItsPhonemes();
    void sameWordsMakeTheSameSound();
    void rateShortensSpeech();
    void nothingToSayGivesNoSound();
    void synthesisThreadReportsInOrderAndCanBeAbandoned();

    void realTimeOutputPlaysEverythingGiven();
    void noAudioOutputIsAClearError();
    void loadErrorsNameTheFileAndTheFault_data();
    void loadErrorsNameTheFileAndTheFault();

private:
    // Holds both the unreachable server path and the copied character file, and is removed with
    // the test object.
    QTemporaryDir m_dir;
};

void TestVoicePlayback::initTestCase()
{
    // No sound server: nothing in this test may reach one, whatever the machine runs.
    qputenv("PULSE_SERVER", QFile::encodeName(m_dir.filePath(QStringLiteral("no-server"))));
    // The variable is already set by this point, so every SinkAudioOutput in this test looks for a
    // server at a path that does not exist.
    QVERIFY(m_dir.isValid());
}

void TestVoicePlayback::clipIsTrimmedAndCarriesItsPhonemes()
{
    const SpeechClip clip = say(QStringLiteral("7,352"));
    QVERIFY(clip.durationMs() > 1000);

    // flite's own pauses of about 200 ms at either end are gone.
    const auto [first, last] = soundSpan(clip.pcm);
    // Converts sample indexes to milliseconds. If SampleRate were 16000, perMs would be 16, and a
    // first loud sample at index 3200 would be 200 ms in.
    const int perMs = SpeechClip::SampleRate / 1000;
    // Allows 40 ms beyond the lead that Synthesiser keeps before the first loud sample.
    QVERIFY2(first / perMs <= Synthesiser::LeadMs + 40, qPrintable(QString::number(first / perMs)));
    // The tail is measured from the last loud sample to the clip's end.
    QVERIFY2(clip.durationMs() - last / perMs <= Synthesiser::TailMs + 40,
             qPrintable(QString::number(clip.durationMs() - last / perMs)));

    // Nor the silent closure a word may open with: "Correct" is heard from its start.
    const SpeechClip reply = say(QStringLiteral("Correct"));
    // The bound is tighter here, 5 ms over the lead, so an opening closure left untrimmed would
    // fail the check.
    QVERIFY2(soundSpan(reply.pcm).first / perMs <= Synthesiser::LeadMs + 5,
             qPrintable(QString::number(soundSpan(reply.pcm).first / perMs)));

    // The phonemes of "seven thousand, three hundred fifty two" in order, inside the clip.
    QStringList phonemes;
    // Segment ends must never go backwards and must stay within the clip.
    int previousEnd = 0;
    for (const PhonemeSegment &segment : clip.track) {
        QVERIFY(segment.endMs >= previousEnd);
        QVERIFY(segment.endMs <= clip.durationMs());
        previousEnd = segment.endMs;
        phonemes << segment.phoneme;
    }
    const QString spoken = phonemes.join(QLatin1Char(' '));
    QVERIFY2(spoken.startsWith(QLatin1String("pau s eh v")), qPrintable(spoken));
    QVERIFY2(spoken.contains(QLatin1String("t uw")), qPrintable(spoken));
    // The last segment ends within 5 ms of the clip's end, so the track covers the whole sound.
    QVERIFY(clip.track.last().endMs >= clip.durationMs() - 5);
}

void TestVoicePlayback::sameWordsMakeTheSameSound()
{
    // Whatever was said before, and whoever else draws random numbers meanwhile.
    const QByteArray first = say(QStringLiteral("Start")).pcm;
    // Other speech and a thousand rand() calls come in between. The bytes must still match
    // exactly, so synthesis may depend on neither earlier text nor the C random state.
    say(QStringLiteral("0,352"));
    for (int i = 0; i < 1000; ++i)
        rand();
    QCOMPARE(say(QStringLiteral("Start")).pcm, first);
}

void TestVoicePlayback::rateShortensSpeech()
{
    const int normal = say(QStringLiteral("99,999")).durationMs();
    // At rate 1.5, a clip that lasts 2000 ms at normal rate must come in under 1600 ms.
    const int brisk = say(QStringLiteral("99,999"), 1.5).durationMs();
    QVERIFY2(brisk < normal * 0.8,
             qPrintable(QStringLiteral("%1 ms, %2 ms").arg(normal).arg(brisk)));
}

void TestVoicePlayback::nothingToSayGivesNoSound()
{
    // The whitespace goes straight to the synthesiser, bypassing the normaliser.
    const SpeechClip clip = Synthesiser::synthesise(QStringLiteral("  "), VoiceSettings());
    QVERIFY(clip.pcm.isEmpty());
    QVERIFY(clip.track.isEmpty());
}

void TestVoicePlayback::synthesisThreadReportsInOrderAndCanBeAbandoned()
{
    {
        // The inner block destroys this synthesis before the second case starts.
        FliteSynthesis synthesis{ VoiceSettings() };
        QSignalSpy spy(&synthesis, &SpeechSynthesis::synthesised);
        synthesis.request(7, QStringLiteral("one"));
        synthesis.request(8, QStringLiteral("two"));
        synthesis.request(9, QStringLiteral("three"));
        // Job 7 may already be running when cancelAll is called, but 8 and 9 have not begun.
        synthesis.cancelAll(); // drops what has not begun; the job running still reports
        synthesis.request(10, QStringLiteral("four"));
        // Waits until job 10 has been reported, which should be the last report.
        QTRY_COMPARE(spy.count() > 0 && spy.last().at(0).toULongLong() == 10, true);
        QList<quint64> jobs;
        for (const auto &args : spy)
            jobs << args.at(0).toULongLong();
        // Only [10] or [7, 10] pass: a report of 8 or 9, or any third report, fails.
        QVERIFY2(jobs.size() <= 2 && (jobs.size() == 1 || jobs.first() == 7),
                 qPrintable(QString::number(jobs.size())));
        // The second signal argument carries the SpeechClip, which must not be empty for job 10.
        QVERIFY(!spy.last().at(1).value<SpeechClip>().pcm.isEmpty());
    }
    // Destroyed while flite works on a long text: nothing waits for it, nothing arrives.
    auto *synthesis = new FliteSynthesis(VoiceSettings());
    QSignalSpy spy(synthesis, &SpeechSynthesis::synthesised);
    // Forty repeats keep flite busy long enough for the delete to land mid-synthesis.
    synthesis->request(1, QString(QStringLiteral("a long sentence to say, ")).repeated(40));
    delete synthesis;
    // Delivers anything already queued, so a count of 0 shows that no report was on its way.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
}

void TestVoicePlayback::realTimeOutputPlaysEverythingGiven()
{
    MemoryAudioOutput output(MemoryAudioOutput::Pace::RealTime);
    QSignalSpy finished(&output, &AudioOutput::finished);
    // Each append is 80 ms of sound, so the two together account for the 160 ms position checked
    // below.
    const QByteArray sound(80 * SpeechClip::BytesPerMs, '\x01');
    output.begin();
    output.append(sound);
    output.append(sound);
    output.finish();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(output.played(), sound + sound);
    QCOMPARE(output.positionMs(), 160);
}

void TestVoicePlayback::noAudioOutputIsAClearError()
{
    // About the sound and where its server was looked for; the character file is not to blame.
    SinkAudioOutput output;
    QString error;
    // This fails because PULSE_SERVER names a missing path, and the error must include that path.
    QVERIFY(!output.isAvailable(&error));
    QVERIFY2(error.contains(QLatin1String("No audio output device"))
                 && error.contains(qEnvironmentVariable("PULSE_SERVER")),
             qPrintable(error));

    const QString copy = m_dir.filePath(QStringLiteral("Zindrel.acs"));
    // QFile::copy will not overwrite, so any copy left by an earlier test function is removed
    // first.
    QFile::remove(copy);
    QVERIFY(QFile::copy(QStringLiteral(TALVORO_CHARACTER_SOURCE), copy));
    AgentControl control;
    control.setSearchPath({ m_dir.path() });
    QString loadError;
    QVERIFY(!control.load(QStringLiteral("Zindrel"), QStringLiteral("Zindrel.acs"), &loadError));
    // The load error must be the sink's error word for word.
    QCOMPARE(loadError, error);
}

void TestVoicePlayback::loadErrorsNameTheFileAndTheFault_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("fault");
    // With an empty voice the file is copied unchanged, and the load asks for a file name that is
    // not there.
    QTest::newRow("missing") << "Nobody.acs" << QString() << "not found";
    QTest::newRow("voice not built in") << "Zindrel.acs"
                                        << "cmu_us_kal"
                                        << "cmu_us_kal";
}

void TestVoicePlayback::loadErrorsNameTheFileAndTheFault()
{
    QFETCH(QString, fileName);
    QFETCH(QString, voice);
    QFETCH(QString, fault);

    QFile shipped(QStringLiteral(TALVORO_CHARACTER_SOURCE));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray bytes = shipped.readAll();
    // Swaps the cmu_us_slt voice name for the row's voice, so the row's file asks for a voice that
    // is not built in.
    if (!voice.isEmpty())
        bytes.replace("name=\"cmu_us_slt\"", "name=\"" + voice.toUtf8() + '"');
    QFile copy(m_dir.filePath(QStringLiteral("Zindrel.acs")));
    // A short write would leave a truncated file and give a different fault, so the full size is
    // checked.
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    copy.close();

    AgentControl control;
    control.setSearchPath({ m_dir.path() });
    QString error;
    QVERIFY(!control.load(QStringLiteral("Zindrel"), fileName, &error));
    QVERIFY2(error.contains(fileName) && error.contains(fault), qPrintable(error));
    // A failed load must leave no character registered under the name.
    QCOMPARE(control.character(QStringLiteral("Zindrel")), nullptr);
}

QTEST_MAIN(TestVoicePlayback)
#include "tst_voiceplayback.moc"
